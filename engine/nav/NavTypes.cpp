/*
 * Enters both navigation component types in the type registry, each under its class name.
 */
#include "engine/nav/NavTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {

void registerNavTypes() {
    registerType<NavMeshSurface>("NavMeshSurface");
    registerType<NavMeshAgent>("NavMeshAgent");
}

}  // namespace engine
