#pragma once
// Lets the HUD's own bindings reach the player's RestartLevel: the game-over
// clip's event and the panel's button call RestartLevel on the HUD, which
// hands it to `playerHealth`.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class PlayerScripHealth;

class GameOverRestart : public engine::Component {
public:
    engine::Ref<PlayerScripHealth> playerHealth;

    void RestartLevel();

    static void reflect(engine::TypeBuilder<GameOverRestart>& b);
};

}  // namespace game
