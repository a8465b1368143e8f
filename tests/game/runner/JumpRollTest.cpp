// Jumps, the second jump, rolls and the quick descent, read from the runner's
// vertical velocity, its sounds and its animation triggers.
#include <gtest/gtest.h>

#include "tests/game/runner/RunnerRig.h"

using namespace runrig;

namespace {

// The expected velocities are worked out from these two, so they must agree with the gravity and
// jump force the rig gives the runner.
constexpr float kGravity = 20, kJump = 8;
const float kDtf = static_cast<float>(kDt);

// Reads the runner's own movement vector, so the impulse can be checked in the very frame it is
// applied instead of being inferred from positions.
float vy(RunRig& rig) {
    return Access::moveDir(*rig.runner).y;
}

// Jumps from the ground and leaves the runner one frame into the air.
void jumpFromTheGround(RunRig& rig) {
    rig.land();
    rig.tap(Key::Up);
    // A failed ASSERT returns from this helper only, and the calling test carries on.
    ASSERT_FALSE(rig.grounded());
}

}  // namespace

TEST(Jumps, UpOnTheGroundAlwaysJumps) {
    RunRig rig;
    rig.startRunning();
    for (int jump = 1; jump <= 3; ++jump) {
        rig.land();
        rig.clearTriggers();
        const float y = rig.runnerObj->position().y;
        rig.press(Key::Up);
        // The count runs over the whole test and is not cleared by clearTriggers, so it must equal
        // the number of jumps so far.
        EXPECT_EQ(rig.played("Jump"), static_cast<size_t>(jump));
        EXPECT_TRUE(rig.trigger("onJump"));
        EXPECT_FALSE(rig.trigger("onRoll"));
        // The impulse less one frame of gravity.
        EXPECT_FLOAT_EQ(vy(rig), kJump - kGravity * kDtf);
        EXPECT_GT(rig.runnerObj->position().y, y);
        // Releases the key so that the next round's press is a new one.
        rig.frame([](engine::Input& in) { in.keyUp(Key::Up); });
    }
}

// What counts is the flag at the moment of the ground jump. Losing the power-up in the air keeps
// the second jump, and gaining it in the air does not grant one.
TEST(Jumps, TheSecondJumpIsArmedOnlyByAGroundJumpWithTheDoubleJump) {
    struct Case {
        const char* what;
        bool atGroundJump;  // isDoubleJump when the ground jump starts
        bool setInTheAir;   // isDoubleJump after the ground jump
        bool secondJump;
    } cases[] = {
        {"no power-up", false, false, false},
        {"power-up at the jump", true, true, true},
        {"power-up ended in the air", true, false, true},
        {"power-up taken in the air", false, true, false},
    };
    for (const Case& c : cases) {
        RunRig rig;
        rig.startRunning();
        rig.runner->isDoubleJump = c.atGroundJump;
        jumpFromTheGround(rig);
        rig.runner->isDoubleJump = c.setInTheAir;
        rig.clearTriggers();
        float expected = vy(rig);
        // The second jump adds 1.15 * 8 = 9.2 to the current vertical speed instead of replacing
        // it, and the frame's gravity then comes off as usual.
        if (c.secondJump) expected += 1.15f * kJump;
        expected -= kGravity * kDtf;
        rig.press(Key::Up);
        EXPECT_FLOAT_EQ(vy(rig), expected) << c.what;
        EXPECT_EQ(rig.trigger("onRoll"), c.secondJump)
            << c.what << ": the second jump fires the roll trigger";
        EXPECT_FALSE(rig.trigger("onJump")) << c.what;
        EXPECT_EQ(rig.played("Jump"), 1u) << c.what << ": the second jump plays nothing";
        // Used at most once per airborne phase.
        rig.frame([](engine::Input& in) { in.keyUp(Key::Up); });
        // Still in the air, or the next press would count as a ground jump and the check for a
        // third jump would mean nothing.
        ASSERT_FALSE(rig.grounded());
        rig.clearTriggers();
        // With no jump left, the press changes nothing and only gravity acts on the speed.
        const float third = vy(rig) - kGravity * kDtf;
        rig.press(Key::Up);
        EXPECT_FLOAT_EQ(vy(rig), third) << c.what;
        EXPECT_FALSE(rig.trigger("onRoll")) << c.what;
    }
}

// A second jump armed but not used must not carry over to the next jump. The second row shows that
// landing drops only the old one and does not stop a new one from being armed.
TEST(Jumps, AnUnusedSecondJumpIsDroppedOnLanding) {
    struct Case {
        const char* what;
        bool powerUpAtTheNextJump;  // isDoubleJump when the next ground jump starts
        bool secondJump;
    } cases[] = {
        {"power-up ended before the next jump", false, false},
        {"power-up still on: the next jump arms its own", true, true},
    };
    for (const Case& c : cases) {
        RunRig rig;
        rig.startRunning();
        rig.runner->isDoubleJump = true;
        jumpFromTheGround(rig);
        ASSERT_TRUE(Access::jumpSecond(*rig.runner)) << c.what;
        rig.land();
        // Touching the ground is not enough by itself: the flag is checked after a movement frame
        // has run with the runner grounded.
        rig.frame();  // the first movement frame on the ground
        EXPECT_FALSE(Access::jumpSecond(*rig.runner)) << c.what << ": dropped on landing";
        rig.runner->isDoubleJump = c.powerUpAtTheNextJump;
        jumpFromTheGround(rig);
        rig.clearTriggers();
        float expected = vy(rig);
        if (c.secondJump) expected += 1.15f * kJump;
        expected -= kGravity * kDtf;
        rig.press(Key::Up);
        EXPECT_FLOAT_EQ(vy(rig), expected) << c.what;
        EXPECT_EQ(rig.trigger("onRoll"), c.secondJump) << c.what;
    }
}

// Goes through the power-up call instead of setting isDoubleJump by hand, which ties the timed
// power-up to the flag the other tests rely on.
TEST(Jumps, TheDoubleJumpPowerUpArmsTheSecondJump) {
    RunRig rig;
    rig.startRunning();
    rig.runner->JumpDouble(5);
    jumpFromTheGround(rig);
    const float expected = vy(rig) + 1.15f * kJump - kGravity * kDtf;
    rig.press(Key::Up);
    EXPECT_FLOAT_EQ(vy(rig), expected);
}

TEST(Rolls, DownRollsOnTheGroundAndDivesInTheAir) {
    struct Case {
        bool airborne;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        RunRig rig;
        rig.startRunning();
        if (c.airborne)
            jumpFromTheGround(rig);
        else
            rig.land();
        rig.clearTriggers();
        // In the air, the dive takes 3 * 8 = 24 off the current speed, enough to turn a rising
        // runner downward at once. On the ground there is no dive, and the speed is just one frame
        // of gravity below zero.
        float expected = c.airborne ? vy(rig) - 3 * kJump : 0;
        expected -= kGravity * kDtf;
        rig.press(Key::Down);
        EXPECT_TRUE(rig.runner->isRoll);
        EXPECT_EQ(rig.played("Roll"), 1u);
        EXPECT_TRUE(rig.trigger("onRoll"));
        EXPECT_FLOAT_EQ(vy(rig), expected) << (c.airborne ? "in the air" : "on the ground");
    }
}

TEST(Rolls, TheRollAnimationsEndRollEventEndsTheRoll) {
    RigOptions o;
    // Uses a controller whose roll clip carries the end event, since the roll flag is cleared here
    // by that event and not by a timer in the test.
    o.controller = "anim/Roll.controller.json";
    RunRig rig(o);
    rig.startRunning();
    rig.land();
    rig.press(Key::Down);
    ASSERT_TRUE(rig.runner->isRoll);
    const double began = rig.w().time().time;
    while (rig.runner->isRoll && rig.w().time().time < began + 2) rig.frame();
    EXPECT_FALSE(rig.runner->isRoll);
    // The roll clip raises "EndRoll" at its end, 0.5 s after the roll began.
    EXPECT_NEAR(rig.w().time().time - began, 0.5, kDt + 1e-6);
}

// The match is exact and case-sensitive: "endroll" leaves the roll running, and only "EndRoll"
// ends it.
TEST(Rolls, AnimEventIgnoresAnyOtherText) {
    RunRig rig;
    rig.runner->isRoll = true;
    rig.runner->AnimEvent("EndJump");
    rig.runner->AnimEvent("endroll");
    EXPECT_TRUE(rig.runner->isRoll);
    rig.runner->AnimEvent("EndRoll");
    EXPECT_FALSE(rig.runner->isRoll);
}
