// The four timed power-ups on the runner: start and restart, their
// countdowns (also while paused), their end actions, and the run reset that
// stops them without those actions.
#include <functional>

#include <gtest/gtest.h>

#include "tests/game/runner/RunnerRig.h"

using namespace runrig;

namespace {

// Lets one test body run over all the power-ups. The timer is a member pointer, read as
// rig.runner->*k.timer, while effect looks at what the power-up changes, so a countdown and its
// result are checked separately.
struct Kind {
    const char* name;
    std::function<void(ControlleScrip&, float)> start;
    float ControlleScrip::*timer;
    std::function<bool(RunRig&)> effect;  // the power-up's effect is on
};

// The sprint counts as on from speed 10: its pickups set 10 + t, while the speeds the looping
// tests expect after it ends or is reset lie below that.
const Kind kKinds[] = {
    // Each sprint pickup brings its own speed: 12 for 2 s, 13 for 3 s.
    {"sprint", [](ControlleScrip& r, float t) { r.Sprint(10 + t, t); }, &ControlleScrip::timeSprint,
     [](RunRig& rig) { return rig.state->speed >= 10; }},
    {"magnet", [](ControlleScrip& r, float t) { r.Magnet(t); }, &ControlleScrip::timeMagnet,
     [](RunRig& rig) { return rig.magnetZone->activeSelf(); }},
    {"double jump", [](ControlleScrip& r, float t) { r.JumpDouble(t); }, &ControlleScrip::timeJump,
     [](RunRig& rig) { return rig.runner->isDoubleJump; }},
    {"multiplier", [](ControlleScrip& r, float t) { r.Multiply(t); }, &ControlleScrip::timeMultiply,
     [](RunRig& rig) { return rig.runner->isMultiply; }},
};

// Steps whole frames until the world clock has advanced by the given seconds. The 1e-9 margin
// keeps rounding in the summed frame times from adding an extra frame.
void runFor(RunRig& rig, double seconds) {
    const double until = rig.w().time().time + seconds;
    while (rig.w().time().time < until - 1e-9) rig.frame();
}

}  // namespace

// The second pickup comes 1 s into a 2 s one and lasts 3 s. The check 1.5 s later is 2.5 s after
// the first start, so an old countdown still running would have ended the effect by then.
TEST(PowerUps, ARestartReplacesTheCountdown) {
    for (const Kind& k : kKinds) {
        RunRig rig;
        rig.addDriver();
        ASSERT_FALSE(k.effect(rig)) << k.name;
        k.start(*rig.runner, 2);
        EXPECT_TRUE(k.effect(rig)) << k.name;
        // The countdown takes its first step at once.
        EXPECT_FLOAT_EQ(rig.runner->*k.timer, 2 - static_cast<float>(kDt)) << k.name;
        runFor(rig, 1);
        k.start(*rig.runner, 3);
        EXPECT_FLOAT_EQ(rig.runner->*k.timer, 3 - static_cast<float>(kDt))
            << k.name << ": the full duration again";
        if (k.timer == &ControlleScrip::timeSprint) {
            EXPECT_EQ(rig.state->speed, 13) << "the new pickup's speed";
        }
        // Past the first pickup's end: still on, counted down by one countdown only.
        runFor(rig, 1.5);
        EXPECT_TRUE(k.effect(rig)) << k.name;
        // About 3 - 1.5 = 1.5 s must be left; two countdowns working on the same timer would have
        // brought it near 0. The tolerance covers the step taken at the start.
        EXPECT_NEAR(rig.runner->*k.timer, 1.5f, 2 * kDt) << k.name;
        runFor(rig, 1.6);
        EXPECT_FALSE(k.effect(rig)) << k.name;
        EXPECT_LE(rig.runner->*k.timer, 0) << k.name;
    }
}

// The restored speed is 5 + 0.5 x (steps + 1), so 40 steps give 5 + 20.5 = 25.5.
TEST(PowerUps, TheSprintEndsOnceAndRestoresTheSpeedFromTheStepCount) {
    struct Case {
        int steps;
        float speed;
    } cases[] = {{0, 5.5f}, {1, 6}, {40, 25.5f}};
    for (const Case& c : cases) {
        RunRig rig;
        game::GameControllerScrip& driver = rig.addDriver();
        rig.frame();
        driver.countAddSpeed = c.steps;
        rig.runner->Sprint(12, 0.5f);
        runFor(rig, 1);
        // One addition more than the steps counted, and no cap.
        EXPECT_FLOAT_EQ(rig.state->speed, c.speed) << c.steps << " steps";
        // A marker that no case's end action would produce, so a repeated end would overwrite it
        // and show.
        rig.state->speed = 9;
        runFor(rig, 1);
        EXPECT_EQ(rig.state->speed, 9) << "the end action ran once";
    }
}

TEST(PowerUps, CountdownsRunWhilePausedAndAfterDeath) {
    struct Case {
        const char* what;
        bool pause;
        float life;
    } cases[] = {{"paused", true, 1}, {"dead", false, 0}};
    for (const Case& c : cases) {
        for (const Kind& k : kKinds) {
            RunRig rig;
            rig.addDriver();
            rig.startRunning();
            // Both conditions are in place before the start, so the power-up must also begin, not
            // just run out, while paused or dead.
            rig.state->pause = c.pause;
            rig.state->life = c.life;
            k.start(*rig.runner, 0.5f);
            runFor(rig, 0.6);
            EXPECT_LE(rig.runner->*k.timer, 0) << c.what << ", " << k.name;
            EXPECT_FALSE(k.effect(rig)) << c.what << ", " << k.name << ": ended";
        }
    }
}

// The two checks fall at about 0.2 s and 0.3 s, on either side of the 0.25 s duration.
TEST(PowerUps, TheMagnetZoneIsActiveOnlyWhileTheMagnetRuns) {
    RunRig rig;
    rig.startRunning();
    EXPECT_FALSE(rig.magnetZone->activeSelf()) << "made inactive at start";
    rig.runner->Magnet(0.25f);
    EXPECT_TRUE(rig.magnetZone->activeSelf());
    runFor(rig, 0.2);
    EXPECT_TRUE(rig.magnetZone->activeSelf());
    runFor(rig, 0.1);
    EXPECT_FALSE(rig.magnetZone->activeSelf());
}

// The reset comes halfway through 1 s countdowns, and the later 1.5 s run goes well past where
// they would have ended.
TEST(PowerUps, ARunResetStopsTheCountdownsWithoutTheirEndActions) {
    RunRig rig;
    game::GameControllerScrip& driver = rig.addDriver();
    rig.startRunning();
    driver.countAddSpeed = 2;
    for (const Kind& k : kKinds) k.start(*rig.runner, 1);
    runFor(rig, 0.5);
    rig.state->Reset();
    for (const Kind& k : kKinds) {
        // Exactly 0, unlike a countdown that runs out, which may finish below it. No frame is
        // stepped after Reset, so the timers and effects must be cleared within that call.
        EXPECT_EQ(rig.runner->*k.timer, 0) << k.name;
        EXPECT_FALSE(k.effect(rig)) << k.name;
    }
    EXPECT_EQ(rig.state->speed, rig.state->starterSpeed);
    runFor(rig, 1.5);
    // The sprint's end would have set 5 + 0.5 x 3.
    EXPECT_EQ(rig.state->speed, rig.state->starterSpeed) << "no end action ran afterwards";
    for (const Kind& k : kKinds) EXPECT_EQ(rig.runner->*k.timer, 0) << k.name << ": not counted on";
}
