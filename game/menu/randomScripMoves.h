#pragma once
// Gives a dancing character a random move each time a dance clip ends: its
// clips call endAnimation and startAnimation through animation events.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class randomScripMoves : public engine::Component {
public:
    int totalAnimations = 0;  // dance moves the controller offers

    void start() override;
    // "DanceMove" to a random move in [0, totalAnimations), "changeAnim" on.
    void endAnimation();
    void startAnimation();

    static void reflect(engine::TypeBuilder<randomScripMoves>& b);

private:
    engine::Ref<engine::Animator> anim;
};

}  // namespace game
