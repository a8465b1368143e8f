// The canvas fit keeps the whole reference box on any screen: a widget at the
// reference's edge stays on a tall phone and on a wide window, and the match
// follows a resize.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/UiRect.h"
#include "game/ui/ScreenFit.h"

using engine::Vec2;
using game::ScreenFit;

TEST(ScreenFit, FollowsTheHeightOnlyOnScreensWiderThanTheReference) {
    const struct {
        Vec2 screen;
        float match;
    } cases[] = {
        {{540, 960}, 0},    // the reference itself
        {{1080, 1920}, 0},  // the same shape, larger
        {{360, 800}, 0},    // a long phone
        {{541, 960}, 1},    // a touch wider
        {{1280, 720}, 1},   // a desktop window
        {{768, 1024}, 1},   // a tablet
        {{0, 0}, 0},        // a window not shown yet
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenFit::matchFor(c.screen, {540, 960}), c.match)
            << c.screen.x << "x" << c.screen.y;
}

TEST(ScreenFit, EveryCornerOfTheReferenceBoxStaysOnScreenAsTheWindowChanges) {
    engine::World world;
    engine::Object& ui = world.createObject("UI");
    auto& canvas = ui.addComponent<engine::Canvas>();
    canvas.matchWidthOrHeight = 0.5f;  // as authored before the fit takes over
    ui.addComponent<ScreenFit>();
    // A box the size of the reference, centred: the widest layout a screen may hold.
    engine::Object& box = world.createObject("Box", &ui);
    auto& rect = box.addComponent<engine::UiRect>();
    rect.anchorMin = rect.anchorMax = Vec2(0.5f);
    rect.sizeDelta = Vec2(540, 960);
    for (const Vec2 screen : {Vec2(540, 960), Vec2(1280, 720), Vec2(360, 800), Vec2(2560, 1080)}) {
        world.input().setScreenSize(screen);
        world.step(1.0 / 60);
        const engine::ScreenRect r = engine::widgetRectOf(box);
        const engine::ScreenRect s{{0, 0}, screen};
        EXPECT_TRUE(s.contains(r.min + Vec2(0.5f)) && s.contains(r.max() - Vec2(0.5f)))
            << screen.x << "x" << screen.y;
        // And it fills the screen one way: nothing is shrunk more than it must be.
        EXPECT_TRUE(std::abs(r.size.x - screen.x) < 1 || std::abs(r.size.y - screen.y) < 1)
            << screen.x << "x" << screen.y;
    }
}
