// The end of the runner's life: the death slide, the dead animation flag and
// the game over started on the driver two seconds later, whether or not the
// run is paused.
#include <gtest/gtest.h>

#include "tests/game/runner/RunnerRig.h"

using namespace runrig;

TEST(Death, TheRunnerSlidesBackAndTheGameOverFollowsTwoSecondsLater) {
    struct Case {
        const char* what;
        bool paused;
        bool airborne;
    } cases[] = {{"running", false, false},
                 {"paused: death is checked first", true, false},
                 {"in the air", false, true}};
    for (const Case& c : cases) {
        RunRig rig;
        game::GameControllerScrip& driver = rig.addDriver();
        rig.startRunning();
        rig.land();
        if (c.airborne) {
            rig.tap(Key::Up);
            rig.frames(5);
            ASSERT_FALSE(rig.grounded());
        }
        driver.countAddSpeed = 4;
        const Vec3 at = rig.runnerObj->position();
        rig.state->pause = c.paused;
        rig.state->life = 0;
        rig.frame();
        const double died = rig.w().time().time;
        EXPECT_TRUE(rig.animator->getBool("isDead")) << c.what;

        // The slide: half a unit back along z, nothing else moves, no gravity.
        float lastZ = at.z;
        while (rig.state->isPlaying && rig.w().time().time < died + 3) {
            rig.frame();
            const Vec3 p = rig.runnerObj->position();
            EXPECT_LE(p.z, lastZ) << c.what;
            EXPECT_FLOAT_EQ(p.x, at.x) << c.what;
            EXPECT_FLOAT_EQ(p.y, at.y) << c.what;
            lastZ = p.z;
        }
        EXPECT_LT(at.z - lastZ, 0.5f) << c.what;
        EXPECT_GT(at.z - lastZ, 0.45f) << c.what;

        // The game over: 2 s after the death frame, in the first frame they have passed.
        ASSERT_FALSE(rig.state->isPlaying) << c.what;
        const double over = rig.w().time().time - died;
        EXPECT_GE(over, 2 - 1e-6) << c.what;
        EXPECT_LT(over, 2 + kDt) << c.what;
        EXPECT_EQ(driver.countAddSpeed, 0) << c.what;

        // Dead, the runner takes no command.
        rig.state->pause = false;
        rig.tap(Key::Left);
        EXPECT_EQ(rig.lane(), Pos::Middle) << c.what;
        EXPECT_FLOAT_EQ(rig.runnerObj->position().z, lastZ) << c.what;
    }
}
