// The run reset, GameAttribute::Reset: run-start values, then the last item,
// the track, the camera and the runner reset, and the four power-up timers
// cleared; the run driver's counters are left alone.
#include <gtest/gtest.h>

#include "tests/game/runner/RunnerRig.h"

using namespace runrig;
using game::Item;

namespace {
const float kDtf = static_cast<float>(kDt);
}

// With no ground and zero gravity, nothing changes the runner's height, so the y read before the
// reset can be compared exactly afterwards. The earlier move to the right lane gives the reset a
// sideways offset to undo.
TEST(RunReset, PutsTheRunnerBehindTheLineAndRunsItsFirstMovementFrameAtOnce) {
    RigOptions o;
    o.ground = false;
    o.gravity = 0;
    RunRig rig(o);
    rig.startRunning();
    rig.tap(Key::Right);
    rig.frames(30);
    ASSERT_EQ(rig.lane(), Pos::Right);
    const float height = rig.runnerObj->position().y;
    // Differs from the start speed of 5, so the z check below also proves the order: speed is
    // restored before the movement step. A step still taken at 7 would end at -5 + 7 * kDtf.
    rig.state->speed = 7;
    rig.state->Reset();
    // Within the reset: placed at (0, y, -5), then one movement step at the start speed.
    EXPECT_EQ(rig.lane(), Pos::Middle);
    EXPECT_FLOAT_EQ(rig.x(), 0);
    EXPECT_FLOAT_EQ(rig.runnerObj->position().y, height) << "its previous height";
    EXPECT_FLOAT_EQ(rig.runnerObj->position().z, -5 + 5 * kDtf) << "the movement frame ran";
    rig.frame();
    // One more frame adds exactly one more step. A movement routine left over from before the
    // reset would add its own step and overshoot this value.
    EXPECT_FLOAT_EQ(rig.runnerObj->position().z, -5 + 2 * 5 * kDtf) << "and the routine goes on";
}

// Every value the reset must restore is first moved away from its start value, so a field the
// reset skipped would show up here. multiplyValue and countAddSpeed are set for the opposite
// reason: they must survive.
TEST(RunReset, FromThePauseScreenLeavesTheRunUnpausedWithNoPowerUp) {
    RunRig rig;
    game::GameControllerScrip& driver = rig.addDriver();
    rig.startRunning();
    rig.runner->Sprint(9, 5);
    rig.runner->Magnet(5);
    rig.runner->JumpDouble(5);
    rig.runner->Multiply(5);
    rig.runner->isRoll = true;
    rig.state->multiplyValue = 3;
    rig.state->distance = 120;
    rig.state->coin = 14;
    rig.state->life = 0.5f;
    rig.state->ageless = rig.state->deleyDetect = true;
    driver.countAddSpeed = 4;
    rig.state->pause = true;
    // The power-ups were started for 5 seconds or more, so these few frames cannot run them out;
    // zero timers afterwards come from the reset.
    rig.frames(3);
    rig.state->Reset();
    EXPECT_FALSE(rig.state->pause);
    EXPECT_TRUE(rig.state->isPlaying);
    EXPECT_FALSE(rig.state->ageless || rig.state->deleyDetect);
    EXPECT_EQ(rig.state->distance, 0);
    EXPECT_EQ(rig.state->coin, 0);
    EXPECT_EQ(rig.state->life, rig.state->starterLife);
    EXPECT_EQ(rig.state->speed, rig.state->starterSpeed);
    EXPECT_EQ(rig.state->multiplyValue, 3) << "kept across the reset";
    EXPECT_EQ(driver.countAddSpeed, 4) << "no game over came between";
    EXPECT_EQ(rig.runner->timeJump, 0);
    EXPECT_EQ(rig.runner->timeMagnet, 0);
    EXPECT_EQ(rig.runner->timeMultiply, 0);
    EXPECT_EQ(rig.runner->timeSprint, 0);
    EXPECT_FALSE(rig.runner->isRoll || rig.runner->isDoubleJump || rig.runner->isMultiply);
    EXPECT_FALSE(rig.magnetZone->activeSelf());
    // The reset's movement frame ran unpaused: the runner moves on.
    const float z = rig.runnerObj->position().z;
    rig.frame();
    EXPECT_GT(rig.runnerObj->position().z, z);
}

TEST(RunReset, AfterAGameOverTheRunPlaysAgain) {
    RunRig rig;
    game::GameControllerScrip& driver = rig.addDriver();
    rig.startRunning();
    driver.countAddSpeed = 4;
    rig.state->life = 0;
    // The bound stops a game over that never comes from hanging the test, and the assertion after
    // the loop tells the two exits apart.
    for (int i = 0; i < 200 && rig.state->isPlaying; ++i) rig.frame();
    ASSERT_FALSE(rig.state->isPlaying);
    ASSERT_TRUE(rig.animator->getBool("isDead"));
    rig.state->Reset();
    EXPECT_TRUE(rig.state->isPlaying);
    EXPECT_FALSE(rig.animator->getBool("isDead"));
    EXPECT_EQ(driver.countAddSpeed, 0) << "cleared by the game over, not by the reset";
    // The per-frame routine runs again from its first step: the runner takes commands.
    rig.land();
    rig.press(Key::Left);
    EXPECT_EQ(rig.lane(), Pos::Left);
    EXPECT_EQ(rig.played("Step"), 1u);
}

TEST(RunReset, ResetsTheLastItemAndTheCamera) {
    RunRig rig;
    Object& floor = rig.w().createObject("Floor");
    Item& first = rig.addItem(Item::TypeItem::Coin, {0, 1, 40});
    // This frame starts the first item before the second exists. Item::instance then ends on the
    // second, which the reset depends on.
    rig.frame();
    Item& last = rig.addItem(Item::TypeItem::Coin, {1.8f, 1, 44});
    // Parented so that the reset has a link to clear.
    last.object().setParent(&floor, true);
    rig.frame();
    ASSERT_EQ(Item::instance.get(), &last) << "the last to start";
    rig.camera->object().setPosition({4, 4, 4});
    rig.state->Reset();
    EXPECT_FALSE(last.itemActive);
    EXPECT_EQ(last.object().position(), Vec3(-100, -100, -100));
    EXPECT_EQ(last.object().parent(), nullptr);
    EXPECT_TRUE(first.itemActive) << "only Item.instance";
    EXPECT_EQ(rig.camera->object().position(), Vec3(0, 2.5f, -4));
}
