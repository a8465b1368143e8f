// The runner's animation-parameter wrapper: one parameter write per
// operation, and the run-speed ratio the movement step feeds it.
#include <gtest/gtest.h>

#include "game/runner/MyAnimationScripControlle.h"
#include "tests/game/runner/RunnerRig.h"

using game::MyAnimationScripControlle;
using namespace runrig;

// Each operation goes through a member function pointer on a wrapper around the rig's animator.
// The rig's default controller has no transitions to consume a trigger, so a fired one stays set
// and can be read back without stepping a frame.
TEST(MyAnimationScripControlle, EachOperationFiresItsOwnTrigger) {
    using Op = void (MyAnimationScripControlle::*)();
    struct Case {
        const char* what;
        Op op;
        const char* trigger;
    } cases[] = {
        {"TurnLeft", &MyAnimationScripControlle::TurnLeft, "onTurnLeft"},
        {"TurnRight", &MyAnimationScripControlle::TurnRight, "onTurnRight"},
        {"Jump", &MyAnimationScripControlle::Jump, "onJump"},
        {"Roll", &MyAnimationScripControlle::Roll, "onRoll"},
        {"JumpSecond", &MyAnimationScripControlle::JumpSecond, "onRoll"},  // no trigger of its own
    };
    RunRig rig;
    MyAnimationScripControlle anim(rig.animator);
    for (const Case& c : cases) {
        // Triggers stay set between cases, so without this the one fired by the previous operation
        // would fail the next case.
        rig.clearTriggers();
        (anim.*c.op)();
        // Checks all four triggers, not just the expected one: for Jump, onJump must be set and
        // the other three clear. The std::string makes the comparison go by text rather than by
        // pointer.
        for (const char* t : {"onRoll", "onJump", "onTurnRight", "onTurnLeft"})
            EXPECT_EQ(rig.trigger(t), std::string(t) == c.trigger) << c.what << " and " << t;
    }
    EXPECT_EQ(rig.log.captured().size(), 0u) << "every parameter exists with its kind";
}

TEST(MyAnimationScripControlle, PropertiesWriteAndReadTheirBools) {
    RunRig rig;
    MyAnimationScripControlle anim(rig.animator);
    anim.isGrounded(true);
    EXPECT_TRUE(rig.animator->getBool("isGrounded"));
    EXPECT_TRUE(anim.isGrounded());
    EXPECT_FALSE(anim.isDead());
    anim.isDead(true);
    EXPECT_TRUE(rig.animator->getBool("isDead"));
    anim.isDead(false);
    EXPECT_FALSE(rig.animator->getBool("isDead"));
    anim.SetRunSpeedMultiplier(2.5f);
    EXPECT_EQ(rig.animator->getFloat("runSpeed"), 2.5f);
}

TEST(MyAnimationScripControlle, ParameterIdsAreTheNameHashes) {
    using K = MyAnimationScripControlle::k;
    EXPECT_EQ(K::isDead, engine::Animator::stringToHash("isDead"));
    EXPECT_EQ(K::isGrounded, engine::Animator::stringToHash("isGrounded"));
    EXPECT_EQ(K::onRoll, engine::Animator::stringToHash("onRoll"));
    EXPECT_EQ(K::onJump, engine::Animator::stringToHash("onJump"));
    EXPECT_EQ(K::onTurnRight, engine::Animator::stringToHash("onTurnRight"));
    EXPECT_EQ(K::onTurnLeft, engine::Animator::stringToHash("onTurnLeft"));
    EXPECT_EQ(K::runSpeed, engine::Animator::stringToHash("runSpeed"));
}

// A null animator is a valid state for the wrapper. Writes are dropped rather than remembered, so
// isDead still reads false after isDead(true).
TEST(MyAnimationScripControlle, WithoutAnAnimatorEveryCallDoesNothing) {
    MyAnimationScripControlle anim(nullptr);
    anim.Jump();
    anim.isDead(true);
    anim.SetRunSpeedMultiplier(3);
    EXPECT_FALSE(anim.isDead());
    EXPECT_EQ(anim.animator(), nullptr);
}

// The base is the runner's initialRunSpeed of 5, so a state speed of 7.5 gives 7.5 / 5 = 1.5.
// speedMove takes the undivided speed.
TEST(MyAnimationScripControlle, RunSpeedIsTheRatioToTheSpeedAtTheRunnersStart) {
    struct Case {
        float speed;
        float ratio;
    } cases[] = {{5, 1}, {10, 2}, {7.5f, 1.5f}, {2.5f, 0.5f}};
    for (const Case& c : cases) {
        RunRig rig;
        ASSERT_EQ(Access::initialRunSpeed(*rig.runner), 5);
        rig.startRunning();
        // Set only once the per-frame routine runs, so the base stays 5 and the next movement
        // frame picks up the new speed.
        rig.state->speed = c.speed;
        rig.frame();
        EXPECT_EQ(rig.animator->getFloat("runSpeed"), c.ratio) << "speed " << c.speed;
        EXPECT_EQ(rig.runner->speedMove, c.speed);
    }
}
