// Named buttons and movement axes over the keys, the controller and the
// on-screen controls.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// What a button reads after one frame.
struct Read {
    bool held, down, up;
};

Read fire(const Input& in) {
    return {in.getButton("Fire1"), in.getButtonDown("Fire1"), in.getButtonUp("Fire1")};
}

void expectRead(const Input& in, Read want, const std::string& what) {
    const Read got = fire(in);
    EXPECT_EQ(got.held, want.held) << what;
    EXPECT_EQ(got.down, want.down) << what;
    EXPECT_EQ(got.up, want.up) << what;
}

}  // namespace

// Takes each source through rest, press, hold and release. The down and up edges can be read as
// soon as the event comes in and last until the next beginFrame.
TEST(Fire1, EachSourcePressesHoldsAndReleasesIt) {
    struct Case {
        const char* what;
        void (*press)(Input&);
        void (*release)(Input&);
    };
    const Case cases[] = {
        {"left mouse button", [](Input& in) { in.keyDown(Key::MouseLeft); },
         [](Input& in) { in.keyUp(Key::MouseLeft); }},
        {"space", [](Input& in) { in.keyDown(Key::Space); },
         [](Input& in) { in.keyUp(Key::Space); }},
        {"south button", [](Input& in) { in.keyDown(Key::PadSouth); },
         [](Input& in) { in.keyUp(Key::PadSouth); }},
        {"right trigger", [](Input& in) { in.keyDown(Key::PadRightTrigger); },
         [](Input& in) { in.keyUp(Key::PadRightTrigger); }},
        {"touch fire button", [](Input& in) { in.setButton("Fire1", true); },
         [](Input& in) { in.setButton("Fire1", false); }},
    };
    for (const Case& c : cases) {
        Input in;
        // Needed by the touch case alone: setButton on a name that is not registered is ignored,
        // as the next test shows.
        in.registerButton("Fire1");
        in.beginFrame();
        expectRead(in, {false, false, false}, std::string(c.what) + " at rest");
        c.press(in);
        expectRead(in, {true, true, false}, std::string(c.what) + " pressed");
        in.beginFrame();
        expectRead(in, {true, false, false}, std::string(c.what) + " held");
        c.release(in);
        expectRead(in, {false, false, true}, std::string(c.what) + " released");
        in.beginFrame();
        expectRead(in, {false, false, false}, std::string(c.what) + " after");
        // Pressed and released within one frame: both edges, not held.
        c.press(in);
        c.release(in);
        expectRead(in, {false, true, true}, std::string(c.what) + " tapped");
    }
}

TEST(Fire1, IsNotPressedByOtherKeysATouchElsewhereOrAnUnregisteredButton) {
    Input in;
    in.beginFrame();
    in.keyDown(Key::LeftCtrl);
    in.keyDown(Key::MouseRight);
    in.keyDown(Key::Return);
    in.pointerDown({100, 100});   // a finger on the joystick is no shot
    in.setButton("Fire1", true);  // no fire button registered: ignored
    expectRead(in, {false, false, false}, "other sources");
    EXPECT_FALSE(in.getButton("NoSuchButton"));
}

// The button is one state over its sources: down is read when the first is pressed and up when the
// last is let go.
TEST(Fire1, ASecondSourceWhileHeldIsNoNewPressAndReleasingOneKeepsItHeld) {
    Input in;
    in.registerButton("Fire1");
    in.beginFrame();
    in.keyDown(Key::Space);
    in.beginFrame();
    // Space already holds the button, so this gives no second down edge.
    in.setButton("Fire1", true);
    expectRead(in, {true, false, false}, "touch button added to space");
    in.beginFrame();
    in.keyUp(Key::Space);
    expectRead(in, {true, false, false}, "space let go, touch button held");
    in.beginFrame();
    in.setButton("Fire1", false);
    expectRead(in, {false, false, true}, "both let go");
}

TEST(Fire1, IsUnseenWhileAnOverlayTakesTheInputAndUnregisteringDropsTheTouchButton) {
    Input in;
    in.registerButton("Fire1");
    in.beginFrame();
    in.keyDown(Key::MouseLeft);
    in.setTaken(true);
    expectRead(in, {false, false, false}, "taken");
    in.setTaken(false);
    // Let go and followed by a new frame, so that neither the key nor its up edge is left when the
    // touch button is tried.
    in.keyUp(Key::MouseLeft);
    in.beginFrame();
    in.setButton("Fire1", true);
    // Removing the button while it is pressed drops the press with no up edge, so code that waits
    // for an up will not get one.
    in.unregisterButton("Fire1");
    EXPECT_FALSE(in.hasButton("Fire1"));
    expectRead(in, {false, false, false}, "unregistered");
}

// Input is real time: a world frozen at time scale 0 still sees the button
// held and pressed in its components' updates.
TEST(Fire1, ReadsTheSameAtTimeScaleZero) {
    struct Reader : Component {
        int held = 0, pressed = 0;
        void update() override {
            held += world().input().getButton("Fire1") ? 1 : 0;
            pressed += world().input().getButtonDown("Fire1") ? 1 : 0;
        }
    };
    World w;
    Reader& r = w.createObject("Gun").addComponent<Reader>();
    w.time().timeScale = 0;
    Input& in = w.input();
    for (int frame = 0; frame < 3; ++frame) {
        // Starts the input frame before the step, so the press of frame 0 is an edge in that one
        // update. Without it pressed would count 3 instead of 1.
        in.beginFrame();
        if (frame == 0) in.keyDown(Key::Space);
        w.step(1.0 / 60);
    }
    // Shows that time stood still while the three updates ran.
    EXPECT_EQ(w.time().deltaTime, 0.0f);
    EXPECT_EQ(r.held, 3);
    EXPECT_EQ(r.pressed, 1);
}

TEST(MovementAxes, MergeTheVirtualAxisKeysAndStickClampedToOne) {
    struct Case {
        const char* what;
        Key keys[2];
        float virtualValue;
        Vec2 stick;
        float horizontal, vertical;
    };
    // The sources are added and then clamped to -1 to 1. Joystick 0.25 against a key's -1 gives
    // -0.75, and joystick -0.7 with stick -0.6 is cut from -1.3 to -1. An arrow that agrees with a
    // stick past half way is not added: Right with 0.6 stays 0.6.
    const Case cases[] = {
        {"nothing", {Key::None, Key::None}, 0, {0, 0}, 0, 0},
        {"joystick alone", {Key::None, Key::None}, 0.4f, {0, 0}, 0.4f, 0.4f},
        {"D", {Key::D, Key::None}, 0, {0, 0}, 1, 0},
        {"A and Up", {Key::A, Key::Up}, 0, {0, 0}, -1, 1},
        {"Left and S", {Key::Left, Key::S}, 0, {0, 0}, -1, -1},
        {"A with Left is still -1", {Key::A, Key::Left}, 0, {0, 0}, -1, 0},
        {"A and D cancel", {Key::A, Key::D}, 0, {0, 0}, 0, 0},
        {"joystick and key clamp", {Key::Right, Key::W}, 0.5f, {0, 0}, 1, 1},
        {"joystick against key", {Key::Left, Key::Down}, 0.25f, {0, 0}, -0.75f, -0.75f},
        {"stick alone", {Key::None, Key::None}, 0, {0.3f, -0.6f}, 0.3f, -0.6f},
        // past half way the window holds the arrow down for the stick too
        {"stick with its own arrow", {Key::Right, Key::Down}, 0, {0.6f, -0.7f}, 0.6f, -0.7f},
        {"stick with a letter key", {Key::A, Key::None}, 0, {0.25f, 0}, -0.75f, 0},
        {"stick and joystick clamp", {Key::None, Key::None}, -0.7f, {-0.6f, 0.2f}, -1, -0.5f},
    };
    for (const Case& c : cases) {
        Input in;
        in.registerAxis("Horizontal");
        in.registerAxis("Vertical");
        in.beginFrame();
        // Key::None is passed on too and must move neither axis, as the first row checks.
        for (Key k : c.keys) in.keyDown(k);
        in.setAxis("Horizontal", c.virtualValue);
        in.setAxis("Vertical", c.virtualValue);
        in.setLeftStick(c.stick);
        EXPECT_FLOAT_EQ(in.axis("Horizontal"), c.horizontal) << c.what;
        EXPECT_FLOAT_EQ(in.axis("Vertical"), c.vertical) << c.what;
    }
}

TEST(MovementAxes, KeysCountWithoutAJoystickAndNothingCountsWhileTaken) {
    Input in;
    in.beginFrame();
    in.keyDown(Key::D);
    in.setAxis("Horizontal", 0.5f);  // not registered: no joystick value
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1);
    in.keyUp(Key::D);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);

    in.registerAxis("Horizontal");
    in.setAxis("Horizontal", -0.5f);
    in.setLeftStick({0.2f, 0.9f});
    in.setTaken(true);
    // Taken input reads 0 on both axes, though the stick and the joystick still hold their values.
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0);
    in.setTaken(false);
    // The values were kept while taken: joystick -0.5 and stick 0.2 give -0.3.
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), -0.3f);
    in.unregisterAxis("Horizontal");
    // Unregistering drops the joystick's part and leaves the stick's.
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.2f);
}

TEST(MovementAxes, OtherAxesReadOnlyTheirVirtualValue) {
    Input in;
    in.registerAxis("Aim");
    in.beginFrame();
    in.keyDown(Key::D);
    in.setLeftStick({1, 1});
    in.setAxis("Aim", 1.5f);
    // Neither the D key nor the stick adds to this axis, and its value is not clamped to 1 as the
    // movement axes are.
    EXPECT_FLOAT_EQ(in.axis("Aim"), 1.5f);
}

TEST(Touches, FollowEachFingerUntilTheFrameAfterItLiftsAndAtMostFour) {
    Input in;
    in.beginFrame();
    in.touchDown(7, {10, 10});
    in.touchDown(8, {20, 20});
    in.touchDown(7, {11, 11});  // a repeated down is a move
    ASSERT_EQ(in.touches().size(), 2u);
    EXPECT_TRUE(in.touches()[0].down && in.touches()[0].held);
    EXPECT_EQ(in.touches()[0].position, Vec2(11, 11));

    in.beginFrame();
    in.touchMove(8, {25, 20});
    in.touchUp(7);
    in.touchMove(7, {50, 50});  // lifted: no longer moves
    // A lifted finger stays in the list with up set until the next beginFrame, so a component that
    // reads touches once a frame can see the lift.
    ASSERT_EQ(in.touches().size(), 2u);
    EXPECT_TRUE(in.touches()[0].up && !in.touches()[0].held && !in.touches()[0].down);
    EXPECT_EQ(in.touches()[0].position, Vec2(11, 11));
    EXPECT_EQ(in.touches()[1].position, Vec2(25, 20));

    in.beginFrame();
    // Finger 7 is gone, so finger 8 moves up to index 0. Keep an id, not an index, to follow a
    // finger from frame to frame.
    ASSERT_EQ(in.touches().size(), 1u);
    EXPECT_EQ(in.touches()[0].id, 8);
    // The same id down again after a lift is a new finger.
    in.touchUp(8);
    in.touchDown(8, {30, 30});
    // The lifted 8 and the new 8 are both listed in this frame, so an id alone does not tell them
    // apart; the flags do.
    ASSERT_EQ(in.touches().size(), 2u);
    EXPECT_TRUE(in.touches()[1].down && in.touches()[1].held);

    for (int id = 20; id < 30; ++id) in.touchDown(id, {0, 0});
    // Two touches were listed already, so most of these ten find no room and are dropped.
    EXPECT_EQ(in.touches().size(), Input::kMaxTouches);
    in.setTaken(true);
    EXPECT_TRUE(in.touches().empty());
    in.setTaken(false);
    in.releaseTouches();
    for (const Input::Touch& t : in.touches()) EXPECT_TRUE(t.up && !t.held) << t.id;
}

TEST(Fire1, LeavesOutALeftButtonPressGivenToAWidgetUntilItIsReleased) {
    Input in;
    in.beginFrame();
    in.keyDown(Key::MouseLeft);
    // Marks the press now held as the widget's, so Fire1 stops counting the left button until it
    // is let go. Other sources, such as space on the next line, still count.
    in.giveMousePressToWidget();
    in.keyDown(Key::Space);
    expectRead(in, {true, true, false}, "space still fires");
    in.beginFrame();
    in.keyUp(Key::Space);
    // Up is read although the left button is still held, because the widget's press does not keep
    // Fire1 held.
    expectRead(in, {false, false, true}, "the widget's press is no shot");
    EXPECT_TRUE(in.getKey(Key::MouseLeft)) << "the key itself still reads held";
    in.beginFrame();
    in.keyUp(Key::MouseLeft);
    expectRead(in, {false, false, false}, "its release is none either");
    in.beginFrame();
    // The mark ended with the release, so a new press counts again.
    in.keyDown(Key::MouseLeft);
    expectRead(in, {true, true, false}, "the next press off the widgets fires");
    in.beginFrame();
    in.keyUp(Key::MouseLeft);
    // Clears the release of the line before. Without this frame the call below would still find a
    // button just let go.
    in.beginFrame();
    in.giveMousePressToWidget();  // no button held or let go: nothing to give
    in.keyDown(Key::MouseLeft);
    expectRead(in, {true, true, false}, "a give with no press lasts no further");
}
