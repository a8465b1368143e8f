#pragma once
// The pointer on objects of the 3D view: a ray from the main view camera
// through the pointer finds the first collider (triggers too) on an object
// whose components implement ObjectPointerHandler. A widget that takes the
// pointer covers what lies under it. The system is made on first use
// (objectPointerOf) and costs nothing while no handler is alive.
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

// Implemented by components that take the pointer on their own object's colliders.
class ObjectPointerHandler {
public:
    virtual ~ObjectPointerHandler() = default;
    // The pointer went down over the object.
    virtual void onPointerPressed() {}
    // The pointer went up over the object it went down on.
    virtual void onPointerReleasedOver() {}
    // The pointer left the object it was over (or the object left the view).
    virtual void onPointerLeft() {}
};

class ObjectPointer final : public System {
public:
    // Step 1, after the widgets took this frame's input.
    void afterInput(World& world) override;

    // Handlers say they exist, so the ray is cast only when someone listens.
    void addListener() { ++listeners_; }
    void removeListener() { listeners_ = listeners_ > 0 ? listeners_ - 1 : 0; }

    // The object under the pointer as of this frame, if any handler is on it.
    Object* hovered() const { return hover_.get(); }

private:
    Object* objectUnderPointer(World& world) const;
    static void tell(Object* o, void (ObjectPointerHandler::*hook)());

    int listeners_ = 0;
    Ref<Object> hover_;
    Ref<Object> pressed_;
};

ObjectPointer& objectPointerOf(World& world);

}  // namespace engine
