/*
 * Once a frame, finds the object under the pointer and tells its handler components what changed.
 * afterInput compares the new find with hover_ and pressed_, the two refs kept between frames, and
 * sends left, pressed and released in that order.
 */
#include "engine/render/ObjectPointer.h"

#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ViewCamera.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Length of the ray, measured from the near plane and not from the eye.
constexpr float kReach = 1000;

bool hasHandler(const Object& o) {
    for (size_t i = 0; i < o.componentCount(); ++i)
        if (dynamic_cast<ObjectPointerHandler*>(&o.component(i))) return true;
    return false;
}

}  // namespace

Object* ObjectPointer::objectUnderPointer(World& world) const {
    if (auto* ui = world.system<UiSystem>();
        ui && ui->graphicAt(world, world.input().pointerPosition()))
        return nullptr;
    ViewCamera* camera = ViewCamera::main(world);
    if (!camera) return nullptr;
    const Vec2 screen = world.input().screenSize();
    if (screen.x <= 0 || screen.y <= 0) return nullptr;
    const Vec2 p = world.input().pointerPosition();
    const CameraView view = camera->view(screen.x / screen.y);
    const Mat4 toWorld = glm::inverse(view.viewProjection);
    // Maps pixels to -1..1: on a screen 800 wide, x = 600 gives 0.5. The same point is then
    // unprojected at depths -1 and 1 to get the ray's two ends.
    const Vec2 ndc{2 * p.x / screen.x - 1, 2 * p.y / screen.y - 1};
    const Vec4 nearH = toWorld * Vec4(ndc, -1, 1);
    const Vec4 farH = toWorld * Vec4(ndc, 1, 1);
    if (nearH.w == 0 || farH.w == 0) return nullptr;
    const Vec3 from = Vec3(nearH) / nearH.w;
    const Vec3 dir = glm::normalize(Vec3(farH) / farH.w - from);
    RaycastHit hit;
    if (!physicsOf(world).raycast(from, dir, kReach, ~0u, &hit, true)) return nullptr;
    Object& o = hit.collider->object();
    // Only the first hit counts, so an object without a handler hides those behind it.
    return hasHandler(o) ? &o : nullptr;
}

void ObjectPointer::tell(Object* o, void (ObjectPointerHandler::*hook)()) {
    if (!o) return;
    // Collected first: a hook may add or destroy components.
    std::vector<Ref<Component>> targets;
    for (size_t i = 0; i < o->componentCount(); ++i)
        if (dynamic_cast<ObjectPointerHandler*>(&o->component(i)))
            targets.emplace_back(&o->component(i));
    // Each ref is resolved just before its call, so a component that an earlier hook destroyed or
    // disabled is skipped.
    for (const Ref<Component>& t : targets)
        if (Component* c = t.get(); c && c->isActiveAndEnabled())
            (dynamic_cast<ObjectPointerHandler*>(c)->*hook)();
}

void ObjectPointer::afterInput(World& world) {
    // With no listeners the state is dropped without an onPointerLeft.
    if (listeners_ == 0) {
        hover_.reset();
        pressed_.reset();
        return;
    }
    const Input& input = world.input();
    Object* under = objectUnderPointer(world);
    Object* before = hover_.get();
    // Sent before hover_ changes, so hovered() still returns the old object inside the hook.
    if (before && before != under) tell(before, &ObjectPointerHandler::onPointerLeft);
    hover_ = under;
    if (input.pointerWentDown()) {
        pressed_ = under;
        tell(under, &ObjectPointerHandler::onPointerPressed);
    }
    if (input.pointerWentUp()) {
        if (Object* p = pressed_.get(); p && p == under)
            tell(p, &ObjectPointerHandler::onPointerReleasedOver);
        // Cleared on each release, over the object or not, so a press counts for one release at
        // most.
        pressed_.reset();
    }
}

ObjectPointer& objectPointerOf(World& world) {
    if (auto* p = world.system<ObjectPointer>()) return *p;
    world.addSystem(std::make_unique<ObjectPointer>());
    return *world.system<ObjectPointer>();
}

}  // namespace engine
