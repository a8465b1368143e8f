#include "game/track/RotateUP.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

void RotateUP::update() {
    const float step = 50 * world().time().deltaTime;
    object().rotateSelf(rotateZ ? engine::Vec3(0, 0, step) : engine::Vec3(0, step, 0));
}

void RotateUP::reflect(engine::TypeBuilder<RotateUP>& b) {
    b.field("rotateZ", &RotateUP::rotateZ);
}

}  // namespace game
