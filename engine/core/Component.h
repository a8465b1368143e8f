#pragma once
// The base of every behaviour attached to a scene object.
//
// Lifecycle, all on the main thread:
//   awake()        when the component is created on an active object (or when its
//                  object first becomes active); fields from scene data are set.
//   onEnable()     after awake, and whenever the component or its object is re-enabled.
//   start()        once, before the first update, at the start step of a frame:
//                  one made during update, delayed calls, routines or late update
//                  starts in the next frame; one made during the start step, in it.
//   update()       every frame while enabled on an active object, in creation order.
//   lateUpdate()   every frame after all updates, delayed calls and routines.
//   onDisable()    when the component or its object is disabled, and before onDestroy.
//   onDestroy()    at the end of the frame in which it was destroyed.
//   onAppPause(bool), onAppQuit(): reach every live component.
//   onTriggerEnter/Exit(other): a trigger volume started/stopped overlapping.
//
// Reuse: a destroyed copy of a template whose components all say recyclable()
// may be kept by the copy pool (engine/scene) and handed out again by a later
// instantiate of that template, under new handles, with every registered field
// set back from the template; onRecycle() then puts the rest back as a freshly
// built component has it, before the copy joins the world as a fresh one would.
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {

class Object;
class World;
struct TypeInfo;
class Collider;

// The per-frame hooks a component type overrides; the world calls only those.
enum ComponentHooks : uint8_t { kUpdateHook = 1, kLateUpdateHook = 2, kAllHooks = 3 };

class Component : public Handled {
public:
    Component() = default;
    ~Component() override = default;

    Object& object() const { return *object_; }
    World& world() const;
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    // Routines. The name is what stopRoutines(name) matches; pass the routine's own name.
    void startRoutine(std::string_view name, Routine routine);
    void stopAllRoutines();
    void stopRoutines(std::string_view name);

    // Delayed calls of a named operation registered for this component's type,
    // on the first frame at which the delay has passed (a delay of 0 from start
    // or update runs in the same frame's delayed-call step). An unknown name
    // throws std::logic_error.
    void invoke(std::string_view operation, double delaySeconds);
    void invokeRepeating(std::string_view operation, double firstDelaySeconds,
                         double periodSeconds);
    void cancelInvoke();
    void cancelInvoke(std::string_view operation);
    bool isInvoking(std::string_view operation) const;

    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onAppPause(bool /*paused*/) {}
    virtual void onAppQuit() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    // True only for types whose state beyond their registered fields
    // onRecycle() can put back, and whose fields copy as they are.
    virtual bool recyclable() const { return false; }
    virtual void onRecycle() {}

private:
    friend class Object;
    friend class World;
    friend struct CopyTree;
    Object* object_ = nullptr;
    uint8_t hooks_ = kAllHooks;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;        // onEnable has run without a matching onDisable
    bool registered_ = false;  // in the world's update list
    bool destroying_ = false;
    bool finished_ = false;  // onDisable/onDestroy of its destruction have run
};

// A hook that cannot be seen from here (a private override) counts as overridden.
template <class T>
constexpr uint8_t hooksOf() {
    uint8_t hooks = 0;
    if constexpr (requires { &T::update; }) {
        if (!std::is_same_v<decltype(&T::update), void (Component::*)()>) hooks |= kUpdateHook;
    } else {
        hooks |= kUpdateHook;
    }
    if constexpr (requires { &T::lateUpdate; }) {
        if (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>)
            hooks |= kLateUpdateHook;
    } else {
        hooks |= kLateUpdateHook;
    }
    return hooks;
}

}  // namespace engine
