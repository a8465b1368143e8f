#pragma once
// Triangle meshes on the CPU: the built-in primitives and the merged parts of
// models. GL-free; the renderer uploads a mesh once, keyed by its serial.
//
// Winding: seen from outside, cross(b - a, c - a) of a triangle (a, b, c)
// points along its outward normal. In the left-handed world (x right, y up,
// z forward) such a triangle runs clockwise on screen, so the renderer takes
// clockwise triangles as front faces.
//
// Primitive sizes (object space, centred on the origin):
//   box       1 x 1 x 1
//   plane     1 x 1 in x and z, facing +y (one-sided)
//   sphere    diameter 1 (16 segments, 12 rings)
//   cylinder  diameter 1, height 1 (y from -0.5 to 0.5), 16 segments
//   cone      base diameter 1 at y = -0.5, apex at y = 0.5
//   capsule   diameter 1, height 2 end to end (y from -1 to 1)
//   wedge     a ramp in the 1 x 1 x 1 box: low edge at z = -0.5 on the
//             ground, rising to full height at z = 0.5 ("ramp" is the same)
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Vertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0};
};

// An axis-aligned box; empty until a point is added.
struct Bounds {
    Vec3 min{0};
    Vec3 max{0};
    bool empty = true;

    void add(const Vec3& p);
    void add(const Bounds& b);
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    // Radius of the sphere about center() that holds the box.
    float radius() const;
};

class MeshData {
public:
    MeshData();
    MeshData(MeshData&&) noexcept = default;
    MeshData& operator=(MeshData&&) noexcept = default;
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // three a triangle
    Bounds bounds;                  // of the vertices, after computeBounds()

    size_t triangleCount() const { return indices.size() / 3; }
    void computeBounds();
    // Appends `part` with its positions moved by `transform` and its normals
    // turned with it (inverse transpose, renormalised). Its texture
    // coordinates 0..1 are mapped onto uvRect (u0, v0, u1, v1), so a part can
    // show one region of a shared texture, or repeat one.
    void append(const MeshData& part, const Mat4& transform, const Vec4& uvRect = Vec4(0, 0, 1, 1));

    // Unique for the life of the process: the renderer's key for the uploaded copy.
    uint64_t serial() const { return serial_; }

private:
    uint64_t serial_;
};

enum class Primitive { Box, Cylinder, Sphere, Capsule, Plane, Cone, Wedge };

// How finely a round primitive is cut: segments round it (cylinder, cone,
// sphere, capsule) and rings from pole to pole (sphere) or a hemisphere
// (capsule). 0 keeps the default; counts that do not apply are ignored.
struct MeshDetail {
    static constexpr int kDefaultSegments = 16;
    static constexpr int kDefaultSphereRings = 12;
    static constexpr int kDefaultCapsuleRings = 6;
    static constexpr int kMinSegments = 3;
    static constexpr int kMaxSegments = 64;
    static constexpr int kMinRings = 2;
    static constexpr int kMaxRings = 32;
    int segments = 0;
    int rings = 0;
    // The counts the primitive is built with: defaults filled in, the rest 0.
    MeshDetail resolved(Primitive p) const;
    bool operator==(const MeshDetail&) const = default;
};
bool primitiveIsRound(Primitive p);   // takes segments
bool primitiveHasRings(Primitive p);  // takes rings too

// The shared mesh of a primitive, built on first use and kept for the process.
const MeshData& primitiveMesh(Primitive p);
// The same with other counts, each shape and count built once (thread-safe).
const MeshData& primitiveMesh(Primitive p, MeshDetail detail);
// A fresh copy of a primitive's mesh.
MeshData buildPrimitive(Primitive p, MeshDetail detail = {});
// "box", "cylinder", "sphere", "capsule", "plane", "cone", "wedge" or "ramp".
std::optional<Primitive> primitiveFromName(std::string_view name);
const char* primitiveName(Primitive p);
// The names content may use, for messages.
const char* primitiveNameList();

}  // namespace engine
