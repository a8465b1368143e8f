/*
 * Hands the surface's lifetime to the world's NavSystem: start asks for the bake, and onDestroy
 * lets the mesh and crowd go. The component holds only settings, which the reflected check bounds,
 * so baked has to ask the system.
 */
#include "engine/nav/NavMeshSurface.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"

namespace engine {

bool NavMeshSurface::baked() const {
    const NavSystem* nav = world().system<NavSystem>();
    return nav && nav->bakedBy(*this);
}

void NavMeshSurface::start() {
    navigationOf(world()).bake(*this);
}

void NavMeshSurface::onDestroy() {
    // Looks the system up without creating one; a surface other than the one it holds changes
    // nothing there.
    if (auto* nav = world().system<NavSystem>()) nav->surfaceDestroyed(*this);
}

void NavMeshSurface::reflect(TypeBuilder<NavMeshSurface>& b) {
    b.field("layerMask", &NavMeshSurface::layerMask)
        .field("size", &NavMeshSurface::size)
        .field("agentRadius", &NavMeshSurface::agentRadius)
        .field("agentHeight", &NavMeshSurface::agentHeight)
        .field("maxClimb", &NavMeshSurface::maxClimb)
        .field("maxSlope", &NavMeshSurface::maxSlope);
    b.check([](NavMeshSurface& s) {
        // Written as a negated comparison so that NaN fails too; infinity needs the second test.
        for (int axis = 0; axis < 3; ++axis)
            if (!(s.size[axis] > 0) || !std::isfinite(s.size[axis]))
                throw CheckFailure{"size", "a surface's size is above 0 on every axis"};
        if (!(s.agentRadius > 0) || !std::isfinite(s.agentRadius))
            throw CheckFailure{"agentRadius", "the agent radius must be above 0"};
        if (!(s.agentHeight > 0) || !std::isfinite(s.agentHeight))
            throw CheckFailure{"agentHeight", "the agent height must be above 0"};
        if (!(s.maxClimb >= 0) || !std::isfinite(s.maxClimb))
            throw CheckFailure{"maxClimb", "the highest step must be 0 or more"};
        // Both ends are excluded, and the range alone already rejects NaN and infinity.
        if (!(s.maxSlope > 0 && s.maxSlope < 90))
            throw CheckFailure{"maxSlope", "the steepest floor is between 0 and 90 degrees"};
    });
}

}  // namespace engine
