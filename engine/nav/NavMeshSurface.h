#pragma once
// The walkable floor of a world, baked once from its level geometry: the solid
// (non-trigger) box, sphere and capsule colliders of active objects on the
// layers of `layerMask`, within a box of `size` centred on the surface's
// object (world axes). The tops of boxes are the floor; colliders of things
// that move (a character mover, anything under a kinematic body) are not
// level and are left out. It bakes at its first start(), when every collider
// of the scene has joined the physics, and logs one line: "navigation: baked N
// polygons in T ms" or the bake's error. A failed bake leaves the world
// without a mesh: its agents stand idle.
//
// One surface a world: the world's navigation (NavSystem.h) keeps the mesh and
// the crowd, and frees them when this surface is destroyed.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class NavMeshSurface final : public Component {
public:
    int layerMask = -1;              // bit n: layer n; -1 every layer
    Vec3 size{40.0f, 10.0f, 40.0f};  // full extents, metres
    float agentRadius = 0.5f;        // kept clear of walls and ledges
    float agentHeight = 2.0f;        // the headroom needed
    float maxClimb = 0.4f;           // highest step, metres
    float maxSlope = 45.0f;          // steepest floor, degrees

    // True once its bake made a mesh (and until the surface is destroyed).
    bool baked() const;

    void start() override;
    void onDestroy() override;

    static void reflect(TypeBuilder<NavMeshSurface>& b);
};

}  // namespace engine
