/*
 * Turns a triangle soup into a one-tile Detour navigation mesh and then answers nearest-point and
 * path queries on it. Baking checks the input first, because the later steps convert sizes and
 * counts to int and hand raw pointers to Recast, then runs Recast's stages in order, each reading
 * the result of the one before. A failed stage returns a message and no mesh. The finished object
 * keeps the mesh, one query object bound to it and the voxel size, which path queries reuse as
 * their tolerance for having reached the target.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <limits>

namespace engine {

namespace {

// Detour stores polygon vertices as 16-bit voxel coordinates, and the grid
// bounds the bake's memory.
constexpr int kMaxGridSide = 4096;
// Bounds the polygon corridor as well as the corners drawn through it; a longer route is cut off
// at its far end.
constexpr int kMaxPathPolys = 512;
// Nodes one search may open; when they run out, Detour returns the best path so far as a partial
// one.
constexpr int kQueryNodes = 4096;
// Detour's default filter passes only polygons with at least one flag set, so walkable ones need a
// nonzero value.
constexpr unsigned short kWalkFlag = 1;
constexpr float kMaxAgentSize = 100.0f;
constexpr float kMinCellSize = 0.001f;
constexpr float kMaxRadiusCells = 200.0f;

// The free function is part of the type, so these pointers carry no extra state, and every early
// return in the bake releases what was allocated up to then.
template <class T, void (*Free)(T*)>
struct RecastFree {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RecastFree<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield,
                                RecastFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, RecastFree<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RecastFree<rcPolyMesh, rcFreePolyMesh>>;
using Detail =
    std::unique_ptr<rcPolyMeshDetail, RecastFree<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A null mesh marks the failure; callers must test it before use.
NavBakeResult failure(std::string why) {
    return {nullptr, "navigation bake: " + std::move(why)};
}

// The input as Recast reads it, after every index and number is checked.
std::string checkInput(const std::vector<Vec3>& vertices, const std::vector<std::uint32_t>& indices,
                       const NavBakeSettings& s) {
    // The comparisons are negated so that NaN, which fails every comparison, is rejected too.
    // Infinity passes the lower bounds, but makes the sum non-finite; the slope is bounded on both
    // sides and needs no such test.
    if (!(s.agentRadius > 0) || !(s.agentHeight > 0) || !(s.maxClimb >= 0) ||
        !(s.maxSlopeDegrees > 0 && s.maxSlopeDegrees < 90) || !(s.cellSize >= 0) ||
        !std::isfinite(s.agentRadius + s.agentHeight + s.maxClimb + s.cellSize))
        return "agent settings out of range (radius and height > 0, climb >= 0, slope in (0, 90))";
    // Voxel counts are ints: bound the sizes so every count derived from them fits.
    const float cell = s.cellSize > 0 ? s.cellSize : s.agentRadius / 3.0f;
    // The default voxel is a third of the radius, so the limit across the radius only matters when
    // a cell size is given: radius 0.4 with cells of 0.001 makes 400 and is refused.
    if (s.agentRadius > kMaxAgentSize || s.agentHeight > kMaxAgentSize ||
        s.maxClimb > kMaxAgentSize || !(cell >= kMinCellSize) ||
        s.agentRadius / cell > kMaxRadiusCells)
        return "agent settings out of range (sizes up to " + std::to_string(kMaxAgentSize) +
               " m, voxels from " + std::to_string(kMinCellSize) + " m and at most " +
               std::to_string(kMaxRadiusCells) + " across the radius)";
    if (vertices.empty() || indices.empty()) return "no triangles";
    if (indices.size() % 3 != 0)
        return std::to_string(indices.size()) + " indices is not a whole number of triangles";
    // Recast counts in int and reaches vertex i at float i * 3, so the vertex limit is a third of
    // the int range.
    if (vertices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 3) ||
        indices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return "too many vertices or indices";
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= vertices.size())
            return "index " + std::to_string(i) + " (triangle " + std::to_string(i / 3) + ") is " +
                   std::to_string(indices[i]) + ", past the " + std::to_string(vertices.size()) +
                   " vertices";
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!finite(vertices[i])) return "vertex " + std::to_string(i) + " is not a finite point";
    return "";
}

}  // namespace

// Detour objects come from Detour's own allocator and must go back through its free functions, not
// delete.
void NavMesh::MeshFree::operator()(dtNavMesh* m) const {
    dtFreeNavMesh(m);
}
void NavMesh::QueryFree::operator()(dtNavMeshQuery* q) const {
    dtFreeNavMeshQuery(q);
}

NavMesh::~NavMesh() = default;

NavBakeResult NavMesh::bake(const std::vector<Vec3>& vertices,
                            const std::vector<std::uint32_t>& indices,
                            const NavBakeSettings& settings) {
    if (std::string why = checkInput(vertices, indices, settings); !why.empty())
        return failure(why);

    // 1. The grid: voxel sizes from the agent, bounds from the triangles.
    rcConfig cfg{};
    // Must stay the same rule as in checkInput, which bounds the voxel size derived this way.
    cfg.cs = settings.cellSize > 0 ? settings.cellSize : settings.agentRadius / 3.0f;
    cfg.ch = cfg.cs / 2.0f;  // steps and heights matter more than plan detail
    cfg.walkableSlopeAngle = settings.maxSlopeDegrees;
    // Height and radius round up and climb rounds down, so voxels never grant more than the agent
    // can do. With cells of 0.25 m (0.125 m high), a height of 1.8 gives 14.4 and becomes 15, a
    // climb of 0.4 gives 3.2 and becomes 3, and a radius of 0.4 gives 1.6 and becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    // Long edges are split so the detail mesh follows uneven floors.
    cfg.maxEdgeLen = static_cast<int>(8.0f / cfg.cs);
    cfg.maxSimplificationError = 1.0f;  // voxels an outline may cut across
    // Islands smaller than an agent's footprint squared are noise of the voxels.
    const float island = 2.0f * settings.agentRadius / cfg.cs + 1.0f;
    // Radius 0.4 with 0.25 m cells: 0.8 / 0.25 + 1 = 4.2, squared 17.64, so regions under 17 cells
    // go and those under 68 are merged into a neighbour where possible.
    cfg.minRegionArea = static_cast<int>(island * island);
    cfg.mergeRegionArea = cfg.minRegionArea * 4;
    // Detour's tile format has room for no more vertices than this in a polygon.
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 4.0f;
    cfg.detailSampleMaxError = cfg.ch;
    // Reads the vector as packed floats, which needs Vec3 to be exactly three floats; checkInput
    // has ruled out an empty vector.
    const float* verts = &vertices[0].x;
    const int vertCount = static_cast<int>(vertices.size());
    const int triCount = static_cast<int>(indices.size() / 3);
    rcCalcBounds(verts, vertCount, cfg.bmin, cfg.bmax);
    const float spanX = cfg.bmax[0] - cfg.bmin[0], spanZ = cfg.bmax[2] - cfg.bmin[2];
    // Tested before the grid size is cast to int. The negated form also refuses a span that
    // overflowed to infinity or NaN. Cells of 0.25 m allow just under 1024 m a side.
    if (!(spanX / cfg.cs < kMaxGridSide && spanZ / cfg.cs < kMaxGridSide))
        return failure("the geometry spans " + std::to_string(spanX) + " x " +
                       std::to_string(spanZ) + " m, too wide for voxels of " +
                       std::to_string(cfg.cs) + " m");
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Happens when the geometry is thinner than half a voxel in x or z, such as a single upright
    // wall along an axis.
    if (cfg.width <= 0 || cfg.height <= 0) return failure("the triangles have no extent");

    // 2. Voxelise: walkable triangles by slope, then spans an agent cannot
    // stand on (ledges, low ceilings) dropped.
    rcContext ctx(false);
    // Each index is below the vertex count, itself at most a third of the int range, so none turns
    // negative when read as int.
    const int* tris = reinterpret_cast<const int*>(indices.data());
    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
        return failure("out of memory for the voxel grid");
    // Zero is Recast's unwalkable area. Marking only sets the triangles that are flat enough, so
    // the rest must start at zero; they are still voxelised, as obstacles.
    std::vector<unsigned char> areas(static_cast<std::size_t>(triCount), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, vertCount, tris, triCount,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, vertCount, tris, areas.data(), triCount, *solid,
                              cfg.walkableClimb))
        return failure("the triangles could not be voxelised");
    // This pass can make spans walkable again when they are a climbable step above walkable floor,
    // so it runs before the two that take spans away; after them it could bring back what they
    // dropped.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    // 3. Open space: keep the agent's radius clear of walls, then cut the
    // floor into regions and trace their outlines.
    Compact open(rcAllocCompactHeightfield());
    if (!open ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *open))
        return failure("out of memory for the open spans");
    // The compact field holds its own copy of the open spans, so the solid grid's memory goes back
    // before the costly steps.
    solid.reset();
    // The order matters: regions grow from the distance field, which must be measured on the
    // eroded floor. After erosion the mesh marks where an agent's centre may be, so paths can
    // touch its edges.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *open) ||
        !rcBuildDistanceField(&ctx, *open) ||
        !rcBuildRegions(&ctx, *open, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return failure("the walkable floor could not be split into regions");
    Contours outlines(rcAllocContourSet());
    if (!outlines ||
        !rcBuildContours(&ctx, *open, cfg.maxSimplificationError, cfg.maxEdgeLen, *outlines))
        return failure("the floor outlines could not be traced");
    // Tracing succeeds with no outlines when slope, headroom and radius together leave no floor.
    if (outlines->nconts == 0)
        return failure("no walkable floor for an agent of radius " +
                       std::to_string(settings.agentRadius) + " and height " +
                       std::to_string(settings.agentHeight));

    // 4. Polygons, and the detail triangles that give them their heights.
    PolyMesh polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&ctx, *outlines, cfg.maxVertsPerPoly, *polys))
        return failure("the floor outlines could not be turned into polygons");
    if (polys->npolys == 0) return failure("no walkable polygons");
    // Heights are sampled from the open spans, so these must live until here.
    Detail detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *open, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail))
        return failure("the polygon heights could not be sampled");
    // Recast leaves the flags to its caller; without this loop the queries' filter could not tell
    // which polygons to accept.
    for (int i = 0; i < polys->npolys; ++i)
        polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    // 5. Detour's mesh, one tile, and a query object over it.
    dtNavMeshCreateParams params{};
    // These are borrowed pointers: Detour copies the arrays into its tile data, so polys and
    // detail must live until that call returns.
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Metres here, unlike the voxel counts in cfg.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.maxClimb;
    // The polygon vertices are voxel offsets from this corner, so it must be the mesh's own.
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return failure("Detour refused the polygons (" + std::to_string(polys->nverts) +
                       " vertices, " + std::to_string(polys->npolys) + " polygons)");

    std::unique_ptr<NavMesh> nav(new NavMesh());
    nav->settings_ = settings;
    nav->cellSize_ = cfg.cs;
    nav->mesh_.reset(dtAllocNavMesh());
    if (!nav->mesh_) {
        // The mesh has not taken the tile data over yet, so it is freed by hand.
        dtFree(data);
        return failure("out of memory for the navigation mesh");
    }
    // With DT_TILE_FREE_DATA the mesh owns `data` from here, also on failure.
    if (dtStatusFailed(nav->mesh_->init(data, dataSize, DT_TILE_FREE_DATA)))
        return failure("Detour could not load the baked tile");
    // The query keeps a plain pointer to the mesh. Both belong to the same heap object, so moving
    // the result out leaves that pointer valid.
    nav->query_.reset(dtAllocNavMeshQuery());
    if (!nav->query_ || dtStatusFailed(nav->query_->init(nav->mesh_.get(), kQueryNodes)))
        return failure("out of memory for the path search");
    return {std::move(nav), ""};
}

int NavMesh::polygonCount() const {
    const dtNavMesh& m = *mesh_;
    const dtMeshTile* tile = m.getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

// On false, onMesh is left untouched. An empty search box is no error to Detour, which reports
// success with a zero ref, hence the second test.
bool NavMesh::nearestPoint(const Vec3& point, Vec3& onMesh) const {
    if (!finite(point)) return false;
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(
            query_->findNearestPoly(&point.x, &searchHalfExtents.x, &filter, &ref, nearest)) ||
        ref == 0)
        return false;
    onMesh = Vec3(nearest[0], nearest[1], nearest[2]);
    return true;
}

// On failure the error is set and corners stays empty; a path that falls short is no failure and
// is only marked partial. Although const, a search writes to the query's node pool, so calls on
// one NavMesh must not overlap between threads.
NavPath NavMesh::findPath(const Vec3& from, const Vec3& to) const {
    NavPath path;
    if (!finite(from) || !finite(to)) {
        path.error = "a path end is not a finite point";
        return path;
    }
    // 1. Both ends onto the mesh.
    dtQueryFilter filter;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    // The statuses can be ignored: a failed lookup leaves its ref at zero, which is tested next.
    query_->findNearestPoly(&from.x, &searchHalfExtents.x, &filter, &startRef, start);
    query_->findNearestPoly(&to.x, &searchHalfExtents.x, &filter, &endRef, end);
    if (startRef == 0 || endRef == 0) {
        path.error =
            std::string("no navigation mesh near the ") + (startRef == 0 ? "start" : "target");
        return path;
    }

    // 2. The corridor of polygons, then its corners.
    dtPolyRef corridor[kMaxPathPolys];
    int corridorCount = 0;
    const dtStatus searched = query_->findPath(startRef, endRef, start, end, &filter, corridor,
                                               &corridorCount, kMaxPathPolys);
    if (dtStatusFailed(searched) || corridorCount == 0) {
        path.error = "the path search failed";
        return path;
    }
    // A partial corridor ends on the reachable polygon nearest the target;
    // the straight path must end on that polygon too.
    if (corridor[corridorCount - 1] != endRef) {
        // A copy, because the call writes its result into end while reading the point it starts
        // from.
        const Vec3 wanted(end[0], end[1], end[2]);
        query_->closestPointOnPoly(corridor[corridorCount - 1], &wanted.x, end, nullptr);
    }
    float points[kMaxPathPolys * 3];
    int pointCount = 0;
    if (dtStatusFailed(query_->findStraightPath(start, end, corridor, corridorCount, points,
                                                nullptr, nullptr, &pointCount, kMaxPathPolys)) ||
        pointCount == 0) {
        path.error = "the straight path could not be drawn";
        return path;
    }
    path.corners.reserve(static_cast<std::size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i)
        path.corners.emplace_back(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);

    // 3. Partial when the end landed away from the target in plan.
    const Vec3 last = path.corners.back();
    // Measured from the target as asked for, not as moved onto the mesh, and without height. With
    // 0.25 m voxels, ending 0.2 m away counts as reached (0.04 against 0.0625), 0.3 m away as
    // partial (0.09). This also catches a corridor cut off for lack of room, which Detour does not
    // report as a partial result.
    const float dx = last.x - to.x, dz = last.z - to.z;
    path.partial =
        dtStatusDetail(searched, DT_PARTIAL_RESULT) || dx * dx + dz * dz > cellSize_ * cellSize_;
    return path;
}

}  // namespace engine
