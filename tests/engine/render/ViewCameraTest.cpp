// View and projection: the left-handed world seen through a ViewCamera, the
// choice of the main camera, and the shadow map's fit. No GPU.
#include <cmath>

#include <gtest/gtest.h>

#include "RenderFixtures.h"
#include "engine/input/Input.h"
#include "engine/render/View.h"

using namespace engine;
using namespace rendertest;

TEST(ViewProjection, LeftHandedAxesReachTheScreenUnmirrored) {
    struct Case {
        const char* what;
        Vec3 cameraEuler;
        Vec3 point;
        int side;    // -1 left half, 0 centre, 1 right half
        int height;  // -1 lower half, 0 middle, 1 upper half
        float depth;
    } cases[] = {
        {"ahead", {0, 0, 0}, {0, 0, 5}, 0, 0, 5},
        {"+x is right", {0, 0, 0}, {1, 0, 5}, 1, 0, 5},
        {"-x is left", {0, 0, 0}, {-1, 0, 5}, -1, 0, 5},
        {"+y is up", {0, 0, 0}, {0, 1, 5}, 0, 1, 5},
        {"behind", {0, 0, 0}, {0, 0, -5}, 0, 0, -5},
        // Yaw 90 turns +z toward +x: the camera looks along +x, with -z to its right.
        {"yawed: ahead", {0, 90, 0}, {5, 0, 0}, 0, 0, 5},
        {"yawed: -z is right", {0, 90, 0}, {5, 0, -1}, 1, 0, 5},
        // Positive pitch looks down: a point ahead on the horizon moves up the screen.
        {"pitched down: horizon is high",
         {20, 0, 0},
         {0, 0, 5},
         0,
         1,
         5 * std::cos(glm::radians(20.0f))},
        {"pitched down: ground below is centred",
         {45, 0, 0},
         {0, -5, 5},
         0,
         0,
         5 * std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CameraView v =
            makeCameraView({0, 0, 0}, quatFromEuler(c.cameraEuler), 60, 9.0f / 16, 0.1f, 200);
        const Vec3 p = worldToViewport(v, c.point);
        auto half = [](float x) { return std::abs(x - 0.5f) < 1e-4f ? 0 : (x > 0.5f ? 1 : -1); };
        EXPECT_EQ(half(p.x), c.side) << "x = " << p.x;
        EXPECT_EQ(half(p.y), c.height) << "y = " << p.y;
        EXPECT_NEAR(p.z, c.depth, 1e-4f);
        if (c.depth > 0) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, 1);
        }
    }
}

TEST(ViewProjection, FieldOfViewAspectAndDepthRange) {
    const CameraView v = makeCameraView({0, 0, 0}, Quat(1, 0, 0, 0), 90, 0.5f, 1, 100);
    // A 90 degree vertical view: a point as high as it is far is on the top edge;
    // half as wide as high, a point half as far out sideways is on the right edge.
    EXPECT_NEAR(worldToViewport(v, {0, 10, 10}).y, 1, 1e-5f);
    EXPECT_NEAR(worldToViewport(v, {5, 0, 10}).x, 1, 1e-5f);
    // Near and far planes land on GL's clip depths -1 and 1, nearer is smaller.
    auto ndcDepth = [&](float z) {
        const Vec4 c = v.viewProjection * Vec4(0, 0, z, 1);
        return c.z / c.w;
    };
    EXPECT_NEAR(ndcDepth(1), -1, 1e-5f);
    EXPECT_NEAR(ndcDepth(100), 1, 1e-4f);
    EXPECT_LT(ndcDepth(10), ndcDepth(20));
    // The frustum holds what is in view and drops what is behind or beyond.
    const Frustum f = Frustum::fromMatrix(v.viewProjection);
    EXPECT_TRUE(f.intersectsSphere({0, 0, 50}, 0.5f));
    EXPECT_FALSE(f.intersectsSphere({0, 0, -5}, 0.5f));
    EXPECT_FALSE(f.intersectsSphere({0, 0, 150}, 0.5f));
    EXPECT_FALSE(f.intersectsSphere({30, 0, 50}, 0.5f));   // right of the narrow view
    EXPECT_TRUE(f.intersectsSphere({0, 0, -0.5f}, 2.0f));  // a sphere reaching into view
}

TEST(ViewCamera, ProjectsThroughItsObjectAndTheScreenSize) {
    RenderWorldFixture f;
    f.world.input().setScreenSize({540, 960});
    ViewCamera& cam = f.camera({0, 2.5f, -4}, {15, 0, 0});
    // The object's pose is the view's: a point straight along its forward axis is centred.
    const Vec3 ahead = cam.object().position() + cam.object().forward() * 10.0f;
    const Vec3 s = cam.worldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 270, 1e-2f);
    EXPECT_NEAR(s.y, 480, 1e-2f);
    EXPECT_NEAR(s.z, 10, 1e-4f);
    EXPECT_FLOAT_EQ(cam.screenAspect(), 540.0f / 960);
    // The camera object's scale plays no part.
    cam.object().setLocalScale({3, 3, 3});
    EXPECT_NEAR(cam.worldToScreenPoint(ahead).x, 270, 1e-2f);
}

TEST(ViewCamera, MainIsTheTaggedEnabledCameraElseTheFirst) {
    RenderWorldFixture f;
    EXPECT_EQ(ViewCamera::main(f.world), nullptr);
    ViewCamera& first = f.camera({0, 0, 0}, {}, "Untagged");
    ViewCamera& second = f.camera({0, 0, 0}, {}, "Untagged");
    EXPECT_EQ(ViewCamera::main(f.world), &first);
    ViewCamera& tagged = f.camera({0, 0, 0}, {}, "MainCamera");
    EXPECT_EQ(ViewCamera::main(f.world), &tagged);
    tagged.setEnabled(false);
    EXPECT_EQ(ViewCamera::main(f.world), &first);
    first.object().setActive(false);
    EXPECT_EQ(ViewCamera::main(f.world), &second);
    tagged.setEnabled(true);
    EXPECT_EQ(ViewCamera::main(f.world), &tagged);
    f.world.destroy(tagged.object());
    f.world.step(kFrame);
    EXPECT_EQ(ViewCamera::main(f.world), &second);
    EXPECT_EQ(f.registry().cameras().size(), 1u);
}

TEST(ShadowFit, HoldsTheViewOutToTheShadowDistanceAndHoldsStill) {
    const CameraView cam =
        makeCameraView({0, 2.5f, -4}, quatFromEuler({15, 0, 0}), 60, 9.0f / 16, 0.1f, 200);
    const Vec3 light = glm::normalize(Vec3(0.4f, -1, 0.5f));
    const ShadowView s = fitShadow(cam, light, 40, 2048);
    EXPECT_FLOAT_EQ(s.distance, 40);
    EXPECT_GT(s.texelWorldSize, 0);
    // Every point of the view out to 40 m lies in the shadow map's box ...
    const float ty = std::tan(cam.fovYRadians / 2), tx = ty * cam.aspect;
    for (float d : {0.1f, 10.0f, 40.0f})
        for (float sx : {-1.0f, 0.0f, 1.0f})
            for (float sy : {-1.0f, 0.0f, 1.0f}) {
                const Vec3 p = cam.position + cam.forward * d + cam.right * (sx * tx * d) +
                               cam.up * (sy * ty * d);
                const Vec4 c = s.viewProjection * Vec4(p, 1);
                EXPECT_LE(std::abs(c.x / c.w), 1.0f) << d << " " << sx << " " << sy;
                EXPECT_LE(std::abs(c.y / c.w), 1.0f);
                EXPECT_LE(std::abs(c.z / c.w), 1.0f);
            }
    // ... and a caster 30 m toward the light from it still lands in front of the far side.
    const Vec4 caster =
        s.viewProjection * Vec4(cam.position + cam.forward * 20.0f - light * 30.0f, 1);
    EXPECT_GE(caster.z / caster.w, -1.0f);
    // Moving the camera by a fraction of a texel moves the map by whole texels only.
    const CameraView moved = makeCameraView({0.3f * s.texelWorldSize, 2.5f, -4},
                                            quatFromEuler({15, 0, 0}), 60, 9.0f / 16, 0.1f, 200);
    const ShadowView t = fitShadow(moved, light, 40, 2048);
    const Vec4 a = s.viewProjection * Vec4(1, 0, 5, 1), b = t.viewProjection * Vec4(1, 0, 5, 1);
    const float shiftTexels = std::abs(a.x - b.x) * 0.5f * 2048;
    EXPECT_NEAR(shiftTexels, std::round(shiftTexels), 1e-2f);
}
