/*
 * Decides which renderers count as ground and bakes still casters' shadows into a ground piece's
 * light map on the CPU. layoutLightMap() must run first, as it sizes the map and sets it fully
 * lit; shadowReaches() is a cheap box test for skipping casters, and bakeCaster() then darkens
 * texels. Baking only ever writes 0, so casters may come in any order and overlap, but removing
 * one takes a fresh layout. Positions are in the piece's mesh space, with the light pointing down
 * in y.
 */
#include "engine/render/GroundShadow.h"

#include <algorithm>
#include <cmath>

#include "engine/render/MeshRenderer.h"

namespace engine {

bool isGroundPiece(const MeshRenderer& r) {
    if (!r.receiveShadows || r.castShadows || !r.mesh) return false;
    // In world metres along the piece's own axes.
    const Mat4 m = r.drawMatrix();
    // The lengths of the matrix's first three columns are its scale along each axis, so rotation
    // does not change the size.
    const Vec3 size =
        r.mesh.bounds().size() *
        Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
    // A piece 10 x 0.5 x 40 metres passes, as both sides reach 4 and 8 * 0.5 = 4. At 2 metres high
    // it would need 16 on each side, and x fails.
    return size.x >= kGroundMinSide && size.z >= kGroundMinSide &&
           size.x >= kGroundAspect * size.y && size.z >= kGroundAspect * size.y;
}

float groundSurface(const MeshRenderer& r) {
    if (r.mesh.model || !r.mesh) return 0;
    return r.mesh.bounds().max.y;
}

uint8_t LightMap::at(float x, float z) const {
    if (width <= 0 || height <= 0) return 255;
    const float cx = (x - origin.x) / texel.x, cz = (z - origin.y) / texel.y;
    // Put as a negated test so that a NaN coordinate also counts as outside and never reaches the
    // index.
    if (!(cx >= 0 && cz >= 0 && cx < static_cast<float>(width) && cz < static_cast<float>(height)))
        return 255;
    return texels[static_cast<size_t>(cz) * static_cast<size_t>(width) + static_cast<size_t>(cx)];
}

void layoutLightMap(const Bounds& pieceBounds, float margin, float texelMetres, int maxSide,
                    LightMap& map, Vec2 unitMetres) {
    const Vec2 unit = glm::max(unitMetres, Vec2(1e-6f));
    // The margin is in metres and the map in mesh units: 2 metres on a piece scaled by 4 is 0.5
    // units.
    const Vec2 low = Vec2(pieceBounds.min.x, pieceBounds.min.z) - Vec2(margin) / unit;
    const Vec2 extent = Vec2(pieceBounds.size().x, pieceBounds.size().z) + Vec2(2 * margin) / unit;
    const float side = static_cast<float>(std::max(maxSide, 1));
    // The coarser size wins, per axis: 100 units at 0.25 would take 400 texels, so with maxSide
    // 256 the texel becomes 100 / 256 = 0.390625 and the width 256.
    map.texel = glm::max(Vec2(texelMetres) / unit, extent / side);
    map.width = std::max(1, static_cast<int>(std::ceil(extent.x / map.texel.x)));
    map.height = std::max(1, static_cast<int>(std::ceil(extent.y / map.texel.y)));
    map.origin = low;
    map.texels.assign(static_cast<size_t>(map.width) * static_cast<size_t>(map.height), 255);
}

namespace {

// Where the light through `p` meets y = 0.
Vec2 flatten(const Vec3& p, const Vec3& light) {
    // A point below the plane is treated as lying on it and does not slide. At height 2 with light
    // (1, -2, 0), t is 1 and the point lands 1 further along x. Callers rule out light.y >= 0,
    // which would break the division.
    const float t = std::max(p.y, 0.0f) / -light.y;
    return Vec2(p.x + light.x * t, p.z + light.z * t);
}

}  // namespace

bool shadowReaches(const Bounds& casterBounds, const Mat4& toPiece, const Vec3& light,
                   const LightMap& map) {
    if (casterBounds.empty || !(light.y < 0)) return false;
    Vec2 low(INFINITY), high(-INFINITY);
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? casterBounds.max.x : casterBounds.min.x,
                          (i & 2) ? casterBounds.max.y : casterBounds.min.y,
                          (i & 4) ? casterBounds.max.z : casterBounds.min.z);
        const Vec3 p = Vec3(toPiece * Vec4(corner, 1));
        const Vec2 q = flatten(p, light);
        // Takes in the corner's own footprint as well as its landing point, so the box may be
        // larger than the shadow: a yes can be wrong, which costs only a needless bake.
        low = glm::min(low, glm::min(q, Vec2(p.x, p.z)));
        high = glm::max(high, glm::max(q, Vec2(p.x, p.z)));
    }
    const Vec2 mapHigh = map.origin + map.size();
    return high.x >= map.origin.x && high.y >= map.origin.y && low.x <= mapHigh.x &&
           low.y <= mapHigh.y;
}

void bakeCaster(const MeshData& mesh, const Mat4& toPiece, const Vec3& light, LightMap& map) {
    if (map.width <= 0 || !(light.y < 0)) return;
    const Vec2 perTexel = 1.0f / map.texel;
    const bool mirrored = glm::determinant(glm::mat3(toPiece)) < 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = Vec3(toPiece *
                        Vec4(mesh.vertices[mesh.indices[i + static_cast<size_t>(k)]].position, 1));
        // Wholly at or below the plane, so it casts nothing onto it. A triangle that crosses the
        // plane is kept, its low corners clamped by flatten().
        if (p[0].y <= 0 && p[1].y <= 0 && p[2].y <= 0) continue;
        // Toward the light: its outward normal (a mirror turns the winding) against the light.
        const Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]) * (mirrored ? -1.0f : 1.0f);
        if (glm::dot(n, light) >= 0) continue;
        // In texel units; centres sit at half texels.
        Vec2 q[3];
        for (int k = 0; k < 3; ++k) q[k] = (flatten(p[k], light) - map.origin) * perTexel;
        const float area =
            (q[1].x - q[0].x) * (q[2].y - q[0].y) - (q[1].y - q[0].y) * (q[2].x - q[0].x);
        // Seen edge-on along the light, the triangle flattens to a line and covers no area.
        if (std::abs(area) < 1e-6f) continue;
        // Flattening can leave either winding; the sign lets one edge test serve both.
        const float sign = area > 0 ? 1.0f : -1.0f;
        const Vec2 low = glm::min(q[0], glm::min(q[1], q[2]));
        const Vec2 high = glm::max(q[0], glm::max(q[1], q[2]));
        // Rounded outward, then clipped to the map: a low edge at 2.3 starts at column 1, whose
        // centre 1.5 the edge test then rejects.
        const int x0 = std::max(0, static_cast<int>(std::floor(low.x - 0.5f)));
        const int x1 = std::min(map.width - 1, static_cast<int>(std::ceil(high.x - 0.5f)));
        const int z0 = std::max(0, static_cast<int>(std::floor(low.y - 0.5f)));
        const int z1 = std::min(map.height - 1, static_cast<int>(std::ceil(high.y - 0.5f)));
        for (int z = z0; z <= z1; ++z) {
            uint8_t* row = &map.texels[static_cast<size_t>(z) * static_cast<size_t>(map.width)];
            const float cz = static_cast<float>(z) + 0.5f;
            for (int x = x0; x <= x1; ++x) {
                const float cx = static_cast<float>(x) + 0.5f;
                bool inside = true;
                for (int e = 0; e < 3 && inside; ++e) {
                    const Vec2& a = q[e];
                    const Vec2& b = q[(e + 1) % 3];
                    // Centres exactly on an edge count as inside, so triangles sharing that edge
                    // leave no lit seam.
                    inside = sign * ((b.x - a.x) * (cz - a.y) - (b.y - a.y) * (cx - a.x)) >= 0;
                }
                if (inside) row[x] = 0;
            }
        }
    }
}

}  // namespace engine
