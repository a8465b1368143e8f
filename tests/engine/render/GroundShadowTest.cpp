// Baking a ground piece's light texture on the CPU: a caster darkens the
// texels its shadow covers, flattened along the light, and nothing else;
// which renderers count as ground pieces; which casters can reach one.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "RenderFixtures.h"
#include "engine/render/GroundShadow.h"

using namespace engine;

namespace {

Bounds box(Vec3 min, Vec3 max) {
    Bounds b;
    b.add(min);
    b.add(max);
    return b;
}

// A 20 x 20 m piece, texels of 0.25 m, and a light falling at 45 degrees
// toward +x.
struct Piece {
    LightMap map;
    Vec3 light = glm::normalize(Vec3(1, -1, 0));
    Piece() { layoutLightMap(box({-10, -0.2f, -10}, {10, 0, 10}), 0, 0.25f, 512, map); }
    int dark() const {
        int n = 0;
        for (uint8_t t : map.texels) n += t == 0;
        return n;
    }
};

Mat4 placed(Vec3 at, Vec3 scale = Vec3(1)) {
    return glm::scale(glm::translate(Mat4(1), at), scale);
}

}  // namespace

TEST(GroundShadow, TheMapCoversThePieceWithTexelsOfTheAskedSizeAllLit) {
    Piece p;
    EXPECT_EQ(p.map.width, 80);
    EXPECT_EQ(p.map.height, 80);
    EXPECT_EQ(p.map.origin, Vec2(-10, -10));
    EXPECT_EQ(p.dark(), 0);
    // Too many texels for the most a side: coarser ones, the whole covered.
    LightMap big;
    layoutLightMap(box({-100, 0, -1}, {100, 0, 1}), 1, 0.25f, 256, big);
    EXPECT_EQ(big.width, 256);
    EXPECT_GE(big.size().x, 202.0f);
    // A unit mesh scaled to 10 x 20 m: texels of 0.25 m still, in mesh units.
    LightMap scaled;
    layoutLightMap(box({-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}), 0, 0.25f, 512, scaled, Vec2(10, 20));
    EXPECT_EQ(scaled.width, 40);
    EXPECT_EQ(scaled.height, 80);
}

TEST(GroundShadow, ABoxDarkensItsFootprintAndItsShadowDownTheLightAndNothingElse) {
    Piece p;
    // A 1 m cube standing on the ground at the origin: its shadow runs from
    // x = -0.5 to 1.5 (one metre of height at 45 degrees), z -0.5 to 0.5.
    bakeCaster(primitiveMesh(Primitive::Box), placed({0, 0.5f, 0}), p.light, p.map);
    const struct {
        float x, z;
        bool shadowed;
    } samples[] = {
        {0, 0, true},      {1.2f, 0, true},   {1.4f, 0.3f, true}, {-0.3f, -0.3f, true},
        {1.7f, 0, false},  {-0.8f, 0, false}, {0, 0.8f, false},   {0, -0.8f, false},
        {-1.2f, 0, false}, {5, 5, false},
    };
    for (const auto& s : samples)
        EXPECT_EQ(p.map.at(s.x, s.z) == 0, s.shadowed) << s.x << ", " << s.z;
    // About the 2 x 1 m it should be, in 0.25 m texels.
    EXPECT_NEAR(p.dark(), 32, 6);
}

TEST(GroundShadow, ATallerCasterThrowsALongerShadowAndAMirroredOneTheSame) {
    Piece low, tall, mirrored;
    bakeCaster(primitiveMesh(Primitive::Box), placed({0, 0.5f, 0}), low.light, low.map);
    bakeCaster(primitiveMesh(Primitive::Box), placed({0, 1.5f, 0}, {1, 3, 1}), tall.light,
               tall.map);
    // Mirrored in x: the triangles wind the other way, the shape is the same.
    bakeCaster(primitiveMesh(Primitive::Box), placed({0, 0.5f, 0}, {-1, 1, 1}), mirrored.light,
               mirrored.map);
    EXPECT_EQ(tall.map.at(3.2f, 0), 0) << "three metres tall: the shadow reaches x = 3.5";
    EXPECT_EQ(low.map.at(3.2f, 0), 255);
    EXPECT_EQ(mirrored.map.texels, low.map.texels);
}

TEST(GroundShadow, OnlyFacesTowardTheLightCast) {
    // A plane faces up: under a light from above it casts; under one from
    // below (the light's way pointing up) nothing is baked at all.
    Piece p;
    bakeCaster(primitiveMesh(Primitive::Plane), placed({0, 2, 0}, {2, 1, 2}), p.light, p.map);
    EXPECT_EQ(p.map.at(2, 0), 0) << "two metres up, the shadow falls two metres along x";
    Piece under;
    // The plane flipped upside down faces away from the sun: it casts nothing.
    const Mat4 flipped = glm::rotate(placed({0, 2, 0}, {2, 1, 2}), glm::pi<float>(), Vec3(1, 0, 0));
    bakeCaster(primitiveMesh(Primitive::Plane), flipped, under.light, under.map);
    EXPECT_EQ(under.dark(), 0);
}

TEST(GroundShadow, ACasterReachesThePieceWhenItsShadowCanFallOnIt) {
    Piece p;
    const Bounds unit = primitiveMesh(Primitive::Box).bounds;
    const struct {
        const char* what;
        Mat4 at;
        bool reaches;
    } cases[] = {
        {"standing on it", placed({0, 0.5f, 0}), true},
        {"beside it, its shadow falling onto it", placed({-11, 3, 0}, {1, 6, 1}), true},
        {"beside it, its shadow falling away", placed({11, 3, 0}, {1, 6, 1}), false},
        {"far along z", placed({0, 0.5f, 30}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shadowReaches(unit, c.at, p.light, p.map), c.reaches) << c.what;
}

TEST(GroundShadow, AGroundPieceReceivesCastsNoneAndIsFlatAndWide) {
    rendertest::RenderWorldFixture f;
    auto& road = f.mesh(Primitive::Box, {0, -0.1f, 0}, nullptr, {8, 0.2f, 32});
    road.castShadows = false;
    auto& caster = f.mesh(Primitive::Box, {0, -0.1f, 0}, nullptr, {8, 0.2f, 32});
    auto& shadowless = f.mesh(Primitive::Box, {0, -0.1f, 0}, nullptr, {8, 0.2f, 32});
    shadowless.castShadows = false;
    shadowless.receiveShadows = false;
    auto& ring = f.mesh(Primitive::Cylinder, {0, 1, 0}, nullptr, {1, 0.1f, 1});
    ring.castShadows = false;
    // The mesh's pose in its object counts: a wide box stood on end is a wall.
    auto& wall = f.mesh(Primitive::Box, {0, 2, 0});
    wall.castShadows = false;
    wall.localScale = {8, 4, 0.2f};
    EXPECT_TRUE(isGroundPiece(road));
    EXPECT_FALSE(isGroundPiece(caster));
    EXPECT_FALSE(isGroundPiece(shadowless));
    EXPECT_FALSE(isGroundPiece(ring)) << "a small flat thing (a power-up's ring) is no ground";
    EXPECT_FALSE(isGroundPiece(wall));
}

TEST(GroundShadow, AFloorsSurfaceIsAPrimitivesTopAndAModelsGround) {
    rendertest::RenderWorldFixture f;
    // A square slab's walking surface is its upper face, half a unit up in its
    // mesh space; a plane's is itself.
    auto& slab = f.mesh(Primitive::Box, {0, -0.1f, 0}, nullptr, {32, 0.2f, 32});
    auto& plane = f.mesh(Primitive::Plane, {0, 0, 0}, nullptr, {30, 1, 30});
    EXPECT_FLOAT_EQ(groundSurface(slab), 0.5f);
    EXPECT_FLOAT_EQ(groundSurface(plane), 0.0f);
    // A model stands on its y = 0, whatever rises above it (a road's kerbs).
    f.write("models/Road.model.json", R"({"parts": [
        {"mesh": "box", "position": [0, -0.1, 0], "scale": [8, 0.2, 32]},
        {"mesh": "box", "position": [4, 0.1, 0], "scale": [0.5, 0.2, 32]}]})");
    auto& road = f.mesh(Primitive::Box, {0, 0, 0});
    road.mesh = MeshRef::of(f.assets().get<Model>("models/Road.model.json"));
    ASSERT_GT(road.mesh.bounds().max.y, 0.1f);
    EXPECT_FLOAT_EQ(groundSurface(road), 0.0f);
}
