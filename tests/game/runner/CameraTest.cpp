/*
 * Steps a small world holding a camera, a runner and a track whose loading flag the tests set by
 * hand, and reads the camera's position after each frame. The camera stays put until it has a
 * target and the track is loaded, then follows 4 units behind the runner, or waits at z = -4 while
 * the runner is behind the line. A shake runs as a world routine, so the count of running routines
 * tells the tests when it ends.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/run/GameAttribute.h"
#include "game/runner/Camera.h"
#include "game/track/PatternystemScrip.h"

using namespace engine;
using game::Camera;
using game::GameAttribute;
using game::PatternystemScrip;

namespace {

constexpr double kDt = 1.0 / 60;

struct CameraRig : ::testing::Test {
    World world;
    GameAttribute* state = nullptr;
    PatternystemScrip* track = nullptr;
    Camera* camera = nullptr;
    Object* runner = nullptr;

    void SetUp() override {
        state = &world.createObject("State").addComponent<GameAttribute>();
        // A generator that never starts: only its loading flag matters here.
        Object& idle = world.createObject("Track");
        idle.setActive(false);
        track = &idle.addComponent<PatternystemScrip>();
        PatternystemScrip::instance = track;
        Object& cam = world.createObject("Main Camera");
        // A position no follow step would produce, so an unmoved camera is recognised by exact
        // comparison.
        cam.setPosition({3, 7, 11});
        camera = &cam.addComponent<Camera>();
        runner = &world.createObject("Runner");
        world.step(kDt);
    }
    Vec3 camPos() const { return camera->object().position(); }
};

}  // namespace

TEST_F(CameraRig, WithoutTargetNeverMoves) {
    track->loadingComplete = true;
    for (int i = 0; i < 30; ++i) world.step(kDt);
    EXPECT_EQ(camPos(), Vec3(3, 7, 11));
}

// The runner stands at z = -5, where the usual distance would put the camera at -9, yet it must
// hold -4. Depth is taken in a single frame, while x, height and tilt ease in, hence the 300
// frames before they are compared.
TEST_F(CameraRig, WaitsAtTheStartLineOnceLoaded) {
    camera->target = runner;
    runner->setPosition({0, 0, -5});
    world.step(kDt);
    EXPECT_EQ(camPos(), Vec3(3, 7, 11)) << "loading not complete: the camera waits";
    track->loadingComplete = true;
    world.step(kDt);
    EXPECT_FLOAT_EQ(camPos().z, -4);
    for (int i = 0; i < 300; ++i) world.step(kDt);
    EXPECT_NEAR(camPos().x, 0, 1e-3f);
    EXPECT_NEAR(camPos().y, 2.5f, 1e-3f);
    EXPECT_NEAR(camera->object().eulerAngles().x, 15, 1e-3f);
}

TEST_F(CameraRig, DepthFollowsByRunSpeed) {
    camera->target = runner;
    track->loadingComplete = true;
    runner->setPosition({0, 0, 10});
    state->speed = 5;
    for (int i = 0; i < 5; ++i) {
        runner->setPosition(runner->position() + Vec3(0, 0, 0.1f));
        world.step(kDt);
        EXPECT_FLOAT_EQ(camPos().z, runner->position().z - 4);
    }
    // Below speed 1 the camera closes that fraction of the gap each frame.
    state->speed = 0.5f;
    runner->setPosition({0, 0, 20});
    const float before = camPos().z;
    world.step(kDt);
    // The runner ended the loop at 10.5 and the camera at 6.5. The goal is now 20 - 4 = 16, so
    // half the gap of 9.5 brings the camera to 11.25.
    EXPECT_FLOAT_EQ(camPos().z, before + (16 - before) * 0.5f);
}

TEST_F(CameraRig, ShakeHoldsTheFollowAndRestoresItsX) {
    camera->target = runner;
    track->loadingComplete = true;
    runner->setPosition({1.8f, 0, 10});
    for (int i = 0; i < 10; ++i) world.step(kDt);
    // Taken before the shake starts, since x jitters during it.
    const float followX = camPos().x;
    camera->ActiveShake();
    int frames = 0;
    while (world.runningRoutineCount() > 0 && frames < 100) {
        world.step(kDt);
        ++frames;
        if (world.runningRoutineCount() > 0) {
            EXPECT_FLOAT_EQ(camPos().z, 6) << "depth stays rigid";
        }
    }
    // 0.2 s of smoothed frame time plus the frame that passes it (float sums).
    int expected = 0;
    // Twelve frames of 1/60 add up to about 0.2, right at the limit, so rounding decides whether a
    // thirteenth is needed. Repeating the same float sum gives the exact count.
    for (float count = 0; count <= 0.2f; count += static_cast<float>(kDt)) ++expected;
    EXPECT_EQ(frames, expected);
    EXPECT_GE(frames, 12);
    // The jitter is gone: the follow step of that same frame went on from followX.
    EXPECT_FLOAT_EQ(camPos().x, engine::lerp(followX, 1.8f, static_cast<float>(kDt) * 5));
    EXPECT_FLOAT_EQ(camPos().z, 6);
}

TEST_F(CameraRig, ResetDuringShakeSnapsBackAndTheShakeStillEnds) {
    camera->target = runner;
    track->loadingComplete = true;
    runner->setPosition({0, 0, 10});
    for (int i = 0; i < 5; ++i) world.step(kDt);
    camera->ActiveShake();
    world.step(kDt);
    camera->Reset();
    EXPECT_EQ(camPos(), Vec3(0, 2.5f, -4));
    EXPECT_EQ(world.runningRoutineCount(), 1u) << "the shake goes on";
    runner->setPosition({0, 0, -5});
    // Behind the line the follow step ignores the shake flag and holds depth.
    for (int i = 0; i < 20; ++i) {
        world.step(kDt);
        EXPECT_FLOAT_EQ(camPos().z, -4);
    }
    EXPECT_EQ(world.runningRoutineCount(), 0u);
}
