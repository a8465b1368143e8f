/*
 * Adds speedFade to count per second of game time, so the total does not hang on the frame rate.
 */
#include "game/track/AlphaScrip.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

void AlphaScrip::update() {
    count += speedFade * world().time().deltaTime;
}

void AlphaScrip::reflect(engine::TypeBuilder<AlphaScrip>& b) {
    b.field("speedFade", &AlphaScrip::speedFade).field("count", &AlphaScrip::count);
}

}  // namespace game
