/*
 * Asks the world for the delayed destruction once, at start, so no per-frame countdown is needed
 * here.
 */
#include "game/track/ClasseEffectScrip.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

void ClasseEffectScrip::start() {
    world().destroy(object(), time);
}

void ClasseEffectScrip::reflect(engine::TypeBuilder<ClasseEffectScrip>& b) {
    b.field("time", &ClasseEffectScrip::time);
}

}  // namespace game
