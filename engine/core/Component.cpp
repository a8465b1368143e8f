/*
 * Passes a component's routine and delayed-call requests to its world, naming the component as
 * their owner, and keeps the enabled flag itself. The world is reached through the object without
 * a null test, so the component must be attached before those calls are made. setEnabled and
 * isActiveAndEnabled test for the object first and can run without one.
 */
#include "engine/core/Component.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

World& Component::world() const {
    return object_->world();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Until the object is registered, the new flag is merely stored.
    if (object_ && object_->registered_) world().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && object_ && object_->activeInHierarchy() &&
           !object_->destroying();
}

void Component::startRoutine(std::string_view name, Routine routine) {
    world().startRoutine(*this, name, std::move(routine));
}

void Component::stopAllRoutines() {
    world().stopRoutines(*this, nullptr);
}

// A name never interned was never given to a routine.
void Component::stopRoutines(std::string_view name) {
    if (const std::string* n = World::interned(name)) world().stopRoutines(*this, n);
}

void Component::invoke(std::string_view operation, double delaySeconds) {
    // The negative period marks a call that does not repeat.
    world().invoke(*this, operation, delaySeconds, -1);
}

void Component::invokeRepeating(std::string_view operation, double firstDelaySeconds,
                                double periodSeconds) {
    world().invoke(*this, operation, firstDelaySeconds, periodSeconds);
}

void Component::cancelInvoke() {
    world().cancelInvoke(*this, {});
}

void Component::cancelInvoke(std::string_view operation) {
    world().cancelInvoke(*this, operation);
}

bool Component::isInvoking(std::string_view operation) const {
    return world().isInvoking(*this, operation);
}

}  // namespace engine
