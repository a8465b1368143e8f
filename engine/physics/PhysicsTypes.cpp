/*
 * Ties each physics component class to the type name it is registered under, which is how scene
 * data refers to it.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace engine {

void registerPhysicsTypes() {
    registerType<BoxCollider>("BoxCollider");
    registerType<SphereCollider>("SphereCollider");
    registerType<CapsuleCollider>("CapsuleCollider");
    registerType<CharacterController>("CharacterController");
    registerType<Rigidbody>("Rigidbody");
}

}  // namespace engine
