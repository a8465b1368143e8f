// The runner's two recognizers, driven through real movement frames: the
// swipe recognizer classifies a stroke by its pixels and angle, the key
// recognizer gives one command per arrow press.
#include <cmath>

#include <gtest/gtest.h>

#include "game/runner/CalculateScrip.h"
#include "tests/game/runner/RunnerRig.h"

using namespace runrig;

namespace {

const char* name(Dir d) {
    static const char* const names[] = {"Null", "Left", "Right", "Up", "Down"};
    return names[static_cast<int>(d)];
}

RigOptions swipeOnly() {
    RigOptions o;
    o.keyInput = false;
    o.touchInput = true;
    return o;
}

const Vec2 kFrom(270, 400);

void touch(RunRig& rig, Vec2 at) {
    rig.frame([at](engine::Input& in) { in.pointerDown(at); });
}
void drag(RunRig& rig, Vec2 to) {
    rig.frame([to](engine::Input& in) { in.pointerMove(to); });
}
void lift(RunRig& rig) {
    rig.frame([](engine::Input& in) { in.pointerUp(); });
}

}  // namespace

TEST(SwipeRecognizer, ClassifiesAStrokeByLengthAndAngle) {
    struct Case {
        Vec2 stroke;
        Dir expected;
    } cases[] = {
        {{30, 10}, Dir::Right},  {{30, 30}, Dir::Up},    // exactly 45 degrees counts as up
        {{-30, -30}, Dir::Down}, {{-21, 21}, Dir::Up},   // -45 on the left side is up
        {{20, 0}, Dir::Null},    {{21, 0}, Dir::Right},  // more than 20 pixels, strictly
        {{-30, 10}, Dir::Left},  {{30, -30}, Dir::Down},  {{-1, 30}, Dir::Up},
        {{-1, 60}, Dir::Null},  // steeper than 89 degrees, leaning left
        {{1, 60}, Dir::Up},     // leaning right is taken up to 90
        {{1, -100}, Dir::Null},  {{-1, -100}, Dir::Null}, {{1, -30}, Dir::Down},
        {{0, 100}, Dir::Null},   {{5, 20}, Dir::Null},  // no sideways travel; too short
    };
    for (const Case& c : cases) {
        RunRig rig(swipeOnly());
        rig.startRunning();
        touch(rig, kFrom);
        ASSERT_EQ(rig.command(), Dir::Null) << "no stroke yet";
        drag(rig, kFrom + c.stroke);
        EXPECT_EQ(rig.command(), c.expected)
            << "stroke (" << c.stroke.x << ", " << c.stroke.y << ") gave " << name(rig.command());
    }
}

TEST(SwipeRecognizer, OneCommandPerTouchUntilLiftedAndTouchedAgain) {
    RunRig rig(swipeOnly());
    rig.startRunning();
    touch(rig, kFrom);
    drag(rig, kFrom + Vec2(30, 0));
    ASSERT_EQ(rig.command(), Dir::Right);
    // A second stroke within the same touch: it would read Up, but the touch is spent.
    drag(rig, kFrom + Vec2(30, 120));
    EXPECT_EQ(rig.command(), Dir::Right) << "held: the command stays, no new one";
    drag(rig, kFrom + Vec2(-60, 0));
    EXPECT_EQ(rig.command(), Dir::Right);
    lift(rig);
    EXPECT_EQ(rig.command(), Dir::Null) << "lifting clears the command";
    touch(rig, kFrom);
    drag(rig, kFrom + Vec2(1, 30));
    EXPECT_EQ(rig.command(), Dir::Up) << "a new touch re-arms";
}

TEST(SwipeRecognizer, AloneTheHeldCommandActsEveryFrameUntilRelease) {
    RunRig rig(swipeOnly());
    rig.startRunning();
    Access::positionStand(*rig.runner) = Pos::Right;
    rig.runnerObj->setPosition({1.8f, 1, rig.runnerObj->position().z});
    rig.frame();
    touch(rig, kFrom);
    drag(rig, kFrom + Vec2(-40, 0));
    EXPECT_EQ(rig.lane(), Pos::Middle);
    rig.frame();
    EXPECT_EQ(rig.command(), Dir::Left);
    EXPECT_EQ(rig.lane(), Pos::Left) << "the held Left carries on to the next lane";
    EXPECT_EQ(rig.played("Step"), 2u);
    lift(rig);
    rig.frames(3);
    EXPECT_EQ(rig.command(), Dir::Null);
    EXPECT_EQ(rig.played("Step"), 2u);
}

TEST(SwipeRecognizer, WithTheKeyRecognizerTheCommandLastsOneFrame) {
    RigOptions o = swipeOnly();
    o.keyInput = true;
    RunRig rig(o);
    rig.startRunning();
    touch(rig, kFrom);
    drag(rig, kFrom + Vec2(1, -30));  // Down
    EXPECT_EQ(rig.command(), Dir::Down);
    rig.frame();
    EXPECT_EQ(rig.command(), Dir::Null) << "the disarmed key recognizer clears it";
    EXPECT_EQ(rig.played("Roll"), 1u);
}

TEST(SwipeRecognizer, TheLockoutHoldsEvaluationButKeepsTheTouchArmed) {
    RunRig rig(swipeOnly());
    rig.startRunning();
    touch(rig, kFrom);
    // The runner stands on the middle lane, so this movement frame's settle
    // ends the lockout after the recognizer has seen it.
    Access::checkSideCollision(*rig.runner) = true;
    drag(rig, kFrom + Vec2(40, 0));
    EXPECT_EQ(rig.command(), Dir::Null) << "not evaluated during the lockout";
    EXPECT_TRUE(Access::activeInput(*rig.runner));
    ASSERT_FALSE(Access::checkSideCollision(*rig.runner));
    rig.frame();
    EXPECT_EQ(rig.command(), Dir::Right) << "the same touch gives its command afterwards";
}

TEST(KeyRecognizer, APressGivesOneCommandHoweverLongHeld) {
    RunRig rig;
    rig.startRunning();
    rig.press(Key::Up);
    EXPECT_EQ(rig.command(), Dir::Up);
    for (int i = 0; i < 10; ++i) {
        rig.frame();
        EXPECT_EQ(rig.command(), Dir::Null) << "frame " << i << " with the key still held";
    }
    EXPECT_EQ(rig.played("Jump"), 1u);
}

TEST(KeyRecognizer, AnyKeyDownArmsIt) {
    RunRig rig;
    rig.startRunning();
    rig.press(Key::Right);
    ASSERT_EQ(rig.command(), Dir::Right);
    rig.frame();
    ASSERT_EQ(rig.command(), Dir::Null);
    // The arrow is still held; another key going down gives its command again.
    rig.press(Key::Space);
    EXPECT_EQ(rig.command(), Dir::Right);
    rig.frame();
    EXPECT_EQ(rig.command(), Dir::Null);
    // A key-down with no arrow held leaves it armed for the next arrow.
    rig.frame([](engine::Input& in) { in.keyUp(Key::Right); });
    rig.frame([](engine::Input& in) { in.keyUp(Key::Space); });
    rig.press(Key::A);
    EXPECT_EQ(rig.command(), Dir::Null);
    EXPECT_TRUE(Access::activeInput(*rig.runner)) << "still armed";
}

TEST(KeyRecognizer, TheFirstHeldArrowWins) {
    struct Case {
        std::vector<Key> held;
        Dir expected;
    } cases[] = {{{Key::Down, Key::Up}, Dir::Up},
                 {{Key::Right, Key::Left}, Dir::Left},
                 {{Key::Down, Key::Right}, Dir::Right},
                 {{Key::Down}, Dir::Down}};
    for (const Case& c : cases) {
        RunRig rig;
        rig.startRunning();
        rig.frame([&](engine::Input& in) {
            for (Key k : c.held) in.keyDown(k);
        });
        EXPECT_EQ(rig.command(), c.expected) << name(c.expected);
    }
}

TEST(KeyRecognizer, TheLockoutGivesNullAndKeepsItArmed) {
    RunRig rig;
    rig.startRunning();
    Access::checkSideCollision(*rig.runner) = true;
    rig.press(Key::Left);
    EXPECT_EQ(rig.command(), Dir::Null);
    EXPECT_TRUE(Access::activeInput(*rig.runner));
    EXPECT_EQ(rig.played("Step"), 0u);
    // The settle on the middle lane ended the lockout; the held key now counts.
    ASSERT_FALSE(Access::checkSideCollision(*rig.runner));
    rig.frame();
    EXPECT_EQ(rig.command(), Dir::Left);
}

TEST(KeyRecognizer, NothingIsReadOutsideAMovementFrame) {
    RunRig rig;
    rig.startRunning();
    rig.state->pause = true;
    rig.press(Key::Left);
    EXPECT_EQ(rig.command(), Dir::Null);
    rig.state->pause = false;
    rig.frame();
    EXPECT_EQ(rig.command(), Dir::Null) << "the press of a paused frame is not seen";
    EXPECT_EQ(rig.lane(), Pos::Middle);
}

TEST(CalculateScrip, GetAngleIsTheSlopeInDegrees) {
    using game::CalculateScrip;
    EXPECT_FLOAT_EQ(CalculateScrip::GetAngle({0, 0, 0}, {30, 30, 7}), 45);
    EXPECT_FLOAT_EQ(CalculateScrip::GetAngle({1, 1, 0}, {-20, 22, 0}), -45);
    EXPECT_FLOAT_EQ(CalculateScrip::GetAngle({0, 0, 0}, {0, 5, 0}), 90);
    EXPECT_FLOAT_EQ(CalculateScrip::GetAngle({0, 0, 0}, {0, -5, 0}), -90);
    EXPECT_TRUE(std::isnan(CalculateScrip::GetAngle({2, 2, 0}, {2, 2, 0})));
    EXPECT_FLOAT_EQ(CalculateScrip::RadToDegree(3.1415927f), 180);
}
