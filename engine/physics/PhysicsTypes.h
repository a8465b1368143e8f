#pragma once
// Registers the physics component types (colliders, bodies, the character
// mover) for scene data.
namespace engine {

void registerPhysicsTypes();

}  // namespace engine
