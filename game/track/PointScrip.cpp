/*
 * Exposes the marker's color to reflection, the only field registered here.
 */
#include "game/track/PointScrip.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

void PointScrip::reflect(engine::TypeBuilder<PointScrip>& b) {
    b.field("color", &PointScrip::color);
}

}  // namespace game
