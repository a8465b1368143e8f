/*
 * Ties collider and mover components to the world's Physics, lists their authored fields for
 * loading, and sizes round shapes under scale. Enabling a collider registers it and keeps the
 * Physics pointer that disabling and character moves use. Turning a mover or rigid body on or off
 * makes Physics register the colliders at and below its object again.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace engine {

void Collider::onEnable() {
    physics_ = &physicsOf(world());
    physics_->add(*this);
}

void Collider::onDisable() {
    if (physics_) physics_->remove(*this);
}

void Rigidbody::onEnable() {
    // Whether a collider is a mover is settled when it is added, so those already registered here
    // or on children must be removed and added again.
    physicsOf(world()).refreshMovers(object());
}

void Rigidbody::onDisable() {
    // Gone from the object already when destroyed; the colliders then go too.
    if (!object().destroying()) physicsOf(world()).refreshMovers(object());
}

void CharacterController::onEnable() {
    Collider::onEnable();
    physics_->refreshMovers(object());
}

void CharacterController::onDisable() {
    // Its own collider leaves first, so the refresh below adds back only the others.
    Collider::onDisable();
    if (!object().destroying()) physics_->refreshMovers(object());
}

void BoxCollider::reflect(TypeBuilder<BoxCollider>& b) {
    reflectCollider(b);
    b.field("size", &BoxCollider::size);
}

void SphereCollider::reflect(TypeBuilder<SphereCollider>& b) {
    reflectCollider(b);
    b.field("radius", &SphereCollider::radius);
}

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& b) {
    reflectCollider(b);
    b.field("radius", &CapsuleCollider::radius);
    b.field("height", &CapsuleCollider::height);
    b.field("direction", &CapsuleCollider::direction);
}

void Rigidbody::reflect(TypeBuilder<Rigidbody>& b) {
    b.field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity)
        // Content that asks for dynamics would otherwise load and silently
        // stand still.
        .check([](Rigidbody& r) {
            if (!r.isKinematic)
                throw CheckFailure{"isKinematic",
                                   "only kinematic bodies exist: the engine has no dynamics"};
            if (r.useGravity)
                throw CheckFailure{"useGravity",
                                   "nothing falls by itself: the engine has no dynamics"};
        });
}

int CharacterController::move(const Vec3& displacement) {
    // A move may come before onEnable has set the pointer. The flags stored next answer isGrounded
    // until the following move.
    if (!physics_) physics_ = &physicsOf(world());
    flags_ = physics_->moveCharacter(*this, displacement);
    return flags_;
}

void CharacterController::reflect(TypeBuilder<CharacterController>& b) {
    // These three are inherited, hence the explicit field types; isTrigger and direction are not
    // listed, so they are not authored here.
    b.template field<Vec3>("center", &CharacterController::center);
    b.template field<float>("radius", &CharacterController::radius);
    b.template field<float>("height", &CharacterController::height);
    b.field("stepOffset", &CharacterController::stepOffset);
    b.field("skinWidth", &CharacterController::skinWidth);
    b.field("slopeLimit", &CharacterController::slopeLimit);
}

// Expects a scale without signs, as makeShape passes: a negative component would lose to a smaller
// positive one.
float scaledRadius(const SphereCollider& c, const Vec3& scale) {
    return c.radius * std::max({scale.x, scale.y, scale.z});
}

// With radius 0.5, height 2, direction Y and scale (2, 3, 1), the radius becomes 0.5 * 2 = 1 and
// the length 2 * 3 = 6.
ScaledCapsule scaledCapsule(const CapsuleCollider& c, const Vec3& scale) {
    const int axis = static_cast<int>(c.direction);
    const float across = axis == 0   ? std::max(scale.y, scale.z)
                         : axis == 1 ? std::max(scale.x, scale.z)
                                     : std::max(scale.x, scale.y);
    return {c.radius * across, c.height * scale[axis]};
}

}  // namespace engine
