/*
 * Hands fpsTarget to the world once, in start; a later change to the field does nothing here.
 */
#include "game/settings/SetFPSbug.h"

#include "engine/core/World.h"

namespace game {

void SetFPSbug::start() {
    world().time().targetFrameRate = fpsTarget;
}

void SetFPSbug::reflect(engine::TypeBuilder<SetFPSbug>& b) {
    b.field("fpsTarget", &SetFPSbug::fpsTarget);
}

}  // namespace game
