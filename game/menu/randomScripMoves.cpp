#include "game/menu/randomScripMoves.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

void randomScripMoves::start() {
    anim = getComponent<engine::Animator>();
    endAnimation();
}

void randomScripMoves::endAnimation() {
    engine::Animator* animator = anim.get();
    // Draw even without a controller, so the sequence of draws does not
    // depend on whether the model has one.
    const int move = world().random().range(0, totalAnimations);
    if (!animator) return;
    animator->setInteger("DanceMove", move);
    animator->setBool("changeAnim", true);
}

void randomScripMoves::startAnimation() {
    if (engine::Animator* animator = anim.get()) animator->setBool("changeAnim", false);
}

void randomScripMoves::reflect(engine::TypeBuilder<randomScripMoves>& b) {
    b.field("totalAnimations", &randomScripMoves::totalAnimations)
        .field("anim", &randomScripMoves::anim)
        .op("startAnimation", &randomScripMoves::startAnimation)
        .op("endAnimation", &randomScripMoves::endAnimation);
}

}  // namespace game
