#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/PointerHandler.h"

using namespace engine;
using namespace uitest;

namespace {

// A drag control that writes what it gets.
struct Pad : Component, PointerHandler {
    std::vector<std::string> events;
    void note(const char* what, Vec2 p) {
        events.push_back(std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                         std::to_string(static_cast<int>(p.y)));
    }
    void onPointerDown(Vec2 p) override { note("down", p); }
    void onDrag(Vec2 p) override { note("drag", p); }
    void onPointerUp(Vec2 p) override { note("up", p); }
    void onPointerClick(Vec2 p) override { note("click", p); }
    void onPointerEnter(Vec2 p) override { note("enter", p); }
    void onPointerExit(Vec2 p) override { note("exit", p); }
};

using Events = std::vector<std::string>;

}  // namespace

TEST(PointerRouting, TopmostWidgetTakesThePointer) {
    UiWorld ui;
    // Back to front: a panel, a button on it, a later sibling over the button.
    Image& panel = ui.image("Panel", nullptr, at({0, 0}, {540, 960}));
    Button& under = ui.button("Under", &panel.object(), at({100, 100}, {200, 100}));
    Image& cover = ui.image("Cover", &panel.object(), at({150, 100}, {200, 100}));
    int clicks = 0;
    under.onClick.addListener([&] { ++clicks; });

    struct Case {
        const char* what;
        Vec2 at;
        const Graphic* hit;
    };
    const Case cases[] = {
        {"the button where nothing covers it", {120, 150}, under.targetGraphic.get()},
        {"a later sibling lies on top", {200, 150}, &cover},
        {"the panel behind", {400, 500}, &panel},
        {"nothing off every widget", {600, 500}, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(ui.ui().graphicAt(ui.world, c.at), c.hit) << c.what;

    ui.tap({200, 150});
    EXPECT_EQ(clicks, 0) << "the cover hides the button";
    cover.raycastTarget = false;
    ui.tap({200, 150});
    EXPECT_EQ(clicks, 1) << "a graphic that is no raycast target lets the pointer through";

    // A canvas of a higher sort order lies on top whatever the creation order;
    // equal orders put the later canvas on top.
    Object& front = ui.world.createObject("Front");
    Canvas& frontCanvas = front.addComponent<Canvas>();
    frontCanvas.sortOrder = -1;
    Image& overlay = ui.image("Overlay", &front, at({0, 0}, {540, 960}));
    EXPECT_EQ(ui.ui().graphicAt(ui.world, {120, 150}), under.targetGraphic.get())
        << "order -1 is below 0";
    frontCanvas.sortOrder = 0;
    EXPECT_EQ(ui.ui().graphicAt(ui.world, {120, 150}), &overlay) << "equal order, made later";
    frontCanvas.sortOrder = 5;
    ui.canvas->sortOrder = 6;
    EXPECT_EQ(ui.ui().graphicAt(ui.world, {120, 150}), under.targetGraphic.get()) << "6 is above 5";

    // A canvas inside another is a group of it: its own order does not lift it.
    Object& group = ui.world.createObject("Group", &panel.object());
    group.addComponent<Canvas>().sortOrder = 100;
    Image& inGroup = ui.image("InGroup", &group, at({400, 400}, {50, 50}));
    EXPECT_EQ(ui.ui().graphicAt(ui.world, {420, 420}), &inGroup);
    frontCanvas.sortOrder = 7;
    EXPECT_EQ(ui.ui().graphicAt(ui.world, {420, 420}), &overlay)
        << "7 is above the group's canvas (6)";
    frontCanvas.setEnabled(false);
    EXPECT_EQ(ui.ui().graphicAt(ui.world, {420, 420}), &inGroup)
        << "a disabled canvas is not there";
    frontCanvas.setEnabled(true);
    group.setActive(false);
    frontCanvas.sortOrder = 5;

    // The draw list is the same order, back to front.
    std::vector<WidgetDraw> draws;
    ui.ui().drawList(ui.world, draws);
    std::vector<const Graphic*> order;
    for (const auto& d : draws) order.push_back(d.graphic);
    EXPECT_EQ(order,
              (std::vector<const Graphic*>{&overlay, &panel, under.targetGraphic.get(), &cover}));
    EXPECT_EQ(draws[2].rect, (ScreenRect{{100, 100}, {200, 100}}));
}

TEST(PointerRouting, PointerOverWidgetTellsGameInputToLeaveThePress) {
    UiWorld ui;
    ui.button("Pause", nullptr, at({0, 900}, {60, 60}));
    EXPECT_FALSE(ui.ui().pointerOverWidget());
    ui.down({30, 930});
    EXPECT_TRUE(ui.ui().pointerOverWidget());
    EXPECT_TRUE(ui.ui().pressBeganOverWidget());
    ui.move({300, 400});  // a swipe away from the button
    EXPECT_FALSE(ui.ui().pointerOverWidget());
    EXPECT_TRUE(ui.ui().pressBeganOverWidget()) << "the swipe still began on the button";
    ui.up();
    ui.down({300, 400});
    EXPECT_FALSE(ui.ui().pointerOverWidget());
    EXPECT_FALSE(ui.ui().pressBeganOverWidget());
}

TEST(PointerRouting, HandlersGetEnterDownDragUpClickExit) {
    UiWorld ui;
    Object& padObject = ui.widget("Pad", nullptr, at({100, 100}, {200, 200}));
    padObject.addComponent<Image>();
    Pad& pad = padObject.addComponent<Pad>();
    // A child graphic without a handler passes its events up to the pad.
    ui.image("Knob", &padObject, at({50, 50}, {20, 20}));

    ui.down({160, 160});  // on the knob
    ui.move({170, 180});
    ui.move({400, 180});  // dragged off the pad: still its drag
    ui.frame();           // held still: no drag
    ui.up();
    EXPECT_EQ(pad.events, (Events{"enter 160,160", "down 160,160", "drag 170,180", "exit 400,180",
                                  "drag 400,180", "up 400,180"}));

    pad.events.clear();
    ui.down({120, 120});
    ui.up();
    EXPECT_EQ(pad.events, (Events{"enter 120,120", "down 120,120", "up 120,120", "click 120,120",
                                  "exit 120,120"}));

    // A disabled handler gets nothing; one that goes inactive mid-drag gets no more.
    pad.events.clear();
    pad.setEnabled(false);
    ui.tap({120, 120});
    EXPECT_TRUE(pad.events.empty());
    pad.setEnabled(true);
    ui.down({120, 120});
    padObject.setActive(false);
    ui.move({130, 130});
    ui.up();
    EXPECT_EQ(pad.events, (Events{"enter 120,120", "down 120,120"}));
}

// A stick held by the pointer and a fire button pressed by a second finger.
TEST(PointerRouting, OtherFingersPressDragAndReleaseTheirOwnWidgets) {
    UiWorld ui;
    Object& stickObject = ui.widget("Stick", nullptr, at({0, 0}, {200, 200}));
    stickObject.addComponent<Image>();
    Pad& stick = stickObject.addComponent<Pad>();
    Object& fireObject = ui.widget("Fire", nullptr, at({300, 0}, {200, 200}));
    fireObject.addComponent<Image>();
    Pad& fire = fireObject.addComponent<Pad>();
    Input& in = ui.world.input();
    auto step = [&](auto feed) {
        in.beginFrame();
        feed();
        ui.world.step(kFrame);
    };

    ui.down({100, 100});
    step([&] { in.touchDown(5, {400, 100}); });
    step([&] {
        in.pointerMove({150, 100});
        in.touchMove(5, {420, 110});
    });
    step([&] { in.touchUp(5); });
    step([&] { in.touchDown(6, {400, 600}); });  // on no widget: not followed
    step([&] {
        in.touchMove(6, {400, 100});
        in.touchUp(6);
    });
    step([&] { in.touchDown(7, {400, 100}); });
    in.setTaken(true);  // an overlay takes the input mid-press
    ui.frame();
    in.setTaken(false);
    ui.up();

    EXPECT_EQ(stick.events, (Events{"enter 100,100", "down 100,100", "drag 150,100", "up 150,100",
                                    "click 150,100", "exit 150,100"}));
    EXPECT_EQ(fire.events, (Events{"down 400,100", "drag 420,110", "up 420,110", "click 420,110",
                                   "down 400,100", "up 400,100"}))
        << "no hover, and a press the overlay ends gets no click";
    EXPECT_TRUE(ui.ui().pressBeganOverWidget());
}

TEST(PointerRouting, AMousePressOnAWidgetIsNoShot) {
    UiWorld ui;
    ui.button("Stick", nullptr, at({0, 0}, {200, 200}));
    Input& in = ui.world.input();
    in.beginFrame();
    in.keyDown(Key::MouseLeft);
    in.pointerDown({100, 100});
    ui.world.step(kFrame);
    EXPECT_FALSE(in.getButton("Fire1"));
    in.beginFrame();
    in.keyUp(Key::MouseLeft);
    in.pointerUp();
    ui.world.step(kFrame);
    in.beginFrame();
    in.keyDown(Key::MouseLeft);
    in.pointerDown({400, 400});  // off every widget
    ui.world.step(kFrame);
    EXPECT_TRUE(in.getButtonDown("Fire1"));
}
