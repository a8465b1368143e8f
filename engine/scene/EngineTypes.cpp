/*
 * Registers the engine's physics components by name; content using those names needs this call to
 * have run first.
 */
#include "engine/physics/Collider.h"
#include "engine/scene/TypeRegistry.h"

namespace engine {

void registerEngineTypes() {
    registerType<BoxCollider>("BoxCollider");
    registerType<SphereCollider>("SphereCollider");
    registerType<CapsuleCollider>("CapsuleCollider");
    registerType<CharacterController>("CharacterController");
    registerType<Rigidbody>("Rigidbody");
}

}  // namespace engine
