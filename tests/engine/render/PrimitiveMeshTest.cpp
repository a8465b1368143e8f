// The built-in primitives: sizes, normals and windings, checked on the CPU.
#include <cmath>
#include <map>
#include <tuple>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {

using Key = std::tuple<long, long, long>;
Key keyOf(const Vec3& p) {
    return {std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
}

// Every directed edge of a closed surface wound one way appears once, and
// its reverse once (from the triangle on the other side). Vertices split at
// seams and corners are joined by position.
std::string openOrMisturnedEdges(const MeshData& m) {
    std::map<std::pair<Key, Key>, int> edges;
    for (size_t t = 0; t < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const Key a = keyOf(m.vertices[m.indices[t + e]].position);
            const Key b = keyOf(m.vertices[m.indices[t + (e + 1) % 3]].position);
            ++edges[{a, b}];
        }
    int bad = 0;
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) ++bad;
    }
    return bad == 0 ? ""
                    : std::to_string(bad) + " edges are open or shared by triangles wound alike";
}

struct PrimitiveCase {
    Primitive primitive;
    size_t vertices;
    size_t triangles;
    Vec3 min, max;
    bool closed;
};

const PrimitiveCase kPrimitives[] = {
    {Primitive::Box, 24, 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {Primitive::Plane, 4, 2, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, false},
    {Primitive::Sphere,
     13 * 17,
     2 * 16 * 12 - 2 * 16,
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f},
     true},
    {Primitive::Cylinder,
     2 * 17 + 2 * 17,
     2 * 16 + 2 * 16,
     {-0.5f, -0.5f, -0.5f},
     {0.5f, 0.5f, 0.5f},
     true},
    {Primitive::Cone, 17 + 16 + 17, 16 + 16, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {Primitive::Capsule, 14 * 17, 13 * 16 * 2 - 2 * 16, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {Primitive::Wedge, 18, 8, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
};

void expectNear(const Vec3& a, const Vec3& b, const char* what, Primitive p) {
    EXPECT_NEAR(a.x, b.x, 1e-5) << primitiveName(p) << " " << what;
    EXPECT_NEAR(a.y, b.y, 1e-5) << primitiveName(p) << " " << what;
    EXPECT_NEAR(a.z, b.z, 1e-5) << primitiveName(p) << " " << what;
}

void expectSoundPrimitive(const MeshData& m, const PrimitiveCase& c) {
    EXPECT_EQ(m.vertices.size(), c.vertices);
    EXPECT_EQ(m.triangleCount(), c.triangles);
    ASSERT_EQ(m.indices.size() % 3, 0u);
    expectNear(m.bounds.min, c.min, "bounds min", c.primitive);
    expectNear(m.bounds.max, c.max, "bounds max", c.primitive);

    for (const Vertex& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
    // Inside every primitive (the wedge's slope runs through its box's centre).
    Vec3 centre(0);
    for (const Vertex& v : m.vertices) centre += v.position / static_cast<float>(m.vertices.size());
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        ASSERT_LT(std::max({m.indices[t], m.indices[t + 1], m.indices[t + 2]}), m.vertices.size());
        const Vertex& a = m.vertices[m.indices[t]];
        const Vertex& b = m.vertices[m.indices[t + 1]];
        const Vertex& d = m.vertices[m.indices[t + 2]];
        const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
        ASSERT_GT(glm::length(face), 0) << "triangle " << t / 3 << " has no area";
        // The winding agrees with the shading normals ...
        EXPECT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0) << "triangle " << t / 3;
        // ... and, every primitive being convex, points away from the inside.
        const Vec3 mid = (a.position + b.position + d.position) / 3.0f;
        if (c.closed) {
            EXPECT_GT(glm::dot(face, mid - centre), 0) << "triangle " << t / 3 << " faces inward";
        } else {
            EXPECT_GT(face.y, 0) << "the plane faces up";
        }
    }
    if (c.closed) {
        EXPECT_EQ(openOrMisturnedEdges(m), "");
    }
}

}  // namespace

TEST(PrimitiveMesh, SizesCountsNormalsAndWindings) {
    for (const PrimitiveCase& c : kPrimitives) {
        SCOPED_TRACE(primitiveName(c.primitive));
        expectSoundPrimitive(primitiveMesh(c.primitive), c);
    }
}

TEST(PrimitiveMesh, FewerSegmentsStayClosedOutwardAndFullSize) {
    // n segments, r rings: a ring is n + 1 vertices (the seam doubled), a disc n + 1.
    struct DetailCase {
        PrimitiveCase shape;
        MeshDetail detail;
    };
    const float s60 = 0.5f * std::sin(glm::radians(60.0f));  // a ring point's reach at 60 degrees
    const float c36 = 0.5f * std::cos(glm::radians(36.0f)),
                s72 = 0.5f * std::sin(glm::radians(72.0f));
    const DetailCase cases[] = {
        {{Primitive::Cylinder, 4 * 6 + 4, 4 * 6, {-0.5f, -0.5f, -s60}, {0.5f, 0.5f, s60}, true},
         {6, 0}},
        {{Primitive::Cylinder, 4 * 3 + 4, 4 * 3, {-0.25f, -0.5f, -s60}, {0.5f, 0.5f, s60}, true},
         {3, 0}},
        {{Primitive::Cone, 3 * 5 + 2, 2 * 5, {-c36, -0.5f, -s72}, {0.5f, 0.5f, s72}, true}, {5, 0}},
        // Rings at latitudes 30 and -30: radius 0.5 cos 30 = s60, reaching s60 * sin 60 in z.
        {{Primitive::Sphere,
          4 * 7,
          2 * 6 * 3 - 2 * 6,
          {-s60, -0.5f, -2 * s60 * s60},
          {s60, 0.5f, 2 * s60 * s60},
          true},
         {6, 3}},
        {{Primitive::Sphere, 3 * 5, 2 * 4 * 2 - 2 * 4, Vec3(-0.5f), Vec3(0.5f), true}, {4, 2}},
        {{Primitive::Capsule, 8 * 9, 7 * 8 * 2 - 2 * 8, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
         {8, 3}},
    };
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(std::string(primitiveName(c.shape.primitive)) + " " +
                     std::to_string(c.detail.segments) + "/" + std::to_string(c.detail.rings));
        const MeshData& m = primitiveMesh(c.shape.primitive, c.detail);
        expectSoundPrimitive(m, c.shape);
        // Built once a shape and count, and kept apart from the default.
        EXPECT_EQ(primitiveMesh(c.shape.primitive, c.detail).serial(), m.serial());
        EXPECT_NE(primitiveMesh(c.shape.primitive).serial(), m.serial());
    }
    // No counts, the default counts, or counts a shape does not take: the shared default mesh.
    EXPECT_EQ(primitiveMesh(Primitive::Sphere, {}).serial(),
              primitiveMesh(Primitive::Sphere).serial());
    EXPECT_EQ(primitiveMesh(Primitive::Sphere, {16, 12}).serial(),
              primitiveMesh(Primitive::Sphere).serial());
    EXPECT_EQ(primitiveMesh(Primitive::Box, {5, 5}).serial(),
              primitiveMesh(Primitive::Box).serial());
    EXPECT_EQ(primitiveMesh(Primitive::Cylinder, {6, 9}).serial(),
              primitiveMesh(Primitive::Cylinder, {6, 0}).serial());
}

TEST(PrimitiveMesh, SmoothSidesAndFlatFaces) {
    // A cylinder's side normals are horizontal and radial; its caps face up and down.
    const MeshData& cyl = primitiveMesh(Primitive::Cylinder);
    int side = 0, caps = 0;
    for (const Vertex& v : cyl.vertices) {
        if (std::abs(v.normal.y) > 0.999f) {
            ++caps;
            EXPECT_NEAR(v.position.y, 0.5f * v.normal.y, 1e-5f);
        } else {
            ++side;
            EXPECT_NEAR(v.normal.y, 0, 1e-5f);
            expectNear(v.normal, glm::normalize(Vec3(v.position.x, 0, v.position.z)), "side normal",
                       Primitive::Cylinder);
        }
    }
    EXPECT_EQ(side, 34);
    EXPECT_EQ(caps, 34);
    // The wedge's slope rises toward +z and faces up and back.
    bool slope = false;
    for (const Vertex& v : primitiveMesh(Primitive::Wedge).vertices)
        if (v.normal.y > 0.1f) {
            slope = true;
            expectNear(v.normal, glm::normalize(Vec3(0, 1, -1)), "slope normal", Primitive::Wedge);
            EXPECT_NEAR(v.position.y, v.position.z, 1e-5f);
        }
    EXPECT_TRUE(slope);
}

TEST(PrimitiveMesh, NamesIncludingTheRampAlias) {
    for (const PrimitiveCase& c : kPrimitives) {
        EXPECT_EQ(primitiveFromName(primitiveName(c.primitive)), c.primitive);
    }
    EXPECT_EQ(primitiveFromName("ramp"), Primitive::Wedge);
    EXPECT_EQ(primitiveFromName("cube"), std::nullopt);
    EXPECT_EQ(primitiveFromName("Box"), std::nullopt);  // names are lower case, as authored
}

TEST(PrimitiveMesh, AppendMovesTurnsAndKeepsMirroredPartsOutward) {
    // Two boxes: one moved and stretched, one mirrored in x.
    MeshData merged;
    merged.append(primitiveMesh(Primitive::Box),
                  glm::scale(glm::translate(Mat4(1), Vec3(0, 2, 0)), Vec3(2, 1, 1)));
    merged.append(primitiveMesh(Primitive::Box), glm::scale(Mat4(1), Vec3(-1, 1, 1)));
    ASSERT_EQ(merged.vertices.size(), 48u);
    ASSERT_EQ(merged.triangleCount(), 24u);
    expectNear(merged.bounds.min, {-1, -0.5f, -0.5f}, "bounds min", Primitive::Box);
    expectNear(merged.bounds.max, {1, 2.5f, 0.5f}, "bounds max", Primitive::Box);
    for (const Vertex& v : merged.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
    // The mirrored box's triangles were swapped back: both still wind outward.
    for (size_t t = 0; t < merged.indices.size(); t += 3) {
        const Vertex& a = merged.vertices[merged.indices[t]];
        const Vertex& b = merged.vertices[merged.indices[t + 1]];
        const Vertex& c = merged.vertices[merged.indices[t + 2]];
        const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        EXPECT_GT(glm::dot(face, a.normal), 0) << "triangle " << t / 3;
    }
    EXPECT_NE(merged.serial(), primitiveMesh(Primitive::Box).serial());
}
