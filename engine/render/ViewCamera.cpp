/*
 * Builds a CameraView from the owning object's pose and the camera's settings, and projects world
 * points through it. The matrices are rebuilt on each call, so a moved object or changed field
 * needs no refresh. Pixel positions are viewport positions scaled by the input's screen size.
 */
#include "engine/render/ViewCamera.h"

#include "engine/core/Object.h"
#include "engine/input/Input.h"

namespace engine {

CameraView ViewCamera::view(float aspect) const {
    return makeCameraView(object().position(), object().rotation(), fieldOfView, aspect, nearClip,
                          farClip);
}

float ViewCamera::screenAspect() const {
    const Vec2 s = world().input().screenSize();
    // A screen with a zero side, such as 0 x 0, counts as square, which avoids dividing by zero.
    return s.x > 0 && s.y > 0 ? s.x / s.y : 1.0f;
}

Vec3 ViewCamera::worldToViewportPoint(const Vec3& p) const {
    return worldToViewport(view(screenAspect()), p);
}

Vec3 ViewCamera::worldToScreenPoint(const Vec3& p) const {
    const Vec3 v = worldToViewportPoint(p);
    const Vec2 s = world().input().screenSize();
    // On a 1920 x 1080 screen, viewport (0.5, 0.25) becomes pixel (960, 270); z stays a distance.
    return {v.x * s.x, v.y * s.y, v.z};
}

ViewCamera* ViewCamera::main(World& world) {
    const RenderWorld* rw = world.system<RenderWorld>();
    return rw ? rw->mainCamera() : nullptr;
}

void ViewCamera::reflect(TypeBuilder<ViewCamera>& b) {
    b.field("fieldOfView", &ViewCamera::fieldOfView)
        .field("nearClip", &ViewCamera::nearClip)
        .field("farClip", &ViewCamera::farClip)
        .field("clear", &ViewCamera::clear)
        .field("clearColor", &ViewCamera::clearColor)
        .field("depth", &ViewCamera::depth);
    b.check([](ViewCamera& c) {
        // The negated comparisons here and below also reject NaN.
        if (!(c.fieldOfView > 0 && c.fieldOfView < 180))
            throw CheckFailure{"fieldOfView", "the field of view lies between 0 and 180 degrees"};
        if (!(c.nearClip > 0))
            throw CheckFailure{"nearClip", "the near clip distance must be above 0"};
        if (!(c.farClip > c.nearClip))
            throw CheckFailure{"farClip", "the far clip distance must lie beyond the near one"};
    });
}

}  // namespace engine
