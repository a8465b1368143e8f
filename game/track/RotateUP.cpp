#include "game/track/RotateUP.h"

#include <bit>
#include <cstdint>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

void RotateUP::update() {
    const float step = 50 * world().time().deltaTime;
    // As rotateSelf turns, with the turn made once for the step it stands for.
    // Compared bit for bit: -0 turns differently from 0.
    const auto bits = std::bit_cast<std::uint32_t>(step);
    if (!turnMade_ || bits != turnStepBits_ || rotateZ != turnAboutZ_) {
        turnMade_ = true;
        turnStepBits_ = bits;
        turnAboutZ_ = rotateZ;
        turn_ =
            engine::quatFromEuler(rotateZ ? engine::Vec3(0, 0, step) : engine::Vec3(0, step, 0));
    }
    engine::Object& o = object();
    o.setLocalRotation(o.localRotation() * turn_);
}

void RotateUP::reflect(engine::TypeBuilder<RotateUP>& b) {
    b.field("rotateZ", &RotateUP::rotateZ);
}

}  // namespace game
