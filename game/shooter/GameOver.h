#pragma once
// The arena's game-over screen: on the HUD object whose Animator plays it,
// fires the "GameOver" trigger every frame the player's health is 0 or less.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class PlayerScripHealth;

class GameOver : public engine::Component {
public:
    engine::Ref<PlayerScripHealth> playerHealth;

    void awake() override;
    void update() override;

    static void reflect(engine::TypeBuilder<GameOver>& b);

private:
    engine::Ref<engine::Animator> anim;
};

}  // namespace game
