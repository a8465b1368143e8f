// The on-screen stick and fire button, driven through the widget layer's
// pointer routing on small worlds (a 540 x 960 screen, one widget unit a pixel).
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/shooter/FireButton.h"
#include "game/shooter/JoystickScrip.h"
#include "tests/game/shooter/ShooterRig.h"

using engine::Vec2;
using game::JoystickScrip;
using shooterrig::ShooterRig;

namespace {

// With the 120 x 120 size set in widget(), a control resting here covers 90 to 210 on both axes.
constexpr Vec2 kRest{150, 150};

// Returns the object still inactive: the caller adds the control under test, sets its fields and
// then activates it. Each call makes a canvas of its own.
engine::Object& widget(ShooterRig& rig, const char* name, Vec2 at) {
    engine::Object& canvas = rig.w().createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    engine::Object& o = rig.w().createObject(name, &canvas);
    o.setActive(false);
    auto& rect = o.addComponent<engine::UiRect>();
    // With both anchors in the same corner, the anchored position is measured from that corner and
    // sizeDelta is the full size.
    rect.anchorMin = rect.anchorMax = Vec2(0, 0);
    rect.anchoredPosition = at;
    rect.sizeDelta = Vec2(120, 120);
    o.addComponent<engine::Image>();
    return o;
}

JoystickScrip& stick(ShooterRig& rig, JoystickScrip::AxisOption axes) {
    engine::Object& o = widget(rig, "Stick", kRest);
    auto& j = o.addComponent<JoystickScrip>();
    j.axesToUse = axes;
    o.setActive(true);
    // One frame passes before the stick is handed over, so the tests start from a stick that has
    // already been through a step.
    rig.frame();
    return j;
}

Vec2 stickAt(JoystickScrip& j) {
    return j.getComponent<engine::UiRect>()->pivotPosition();
}

}  // namespace

TEST(JoystickScrip, ADragMovesTheStickWholePixelsWithinTheRangeAndSetsTheAxes) {
    using Axes = JoystickScrip::AxisOption;
    // The limit is 100 pixels on each axis by itself, not on the length: (60, -400) becomes (60,
    // -100). Fractions are cut towards zero, so -37.9 gives -37 and an axis of -0.37.
    struct Case {
        Axes axes;
        Vec2 drag;   // from the stick's centre
        Vec2 moved;  // where the stick goes, from its rest
        bool hasH, hasV;
    } cases[] = {
        {Axes::Both, {250, 0}, {100, 0}, true, true},
        {Axes::Both, {-37.9f, 20.6f}, {-37, 20}, true, true},
        {Axes::Both, {60, -400}, {60, -100}, true, true},
        {Axes::OnlyHorizontal, {50, 80}, {50, 0}, true, false},
        {Axes::OnlyVertical, {50, 80}, {0, 80}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.axes) << " drag " << c.drag.x << ", " << c.drag.y);
        // A new rig per case, so axes registered by one stick cannot show up in the next case.
        ShooterRig rig;
        JoystickScrip& j = stick(rig, c.axes);
        engine::Input& in = rig.input();
        EXPECT_EQ(in.hasAxis("Horizontal"), c.hasH);
        EXPECT_EQ(in.hasAxis("Vertical"), c.hasV);
        rig.frame([](engine::Input& i) { i.pointerDown(kRest); });
        EXPECT_EQ(stickAt(j), kRest) << "pressing does nothing by itself";
        rig.frame([&](engine::Input& i) { i.pointerMove(kRest + c.drag); });
        EXPECT_EQ(stickAt(j), kRest + c.moved);
        // For an axis the stick does not use, the expected move is 0, so this also checks that an
        // unregistered axis reads 0.
        EXPECT_FLOAT_EQ(in.axis("Horizontal"), c.moved.x / 100);
        EXPECT_FLOAT_EQ(in.axis("Vertical"), c.moved.y / 100);

        rig.frame([](engine::Input& i) { i.pointerUp(); });
        EXPECT_EQ(stickAt(j), kRest);
        EXPECT_EQ(in.axis("Horizontal"), 0);
        EXPECT_EQ(in.axis("Vertical"), 0);
        // Letting go centres the axes but keeps them registered; disabling the stick below is what
        // removes them.
        EXPECT_EQ(in.hasAxis("Horizontal"), c.hasH);

        j.setEnabled(false);
        EXPECT_FALSE(in.hasAxis("Horizontal"));
        EXPECT_FALSE(in.hasAxis("Vertical"));
    }
}

TEST(JoystickScrip, ADragThatBeganElsewhereDoesNotMoveIt) {
    ShooterRig rig;
    JoystickScrip& j = stick(rig, JoystickScrip::AxisOption::Both);
    // Well outside the stick's 90 to 210 square, so the press is not the stick's. The later moves
    // cross it and go 80 to the right, which would read 0.8 if it took them.
    rig.frame([](engine::Input& i) { i.pointerDown({400, 600}); });
    rig.frame([](engine::Input& i) { i.pointerMove(kRest); });
    rig.frame([](engine::Input& i) { i.pointerMove(kRest + Vec2(80, 0)); });
    EXPECT_EQ(stickAt(j), kRest);
    EXPECT_EQ(rig.input().axis("Horizontal"), 0);
}

TEST(FireButton, HoldsFire1WhileThePressThatBeganOnItIsHeld) {
    ShooterRig rig;
    engine::Object& o = widget(rig, "Fire", {400, 150});
    auto& fire = o.addComponent<game::FireButton>();
    o.setActive(true);
    rig.frame();
    engine::Input& in = rig.input();
    EXPECT_TRUE(in.hasButton("Fire1"));
    // Registered from the start, but not held until a press lands on it.
    EXPECT_FALSE(in.getButton("Fire1"));

    rig.frame([](engine::Input& i) { i.pointerDown({400, 150}); });
    EXPECT_TRUE(in.getButton("Fire1"));
    EXPECT_TRUE(in.getButtonDown("Fire1"));
    EXPECT_EQ(o.getComponent<engine::Image>()->color, fire.pressedColor);
    rig.frame([](engine::Input& i) { i.pointerMove({20, 900}); });  // off the button, still held
    EXPECT_TRUE(in.getButton("Fire1"));
    rig.frame([](engine::Input& i) { i.pointerUp(); });
    EXPECT_FALSE(in.getButton("Fire1"));
    EXPECT_EQ(o.getComponent<engine::Image>()->color, (engine::Color{1, 1, 1, 1}));

    rig.frame([](engine::Input& i) { i.pointerDown({20, 900}); });
    EXPECT_FALSE(in.getButton("Fire1")) << "a press elsewhere is no shot";
    rig.frame([](engine::Input& i) { i.pointerUp(); });

    rig.frame([](engine::Input& i) { i.pointerDown({400, 150}); });
    // Disabled in the middle of a press, with no release and no further step: the button has to be
    // gone at once.
    fire.setEnabled(false);
    EXPECT_FALSE(in.hasButton("Fire1"));
    EXPECT_FALSE(in.getButton("Fire1"));
}

TEST(JoystickScrip, AfterTheScreenChangesSizeItRestsWhereTheLayoutPutsIt) {
    ShooterRig rig;
    JoystickScrip& j = stick(rig, JoystickScrip::AxisOption::Both);
    rig.input().setScreenSize({1080, 1920});  // twice the reference: two pixels a unit
    // A few frames let the layout take up the new screen size before the rest position is read.
    rig.frames(3);
    // 150 units at two pixels a unit put the centre at 300 pixels.
    const Vec2 rest = kRest * 2.0f;
    ASSERT_EQ(stickAt(j), rest);
    rig.frame([&](engine::Input& i) { i.pointerDown(rest); });
    rig.frame([&](engine::Input& i) { i.pointerMove(rest + Vec2(250, 0)); });
    // The range stays 100 pixels on the larger screen; if it scaled with the layout, the stick
    // would have gone 200.
    EXPECT_EQ(stickAt(j), rest + Vec2(100, 0));
    EXPECT_FLOAT_EQ(rig.input().axis("Horizontal"), 1);
    rig.frame([](engine::Input& i) { i.pointerUp(); });
    EXPECT_EQ(stickAt(j), rest);
}
