/*
 * Checks how a UiRect turns anchors, pivot, offset and size into a pixel rectangle. The first test
 * calls layoutIn with a hand-made parent and scale; the later ones build widget trees, mostly
 * under the fixture's canvas, so that parent rectangles and scale come from the tree. Rectangles
 * are given as lower left corner and size, with y growing upwards. The last test runs the
 * calculation backwards, from a pixel position to the anchored offset.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace engine;
using namespace uitest;

namespace {

// Compares within a thousandth of a pixel, because scaled and anchored values pass through float
// arithmetic.
void expectRect(const ScreenRect& got, Vec2 min, Vec2 size, const std::string& what) {
    EXPECT_NEAR(got.min.x, min.x, 1e-3) << what;
    EXPECT_NEAR(got.min.y, min.y, 1e-3) << what;
    EXPECT_NEAR(got.size.x, size.x, 1e-3) << what;
    EXPECT_NEAR(got.size.y, size.y, 1e-3) << what;
}

}  // namespace

TEST(UiRectLayout, AnchorsPivotOffsetAndScaleInAParentRect) {
    Registered reg;
    World w;
    // One UiRect serves the whole table: layoutIn gets its parent and scale as arguments, so no
    // canvas or parent widget is needed.
    UiRect& r = w.createObject("w").addComponent<UiRect>();
    const ScreenRect parent{{10, 20}, {200, 100}};  // centre (110, 70), top right (210, 120)
    struct Case {
        const char* what;
        Layout l;
        float scale;
        Vec2 min, size;
    };
    // The size is the anchor span plus the size field times the scale; the pivot point lies at the
    // pivot's fraction of that span plus the scaled offset. For the bottom bar the width is 200 +
    // 0 and the height 0 + 16. Its pivot point is (110, 28), and going back half the width gives
    // the corner (10, 28).
    const Case cases[] = {
        {"point at the centre",
         {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {50, 30}},
         1,
         {85, 55},
         {50, 30}},
        {"point at the lower left, pivot there",
         {{0, 0}, {0, 0}, {0, 0}, {5, 6}, {40, 20}},
         1,
         {15, 26},
         {40, 20}},
        {"point at the upper right, pivot there",
         {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 20}},
         1,
         {165, 95},
         {40, 20}},
        {"pivot off the centre moves the rect, not the point",
         {{.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {40, 20}},
         1,
         {110, 50},
         {40, 20}},
        {"full stretch", {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}}, 1, {10, 20}, {200, 100}},
        {"stretch with insets",
         {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}},
         1,
         {20, 25},
         {180, 90}},
        {"bar along the bottom",
         {{0, 0}, {1, 0}, {.5f, 0}, {0, 8}, {0, 16}},
         1,
         {10, 28},
         {200, 16}},
        {"partial stretch across",
         {{.25f, .5f}, {.75f, .5f}, {0, .5f}, {0, 0}, {10, 20}},
         1,
         {60, 60},
         {110, 20}},
        {"widget units scale, anchors do not",
         {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 0}, {50, 30}},
         2,
         {80, 40},
         {100, 60}},
        {"stretch with insets, scaled",
         {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}},
         2,
         {30, 30},
         {160, 80}},
    };
    for (const Case& c : cases) {
        // All five fields are written in each pass, so nothing carries over from the case before.
        r.anchorMin = c.l.anchorMin;
        r.anchorMax = c.l.anchorMax;
        r.pivot = c.l.pivot;
        r.anchoredPosition = c.l.position;
        r.sizeDelta = c.l.size;
        expectRect(r.layoutIn(parent, c.scale), c.min, c.size, c.what);
    }
}

TEST(UiRectLayout, ChildRectsFollowTheirParentWidget) {
    UiWorld ui;  // 540 x 960, the reference size: one pixel a unit
    Object& panel = ui.widget("Panel", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}});
    // The panel's upper right is (520, 940); ten units in from there is (510, 930), and taking off
    // 100 x 50 gives the corner (410, 880).
    Object& corner = ui.widget("Corner", &panel, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}});
    Object& bare = ui.world.createObject("NoRect", &corner);
    Object& deep = ui.widget("Deep", &bare, {{0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 10}});

    expectRect(panel.getComponent<UiRect>()->rect(), {20, 20}, {500, 920}, "panel");
    expectRect(widgetRectOf(corner), {410, 880}, {100, 50}, "corner of the panel");
    expectRect(widgetRectOf(bare), {410, 880}, {100, 50},
               "an object without a rect has its parent's");
    expectRect(widgetRectOf(deep), {410, 880}, {100, 10}, "laid out in the bare object's rect");
    expectRect(widgetRectOf(*ui.canvasObject), {0, 0}, {540, 960}, "the canvas is the screen");

    // Moving the parent moves the children.
    panel.getComponent<UiRect>()->anchoredPosition = {5, -5};
    expectRect(widgetRectOf(deep), {415, 875}, {100, 10}, "after the panel moved");
}

TEST(UiRectLayout, CanvasScalesFromItsReferenceResolutionToTheScreen) {
    struct Case {
        Vec2 screen;
        float match;
        float factor;
    };
    // Where the two ratios differ, match blends them geometrically: 1080 x 960 has ratios 2 and 1,
    // and halfway gives the square root of 2, not 1.5.
    const Case cases[] = {
        {{540, 960}, 0, 1},    {{1080, 1920}, 0, 2}, {{1080, 1920}, 1, 2},
        {{1080, 960}, 0, 2},   {{1080, 960}, 1, 1},  {{1080, 960}, .5f, std::sqrt(2.0f)},
        {{270, 960}, 0, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Canvas::scaleFactorFor(c.screen, {540, 960}, c.match), c.factor, 1e-4)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;

    // A tree on a screen twice the reference size doubles in every widget unit.
    UiWorld ui({1080, 1920});
    Object& panel = ui.widget("Panel", nullptr, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}});
    Object& corner = ui.widget("Corner", &panel, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}});
    EXPECT_FLOAT_EQ(ui.canvas->scaleFactor(), 2);
    expectRect(widgetRectOf(panel), {40, 40}, {1000, 1840}, "panel");
    expectRect(widgetRectOf(corner), {820, 1760}, {200, 100}, "corner");
    EXPECT_FLOAT_EQ(widgetFrameOf(corner).scale, 2);
    // A canvas inside the tree is a group: the outer canvas's scale holds.
    corner.addComponent<Canvas>().referenceResolution = {100, 100};
    // Offset and size still double: (820, 1760) plus 10 pixels each way. The nested reference size
    // of 100 x 100 plays no part.
    Object& inner = ui.widget("Inner", &corner, {{0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}});
    expectRect(widgetRectOf(inner), {830, 1770}, {20, 20}, "inside a nested canvas");

    // The screen size is read as it is now: a resized window re-lays everything out.
    ui.world.input().setScreenSize({540, 960});
    expectRect(widgetRectOf(corner), {410, 880}, {100, 50}, "after the resize");

    // Widgets outside any canvas are laid out on the screen at one pixel a unit.
    Object& loose = ui.world.createObject("Loose");
    auto& r = loose.addComponent<UiRect>();
    // Anchors and pivot keep their defaults; the expected corner puts the middle of the rectangle
    // at the screen's centre, (270, 480).
    r.sizeDelta = {10, 10};
    expectRect(widgetRectOf(loose), {265, 475}, {10, 10}, "no canvas");
}

TEST(UiRectLayout, PivotPositionCanBeSetInScreenPixels) {
    UiWorld ui({1080, 1920});
    Object& panel = ui.widget("Panel", nullptr, at({100, 100}, {400, 400}));  // pixels 200..1000
    Object& stick =
        ui.widget("Stick", &panel, {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {50, 50}});
    UiRect& r = *stick.getComponent<UiRect>();
    EXPECT_EQ(r.pivotPosition(), Vec2(600, 600));
    // The shift of (100, -150) pixels is divided by the scale of 2 to give the new offset, which
    // started at zero.
    r.setPivotPosition({700, 450});
    EXPECT_EQ(r.pivotPosition(), Vec2(700, 450));
    EXPECT_EQ(r.anchoredPosition, Vec2(50, -75));  // widget units: half the pixels
    expectRect(r.rect(), {650, 400}, {100, 100}, "moved stick");
}
