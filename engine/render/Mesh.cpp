/*
 * Generates the triangle meshes of the built-in primitives, joins meshes into one and measures
 * their bounds. The shape functions feed vertices to a Builder, whose triangle() settles the
 * winding from the normals, so a shape has to get its normals right but not the order of its
 * corners. buildPrimitive chooses the shape and computes its bounds last; the two primitiveMesh
 * functions keep finished meshes for the life of the program and hand out references. Detail
 * counts go through MeshDetail::resolved first, so that requests with the same meaning share one
 * mesh.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include <glm/gtc/matrix_inverse.hpp>

namespace engine {

namespace {

std::atomic<uint64_t> gNextMeshSerial{1};

constexpr float kPi = 3.14159265358979f;

class Builder {
public:
    // The segment count matters to disc, ring and bands alone. Shapes with flat faces leave it at
    // 0, and must then not call ring, which divides by it.
    explicit Builder(MeshData& m, int segments = 0) : m_(m), segments_(segments) {}

    // The normal may have any length except zero, which cannot be normalised. The returned index
    // is how shapes refer to the vertex afterwards.
    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
        m_.vertices.push_back({p, glm::normalize(n), uv});
        return static_cast<uint32_t>(m_.vertices.size() - 1);
    }
    // A triangle turned to face the way its vertices' normals point; one of
    // no area (the poles of a sphere's grid) is left out.
    void triangle(uint32_t a, uint32_t b, uint32_t c) {
        const Vertex& va = m_.vertices[a];
        const Vertex& vb = m_.vertices[b];
        const Vertex& vc = m_.vertices[c];
        const Vec3 g = glm::cross(vb.position - va.position, vc.position - va.position);
        // The cross product is twice the triangle's area long, so this limit on its square drops
        // triangles with an area below 5e-7.
        if (glm::dot(g, g) < 1e-12f) return;
        // Summing the three normals gives the side the triangle as a whole should face, also on
        // curved surfaces where they differ. Swapping two corners reverses the winding, so in a
        // kept triangle the cross product of its edges points outward.
        if (glm::dot(g, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        m_.indices.insert(m_.indices.end(), {a, b, c});
    }
    // Takes the corners in order round the edge and cuts along a to c. Where two corners meet at a
    // pole, one half has no area and is dropped, and the other half remains.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A flat square face of the unit box: centre at n / 2, texture upright as
    // seen from outside with `up` as its up.
    void boxFace(Vec3 n, Vec3 up) {
        const Vec3 right = glm::cross(up, -n);  // left-handed: right = up x forward
        const Vec3 c = n * 0.5f;
        const uint32_t first = static_cast<uint32_t>(m_.vertices.size());
        for (int i = 0; i < 4; ++i) {
            // For i = 0 to 3, (s, t) runs (-1, -1), (1, -1), (1, 1), (-1, 1), once round the
            // square as quad needs. The texture coordinates follow as (0, 0), (1, 0), (1, 1), (0,
            // 1).
            const float s = (i == 1 || i == 2) ? 1.0f : -1.0f;
            const float t = (i >= 2) ? 1.0f : -1.0f;
            vertex(c + right * (0.5f * s) + up * (0.5f * t), n, {(s + 1) * 0.5f, (t + 1) * 0.5f});
        }
        quad(first, first + 1, first + 2, first + 3);
    }
    // A horizontal disc of radius 0.5 at height y, facing +y or -y.
    void disc(float y, float facing) {
        const Vec3 n(0, facing, 0);
        const uint32_t centre = vertex({0, y, 0}, n, {0.5f, 0.5f});
        const uint32_t first = static_cast<uint32_t>(m_.vertices.size());
        for (int j = 0; j < segments_; ++j) {
            // The rim has no doubled seam vertex: its texture coordinates come from the position
            // and not the angle, so the first vertex can also close the fan through the modulo
            // below.
            const float a = 2 * kPi * j / segments_;
            const Vec3 p(0.5f * std::cos(a), y, 0.5f * std::sin(a));
            vertex(p, n, {p.x + 0.5f, p.z + 0.5f});
        }
        for (int j = 0; j < segments_; ++j)
            triangle(centre, first + j, first + (j + 1) % segments_);
    }
    // Rings of a surface of revolution joined into bands; each ring holds
    // segments + 1 vertices (the seam is doubled for the texture).
    void ring(float radius, float y, Vec3 (*normalAt)(float angle, float radius, float y),
              float v) {
        // Runs to segments_ inclusive: the last vertex lies where the first does but has u = 1 and
        // not 0. Sharing one vertex would squeeze the whole texture backwards into the last
        // segment.
        for (int j = 0; j <= segments_; ++j) {
            const float a = 2 * kPi * j / segments_;
            const Vec3 p(radius * std::cos(a), y, radius * std::sin(a));
            vertex(p, normalAt(a, radius, y), {static_cast<float>(j) / segments_, v});
        }
    }
    // Expects `rings` rings stored one after another from firstRing, with nothing in between. One
    // ring alone gives no triangles.
    void bands(uint32_t firstRing, int rings) {
        const uint32_t row = segments_ + 1;
        for (int i = 0; i + 1 < rings; ++i)
            for (uint32_t j = 0; j < static_cast<uint32_t>(segments_); ++j) {
                // With 4 segments a row is 5 vertices, so band 1, segment 2 starts at 5 + 2 = 7
                // and joins 7, 8, 13 and 12. The doubled seam vertex means j + 1 needs no
                // wrapping.
                const uint32_t a = firstRing + i * row + j;
                quad(a, a + 1, a + row + 1, a + row);
            }
    }

private:
    MeshData& m_;
    int segments_;
};

MeshData box() {
    MeshData m;
    Builder b(m);
    const Vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    b.boxFace(-z, y);  // the face the default camera sees
    b.boxFace(z, y);
    b.boxFace(x, y);
    b.boxFace(-x, y);
    b.boxFace(y, z);  // seen from above, forward is up
    b.boxFace(-y, -z);
    return m;
}

MeshData plane() {
    MeshData m;
    Builder b(m);
    b.boxFace({0, 1, 0}, {0, 0, 1});
    // The box's top face lies at y = 0.5; it is lowered so that the plane passes through its own
    // origin.
    for (Vertex& v : m.vertices) v.position.y = 0;
    return m;
}

MeshData cylinder(int segments) {
    MeshData m;
    Builder b(m, segments);
    auto side = [](float a, float, float) { return Vec3(std::cos(a), 0, std::sin(a)); };
    // The first ring's index is noted before the rings go in, as bands needs it. The discs add rim
    // vertices of their own, with vertical normals, which keeps the edge between side and cap
    // sharp.
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    b.ring(0.5f, -0.5f, side, 0);
    b.ring(0.5f, 0.5f, side, 1);
    b.bands(first, 2);
    b.disc(0.5f, 1);
    b.disc(-0.5f, -1);
    return m;
}

Vec3 radial(float a, float radius, float y) {
    // The point's direction from the centre of its hemisphere or sphere.
    return {radius * std::cos(a), y, radius * std::sin(a)};
}

// `rings` counts the bands from pole to pole, so there is one more row of vertices: 4 rings give
// rows at latitudes 90, 45, 0, -45 and -90 degrees. The poles are whole rows of coinciding
// vertices, whose empty triangles the Builder leaves out.
MeshData sphere(int segments, int rings) {
    MeshData m;
    Builder b(m, segments);
    for (int i = 0; i <= rings; ++i) {
        const float lat = kPi / 2 - kPi * i / rings;
        b.ring(0.5f * std::cos(lat), 0.5f * std::sin(lat), radial,
               1 - static_cast<float>(i) / rings);
    }
    b.bands(0, rings + 1);
    return m;
}

MeshData capsule(int segments, int capRings) {
    MeshData m;
    Builder b(m, segments);
    // Top hemisphere from the pole to the equator, then the bottom one from
    // its equator to the pole; the band between the equators is the side.
    int rings = 0;
    for (int half = 0; half < 2; ++half) {
        const float centre = half == 0 ? 0.5f : -0.5f;
        for (int i = 0; i <= capRings; ++i) {
            // Both halves include their equator, so it appears twice, at y = 0.5 and y = -0.5.
            // With capRings = 2 the rows lie at 90, 45 and 0 degrees, then 0, -45 and -90.
            const float lat = half == 0 ? kPi / 2 * (1 - static_cast<float>(i) / capRings)
                                        : -kPi / 2 * static_cast<float>(i) / capRings;
            const float y = 0.5f * std::sin(lat);
            const uint32_t start = static_cast<uint32_t>(m.vertices.size());
            // The capsule reaches from y = -1 to 1, which (y + 1) / 2 maps to v from 0 to 1. The
            // equators get 0.75 and 0.25. The normals made by radial here are replaced just below.
            b.ring(0.5f * std::cos(lat), y + centre, radial, (y + centre + 1) * 0.5f);
            // Normals point from the hemisphere's centre, not the capsule's.
            for (uint32_t k = start; k < m.vertices.size(); ++k)
                m.vertices[k].normal = glm::normalize(m.vertices[k].position - Vec3(0, centre, 0));
            ++rings;
        }
    }
    b.bands(0, rings);
    return m;
}

MeshData cone(int segments) {
    MeshData m;
    Builder b(m, segments);
    // Slope normal of a cone of base radius 0.5 and height 1.
    auto slope = [](float a) { return Vec3(std::cos(a), 0.5f, std::sin(a)); };
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int j = 0; j <= segments; ++j) {
        const float a = 2 * kPi * j / segments;
        b.vertex({0.5f * std::cos(a), -0.5f, 0.5f * std::sin(a)}, slope(a),
                 {static_cast<float>(j) / segments, 0});
    }
    // One apex vertex a segment, with the normal of the segment's middle.
    for (int j = 0; j < segments; ++j) {
        // A single shared apex could have only one normal, which would shade most of the sides
        // wrongly. The half step puts each apex normal and its u between those of the two base
        // vertices.
        const float a = 2 * kPi * (j + 0.5f) / segments;
        const uint32_t apex = b.vertex({0, 0.5f, 0}, slope(a), {(j + 0.5f) / segments, 1});
        b.triangle(first + j, first + j + 1, apex);
    }
    b.disc(-0.5f, -1);
    return m;
}

MeshData wedge() {
    MeshData m;
    Builder b(m);
    const float h = 0.5f;
    // Each face adds its own four vertices, so no normal is shared across an edge and the edges
    // stay sharp.
    auto quad = [&](Vec3 n, std::array<Vec3, 4> p, std::array<Vec2, 4> uv) {
        uint32_t i[4];
        for (int k = 0; k < 4; ++k) i[k] = b.vertex(p[k], n, uv[k]);
        b.quad(i[0], i[1], i[2], i[3]);
    };
    const std::array<Vec2, 4> uv{Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
    quad({0, -1, 0}, {Vec3(-h, -h, -h), Vec3(h, -h, -h), Vec3(h, -h, h), Vec3(-h, -h, h)}, uv);
    quad({0, 0, 1}, {Vec3(h, -h, h), Vec3(-h, -h, h), Vec3(-h, h, h), Vec3(h, h, h)}, uv);
    // The slope climbs from the bottom edge at -z to the top edge at +z, so its normal leans up
    // and towards -z.
    quad({0, 1, -1}, {Vec3(-h, -h, -h), Vec3(h, -h, -h), Vec3(h, h, h), Vec3(-h, h, h)}, uv);
    for (float sx : {-1.0f, 1.0f}) {
        const Vec3 n(sx, 0, 0);
        const uint32_t a = b.vertex({sx * h, -h, -h}, n, {0, 0});
        const uint32_t c = b.vertex({sx * h, -h, h}, n, {1, 0});
        const uint32_t d = b.vertex({sx * h, h, h}, n, {1, 1});
        // The same corner order serves both ends, because triangle() turns whichever one faces the
        // wrong way.
        b.triangle(a, c, d);
    }
    return m;
}

}  // namespace

void Bounds::add(const Vec3& p) {
    // The first point replaces min and max outright. Whatever they held before is no point of the
    // shape and must not be mixed in.
    if (empty) {
        min = max = p;
        empty = false;
        return;
    }
    min = glm::min(min, p);
    max = glm::max(max, p);
}

void Bounds::add(const Bounds& b) {
    // An empty box has no real corners, so adding them would stretch this one to meaningless
    // points.
    if (b.empty) return;
    add(b.min);
    add(b.max);
}

float Bounds::radius() const {
    // Half the diagonal, the radius of a sphere about the box's centre that holds the whole box:
    // about 0.87 for the unit box.
    return empty ? 0 : glm::length(max - min) * 0.5f;
}

MeshData::MeshData() : serial_(gNextMeshSerial++) {}

void MeshData::computeBounds() {
    // Starts from empty again, so a mesh whose vertices were moved or removed does not keep its
    // old extent.
    bounds = {};
    for (const Vertex& v : vertices) bounds.add(v.position);
}

// Adds a transformed copy of `part`, which must be a different mesh, since the loop walks its
// vertices while this one's grow. uvRect holds the lowest u and v in x and y and the highest in z
// and w: with (0.5, 0, 1, 0.5), a u of 0.5 becomes 0.5 + 0.5 * 0.5 = 0.75.
void MeshData::append(const MeshData& part, const Mat4& transform, const Vec4& uvRect) {
    // Taken before anything is added; the part's indices count from 0 and are moved up by this
    // much, so index 3 becomes 27 behind 24 vertices.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    const glm::mat3 linear(transform);
    const bool invertible = std::abs(glm::determinant(linear)) > 1e-12f;
    // Normals need the inverse transpose to stay at right angles to a surface that is scaled
    // unevenly. A transform that flattens the part has no inverse, so its normals are left as they
    // are.
    const glm::mat3 normalMatrix = invertible ? glm::inverseTranspose(linear) : glm::mat3(1);
    for (const Vertex& v : part.vertices) {
        Vertex w = v;
        w.position = Vec3(transform * Vec4(v.position, 1));
        const Vec3 n = normalMatrix * v.normal;
        w.normal = glm::dot(n, n) > 0 ? glm::normalize(n) : v.normal;
        w.uv = Vec2(uvRect.x + v.uv.x * (uvRect.z - uvRect.x),
                    uvRect.y + v.uv.y * (uvRect.w - uvRect.y));
        vertices.push_back(w);
    }
    // A mirroring transform turns the triangles inside out; swap them back.
    const bool mirrored = glm::determinant(linear) < 0;
    for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
        const uint32_t a = base + part.indices[i];
        const uint32_t b = base + part.indices[i + 1];
        const uint32_t c = base + part.indices[i + 2];
        if (mirrored)
            indices.insert(indices.end(), {a, c, b});
        else
            indices.insert(indices.end(), {a, b, c});
    }
    // Measured over the whole mesh again, not just the new vertices.
    computeBounds();
}

bool primitiveIsRound(Primitive p) {
    return p == Primitive::Cylinder || p == Primitive::Sphere || p == Primitive::Capsule ||
           p == Primitive::Cone;
}

bool primitiveHasRings(Primitive p) {
    return p == Primitive::Sphere || p == Primitive::Capsule;
}

// Fills in the defaults for counts of 0 or less, and ignores counts the shape has no use for. A
// cylinder asked for with 5 rings thus resolves to the same detail as one without, and both find
// the same cached mesh.
MeshDetail MeshDetail::resolved(Primitive p) const {
    MeshDetail d;
    if (primitiveIsRound(p)) d.segments = segments > 0 ? segments : kDefaultSegments;
    if (p == Primitive::Sphere) d.rings = rings > 0 ? rings : kDefaultSphereRings;
    if (p == Primitive::Capsule) d.rings = rings > 0 ? rings : kDefaultCapsuleRings;
    return d;
}

MeshData buildPrimitive(Primitive p, MeshDetail detail) {
    const MeshDetail d = detail.resolved(p);
    MeshData m;
    switch (p) {
        case Primitive::Box:
            m = box();
            break;
        case Primitive::Plane:
            m = plane();
            break;
        case Primitive::Cylinder:
            m = cylinder(d.segments);
            break;
        case Primitive::Sphere:
            m = sphere(d.segments, d.rings);
            break;
        case Primitive::Capsule:
            m = capsule(d.segments, d.rings);
            break;
        case Primitive::Cone:
            m = cone(d.segments);
            break;
        case Primitive::Wedge:
            m = wedge();
            break;
    }
    m.computeBounds();
    return m;
}

const MeshData& primitiveMesh(Primitive p) {
    // Built together on the first call and never changed. The array is indexed by the enum's
    // value, so the primitives must run from 0 to 6; another one means raising the 7 in all its
    // places.
    static const std::array<MeshData, 7> meshes = [] {
        std::array<MeshData, 7> a;
        for (int i = 0; i < 7; ++i) a[i] = buildPrimitive(static_cast<Primitive>(i));
        return a;
    }();
    return meshes[static_cast<size_t>(p)];
}

const MeshData& primitiveMesh(Primitive p, MeshDetail detail) {
    const MeshDetail d = detail.resolved(p);
    // Spelling out the default counts, or giving any to a box, leads to the shared default mesh
    // and not to a second copy.
    if (d == MeshDetail{}.resolved(p)) return primitiveMesh(p);
    // Built once a shape and count; map nodes stay put, so references hold.
    static std::mutex mutex;
    static std::map<std::tuple<Primitive, int, int>, MeshData> meshes;
    // Held through the build, so two threads asking for the same new mesh do not both make it. The
    // reference may be used after the lock is gone, because entries are neither changed nor
    // removed here.
    const std::lock_guard<std::mutex> lock(mutex);
    const auto key = std::make_tuple(p, d.segments, d.rings);
    auto it = meshes.find(key);
    if (it == meshes.end()) it = meshes.emplace(key, buildPrimitive(p, d)).first;
    return it->second;
}

// Names must match exactly, in lower case. "ramp" is a second name for the wedge, and
// primitiveName gives it back as "wedge".
std::optional<Primitive> primitiveFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, Primitive> names[] = {
        {"box", Primitive::Box},       {"cylinder", Primitive::Cylinder},
        {"sphere", Primitive::Sphere}, {"capsule", Primitive::Capsule},
        {"plane", Primitive::Plane},   {"cone", Primitive::Cone},
        {"wedge", Primitive::Wedge},   {"ramp", Primitive::Wedge},
    };
    for (const auto& [n, p] : names)
        if (n == name) return p;
    return std::nullopt;
}

const char* primitiveName(Primitive p) {
    switch (p) {
        case Primitive::Box:
            return "box";
        case Primitive::Cylinder:
            return "cylinder";
        case Primitive::Sphere:
            return "sphere";
        case Primitive::Capsule:
            return "capsule";
        case Primitive::Plane:
            return "plane";
        case Primitive::Cone:
            return "cone";
        case Primitive::Wedge:
            return "wedge";
    }
    // Reached only by a value that is none of the enum's names.
    return "?";
}

const char* primitiveNameList() {
    return "box, cylinder, sphere, capsule, plane, cone, wedge or ramp";
}

}  // namespace engine
