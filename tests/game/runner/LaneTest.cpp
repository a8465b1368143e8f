// The three lanes: commands between them, the lateral slide and settle, and
// the bounce back from side contacts with its lockout, on a real mover
// against real wall colliders.
#include <gtest/gtest.h>

#include "tests/game/runner/RunnerRig.h"

using namespace runrig;

namespace {

// Puts the runner on a lane centre, settled, with no trigger left over.
void standOn(RunRig& rig, Pos lane, float x) {
    Access::positionStand(*rig.runner) = lane;
    const Vec3 p = rig.runnerObj->position();
    rig.runnerObj->setPosition({x, p.y, p.z});
    rig.frames(2);
    rig.clearTriggers();
}

// A solid wall along the road whose face toward the road is at x = face.
Object& wall(RunRig& rig, float face, bool onTheRight) {
    Object& o = rig.w().createObject("Wall");
    o.setPosition({onTheRight ? face + 0.5f : face - 0.5f, 1, 480});
    o.addComponent<engine::BoxCollider>().size = Vec3(1, 4, 1000);
    return o;
}

}  // namespace

TEST(Lanes, ACommandTowardTheEdgeFromAnEdgeLaneDoesNothing) {
    struct Case {
        Pos lane;
        float x;
        Key key;
    } cases[] = {{Pos::Left, -1.8f, Key::Left}, {Pos::Right, 1.8f, Key::Right}};
    for (const Case& c : cases) {
        RunRig rig;
        rig.startRunning();
        standOn(rig, c.lane, c.x);
        const size_t before = rig.playedTotal();
        rig.press(c.key);
        rig.frames(3);
        EXPECT_EQ(rig.lane(), c.lane);
        EXPECT_EQ(rig.playedTotal(), before) << "no sound";
        EXPECT_FALSE(rig.trigger("onTurnLeft") || rig.trigger("onTurnRight")) << "no turn trigger";
        EXPECT_FLOAT_EQ(rig.x(), c.x);
    }
}

TEST(Lanes, FromTheRightLaneLeftTargetsTheMiddleAndSlidesFromTheNextFrame) {
    RunRig rig;
    rig.startRunning();
    standOn(rig, Pos::Right, 1.8f);
    rig.press(Key::Left);
    EXPECT_EQ(rig.lane(), Pos::Middle);
    EXPECT_EQ(rig.played("Step"), 1u);
    EXPECT_TRUE(rig.trigger("onTurnLeft")) << "grounded: the turn animation plays";
    EXPECT_FALSE(rig.trigger("onTurnRight"));
    EXPECT_FLOAT_EQ(rig.x(), 1.8f) << "this frame still steers by the lane read at entry";
    EXPECT_EQ(Access::direction(*rig.runner), Vec3(0));
    rig.frame();
    EXPECT_FLOAT_EQ(Access::direction(*rig.runner).x, -6);
    EXPECT_LT(rig.x(), 1.8f);
    EXPECT_EQ(rig.played("Step"), 1u) << "once per command";
}

TEST(Lanes, AnAirborneLaneChangeFiresNoTurnTrigger) {
    RunRig rig;
    rig.startRunning();
    rig.tap(Key::Up);
    ASSERT_FALSE(rig.grounded());
    rig.clearTriggers();
    rig.press(Key::Right);
    EXPECT_EQ(rig.lane(), Pos::Right) << "the lane still changes";
    EXPECT_EQ(rig.played("Step"), 1u);
    EXPECT_FALSE(rig.trigger("onTurnRight"));
    EXPECT_FALSE(rig.trigger("onTurnLeft"));
}

TEST(Lanes, TheFirstSlideFrameBlendsTowardSixByFrameTime) {
    struct Case {
        double dt;
        float velocity;
    } cases[] = {{0.001, 3}, {0.002, 6}, {1.0 / 60, 6}};
    for (const Case& c : cases) {
        RunRig rig;
        rig.startRunning();
        rig.press(Key::Right);
        ASSERT_EQ(Access::direction(*rig.runner), Vec3(0));
        rig.frame({}, c.dt);
        EXPECT_FLOAT_EQ(Access::direction(*rig.runner).x, c.velocity)
            << "frame of " << c.dt << " s";
    }
}

TEST(Lanes, ALaneChangeTakesAboutAThirdOfASecondAndSettlesOnTheCentre) {
    for (const auto& [key, centre] : {std::pair{Key::Right, 1.8f}, std::pair{Key::Left, -1.8f}}) {
        RunRig rig;
        rig.startRunning();
        rig.press(key);
        int frames = 0;
        while (std::abs(rig.x()) < 1.8f && frames < 60) {
            rig.frame();
            ++frames;
        }
        // 1.8 units at 6 per second; float sums may take one frame more.
        EXPECT_GE(frames, 18);
        EXPECT_LE(frames, 19);
        EXPECT_LE(std::abs(rig.x()), 1.8f + 0.1f + 1e-4f)
            << "overshoots by at most one frame's travel";
        rig.frames(120);
        EXPECT_NEAR(rig.x(), centre, 1e-3f);
        EXPECT_EQ(Access::direction(*rig.runner), Vec3(0));
        EXPECT_EQ(rig.played("Step"), 1u);
    }
}

TEST(Lanes, ASideContactBouncesBackOnlyShortOfTheLane) {
    struct Case {
        float wallFace;
        float firstAt;  // where the runner stands when the first contact is checked
        bool bounces;
    } cases[] = {{2.21f, 1.70f, true}, {2.275f, 1.76f, false}};
    for (const Case& c : cases) {
        RunRig rig;
        wall(rig, c.wallFace, true);
        rig.startRunning();
        const float life = rig.state->life;
        rig.press(Key::Right);
        std::vector<float> checkedAt;  // x at each check that saw a side contact
        bool shook = false;
        for (int i = 0; i < 40; ++i) {
            const bool side = rig.runner->characterController->collisionFlags() &
                              engine::CharacterController::Sides;
            const float before = rig.x();
            const size_t hits = rig.logged("Hit");
            rig.frame();
            if (side) checkedAt.push_back(before);
            if (rig.logged("Hit") > hits) {
                shook = rig.shaking();
                EXPECT_TRUE(Access::checkSideCollision(*rig.runner)) << "the lockout is on";
                break;
            }
        }
        ASSERT_FALSE(checkedAt.empty()) << "the wall was reached";
        ASSERT_NEAR(checkedAt[0], c.firstAt, 0.005f)
            << "the wall stops the runner where the case needs it";
        if (!c.bounces) {
            for (float at : checkedAt) {
                ASSERT_GE(at, 1.75f) << "every later contact is still beyond the bounce limit";
                ASSERT_LT(at, 1.8f);
            }
        }
        EXPECT_EQ(rig.logged("Hit"), c.bounces ? 1u : 0u) << "wall at " << c.wallFace;
        EXPECT_EQ(shook, c.bounces) << "the bounce shakes the camera";
        EXPECT_EQ(rig.lane(), c.bounces ? Pos::Middle : Pos::Right);
        EXPECT_EQ(rig.state->life, life) << "a side contact costs no life";
        if (!c.bounces) {
            EXPECT_FALSE(rig.shaking());
        }
    }
}

TEST(Lanes, TheLockoutLastsOneSecondAndCarriesOverTheTimeLeftBySettling) {
    RunRig rig;
    const float dt = static_cast<float>(kDt);
    wall(rig, 2.21f, true);
    Object& inner = wall(rig, -50, false);
    rig.startRunning();

    int frame = 0, lastHits = 0;
    std::vector<int> bounces;
    auto run = [&](int n, const std::function<bool()>& until) {
        for (int i = 0; i < n && !until(); ++i) {
            rig.frame();
            ++frame;
            const int hits = static_cast<int>(rig.logged("Hit"));
            if (hits != lastHits) bounces.push_back(frame);
            lastHits = hits;
        }
    };

    // A bounce off the right wall, then the slide back settles on the middle lane.
    rig.tap(Key::Right);
    run(60, [&] { return bounces.size() == 1; });
    ASSERT_EQ(bounces.size(), 1u);
    run(60, [&] { return !Access::checkSideCollision(*rig.runner); });
    // The frames the lockout was on: from the bounce to the settle.
    const int lockedFrames = frame - bounces[0];
    ASSERT_GT(lockedFrames, 5);
    float carried = 0;
    for (int i = 0; i < lockedFrames; ++i) carried += dt;
    EXPECT_FLOAT_EQ(Access::countDeleyInput(*rig.runner), carried) << "settling leaves the count";

    // A second bounce; a wall moved in keeps the runner from settling, so only
    // the lockout time ends it, from the count carried over.
    rig.tap(Key::Right);
    frame += 2;
    run(60, [&] { return bounces.size() == 2; });
    ASSERT_EQ(bounces.size(), 2u);
    inner.setPosition({rig.x() - 1.5f, 1, 480});  // its face one unit left of the runner
    run(120, [&] { return bounces.size() == 3; });
    ASSERT_EQ(bounces.size(), 3u) << "the lockout ended and the side contact bounced again";
    int expected = 0;
    for (float count = carried; count < 1; count += dt) ++expected;
    EXPECT_EQ(bounces[2] - bounces[1], expected);

    // From a count of 0 the lockout lasts one second of frame time.
    run(120, [&] { return bounces.size() == 4; });
    ASSERT_EQ(bounces.size(), 4u);
    int full = 0;
    for (float count = 0; count < 1; count += dt) ++full;
    EXPECT_EQ(bounces[3] - bounces[2], full);
}
