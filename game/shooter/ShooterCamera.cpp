/*
 * Places the camera at the target plus offset in start, then closes part of the remaining gap in
 * each lateUpdate. Without a target the camera is left where it is.
 */
#include "game/shooter/ShooterCamera.h"

#include "engine/core/World.h"

namespace game {

void ShooterCamera::start() {
    if (const engine::Object* t = target.get()) object().setPosition(t->position() + offset);
}

void ShooterCamera::lateUpdate() {
    const engine::Object* t = target.get();
    if (!t) return;
    const engine::Vec3 wanted = t->position() + offset;
    // At smoothing 5 and a 0.02 second frame, a tenth of the gap is closed.
    object().setPosition(
        engine::lerp(object().position(), wanted, smoothing * world().time().deltaTime));
}

void ShooterCamera::reflect(engine::TypeBuilder<ShooterCamera>& b) {
    b.field("target", &ShooterCamera::target)
        .field("offset", &ShooterCamera::offset)
        .field("smoothing", &ShooterCamera::smoothing)
        .check([](ShooterCamera& c) {
            // Written as a negation so that NaN fails too.
            if (!(c.smoothing > 0))
                throw engine::CheckFailure{"smoothing", "the smoothing is more than 0"};
        });
}

}  // namespace game
