#pragma once
// A walkable surface baked once from level geometry, and the path queries on
// it. Baking voxelises the triangles (Recast), keeps the floor an agent of the
// given size can stand and walk on, and turns it into convex polygons
// (Detour). Coordinates are world units with y up.
//
// A bake of bad input returns a message and no mesh; nothing here throws or
// aborts on content.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

// The agent the mesh is baked for: every agent that walks it should be at
// most this wide and tall.
struct NavBakeSettings {
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float maxClimb = 0.3f;          // highest step walked up, metres
    float maxSlopeDegrees = 40.0f;  // steepest floor still walkable
    // Voxel size; 0 derives it from the radius (a third of it), fine enough
    // that the edge kept clear of walls is within a voxel of the radius.
    float cellSize = 0.0f;
};

struct NavPath {
    std::vector<Vec3> corners;  // start first, end last; empty on failure
    // The end is not the target: the target was off the mesh (the end is the
    // nearest point on it) or cannot be reached (the end is the closest
    // reachable point).
    bool partial = false;
    std::string error;  // why there is no path; empty when there is one
    bool found() const { return error.empty(); }
};

class NavMesh;

struct NavBakeResult {
    std::unique_ptr<NavMesh> mesh;  // null when the bake failed
    std::string error;              // one line: what was wrong, and where
};

class NavMesh {
public:
    // Bakes `indices` (three a triangle, into `vertices`). Triangles are
    // two-sided; the slope decides what is floor.
    static NavBakeResult bake(const std::vector<Vec3>& vertices,
                              const std::vector<std::uint32_t>& indices,
                              const NavBakeSettings& settings);

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The straight path between the points on the mesh nearest `from` and
    // `to`, searched within `searchHalfExtents` of each. Fails with a message
    // when either point has no mesh that near.
    NavPath findPath(const Vec3& from, const Vec3& to) const;
    // The point on the mesh nearest `point`, or false when nothing of it lies
    // within the search extents.
    bool nearestPoint(const Vec3& point, Vec3& onMesh) const;

    const NavBakeSettings& settings() const { return settings_; }
    int polygonCount() const;
    // How far from a query point the mesh is looked for (half sizes of a box).
    Vec3 searchHalfExtents{2.0f, 4.0f, 2.0f};

    // For the crowd, which steers on the same Detour mesh.
    dtNavMesh* detourMesh() const { return mesh_.get(); }

private:
    NavMesh() = default;
    struct MeshFree {
        void operator()(dtNavMesh* m) const;
    };
    struct QueryFree {
        void operator()(dtNavMeshQuery* q) const;
    };
    std::unique_ptr<dtNavMesh, MeshFree> mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query_;
    NavBakeSettings settings_;
    float cellSize_ = 0;
};

}  // namespace engine
