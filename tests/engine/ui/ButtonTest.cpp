/*
 * Drives two buttons in a small UI world with a pointer the test moves, and checks which presses
 * count as clicks and which tint each state gives the image. The fixture turns each click into a
 * count, and the click tests read the counts after each gesture. The counts are not reset, so
 * within a test each expected number builds on the clicks before it.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace engine;
using namespace uitest;

namespace {

// Two buttons side by side, 100 x 50, at (0, 0) and (200, 0), counting clicks.
struct Buttons : UiWorld {
    Buttons() {
        a = &button("A", nullptr, at({0, 0}, {100, 50}));
        b = &button("B", nullptr, at({200, 0}, {100, 50}));
        // The listeners capture this, so the object must stay where it was built.
        a->onClick.addListener([this] { ++clicksA; });
        b->onClick.addListener([this] { ++clicksB; });
    }
    Button* a = nullptr;
    Button* b = nullptr;
    int clicksA = 0, clicksB = 0;
};

// A spans x 0 to 100 and B 200 to 300, so x = 150 falls in the gap between them.
const Vec2 kOnA{50, 25}, kOnB{250, 25}, kOnNothing{150, 25};

}  // namespace

TEST(ButtonClick, FiresOnReleaseOverTheButtonItWentDownOn) {
    Buttons t;
    t.down(kOnA);
    EXPECT_EQ(t.clicksA, 0) << "not on the press";
    t.move({60, 30});
    t.up();
    EXPECT_EQ(t.clicksA, 1);

    struct Case {
        const char* what;
        Vec2 from, to;
    };
    const Case noClick[] = {
        {"pressed on A, released on B", kOnA, kOnB},
        {"pressed on A, released beside it", kOnA, kOnNothing},
        {"pressed beside A, released on it", kOnNothing, kOnA},
    };
    // A's count stays at the 1 from the first click; a click needs both ends of the gesture on the
    // same button.
    for (const Case& c : noClick) {
        t.down(c.from);
        t.move(c.to);
        t.up();
        EXPECT_EQ(t.clicksA, 1) << c.what;
        EXPECT_EQ(t.clicksB, 0) << c.what;
    }

    // Dragged off and back again before the release: still a click.
    t.down(kOnB);
    t.move(kOnNothing);
    t.move(kOnB);
    t.up();
    EXPECT_EQ(t.clicksB, 1);

    // A press and a release within one frame is a tap.
    t.world.input().beginFrame();
    t.world.input().pointerDown(kOnA);
    t.world.input().pointerUp();
    t.world.step(kFrame);
    EXPECT_EQ(t.clicksA, 2);
}

TEST(ButtonClick, NotWhenNotInteractableOrInactive) {
    Buttons t;
    t.a->setInteractable(false);
    t.tap(kOnA);
    EXPECT_EQ(t.clicksA, 0) << "not interactable";
    t.a->click();
    EXPECT_EQ(t.clicksA, 0) << "not interactable, clicked in code";

    t.a->setInteractable(true);
    t.down(kOnA);
    t.a->setInteractable(false);  // locked between press and release
    t.up();
    EXPECT_EQ(t.clicksA, 0) << "locked while held";

    t.a->setInteractable(true);
    t.down(kOnA);
    t.a->object().setActive(false);
    t.up();
    EXPECT_EQ(t.clicksA, 0) << "hidden while held";
    t.tap(kOnA);
    EXPECT_EQ(t.clicksA, 0) << "hidden";

    t.a->object().setActive(true);
    t.a->setEnabled(false);
    t.tap(kOnA);
    EXPECT_EQ(t.clicksA, 0) << "button component disabled";

    t.a->setEnabled(true);
    // The same tap as before now counts, so the zeros above came from the button's state and not
    // from a missed spot.
    t.tap(kOnA);
    EXPECT_EQ(t.clicksA, 1) << "all well again";
}

TEST(ButtonTint, FollowsTheStateOnTheTargetImage) {
    Buttons t;
    Button& a = *t.a;
    const Graphic& img = *a.targetGraphic;
    EXPECT_EQ(&img, a.object().getComponent<Image>()) << "the image on its object by default";
    // Colours that differ from one another, so a tint left over from the wrong state can't pass.
    a.colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
    a.colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    a.colors.disabledColor = {0.2f, 0.2f, 0.2f, 0.5f};

    EXPECT_EQ(img.tint(), a.colors.normalColor);
    t.move(kOnA);  // a mouse hovering
    EXPECT_EQ(a.state(), Selectable::State::Highlighted);
    EXPECT_EQ(img.tint(), a.colors.highlightedColor);
    t.down(kOnA);
    EXPECT_EQ(img.tint(), a.colors.pressedColor);
    t.up();  // released: the finger (or pointer) is taken as gone
    EXPECT_EQ(img.tint(), a.colors.normalColor);
    a.setInteractable(false);
    EXPECT_EQ(img.tint(), a.colors.disabledColor);
    // The disabled tint reaches what is drawn, its alpha of 0.5 included.
    EXPECT_EQ(img.drawColor(), (Color{0.2f, 0.2f, 0.2f, 0.5f}));
}
