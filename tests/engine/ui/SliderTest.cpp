#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace engine;
using namespace uitest;

namespace {

// A slider 200 x 20 at (100, 300) with a fill and a handle, listening.
struct SliderWorld : UiWorld {
    SliderWorld() {
        Object& o = widget("Slider", nullptr, at({100, 300}, {200, 20}));
        o.addComponent<Image>();
        slider = &o.addComponent<Slider>();
        fill =
            widget("Fill", &o, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}}).getComponent<UiRect>();
        handle = widget("Handle", &o, {{0, 0}, {0, 1}, {.5f, .5f}, {0, 0}, {10, 0}})
                     .getComponent<UiRect>();
        slider->fillRect = fill;
        slider->handleRect = handle;
        slider->onValueChanged.addListener([this](float v) { heard.push_back(v); });
    }
    Slider* slider = nullptr;
    UiRect* fill = nullptr;
    UiRect* handle = nullptr;
    std::vector<float> heard;
};

}  // namespace

TEST(SliderValue, ClampedToTheRangeAndRoundedForWholeNumbers) {
    SliderWorld s;
    Slider& sl = *s.slider;
    sl.setMaxValue(10);
    struct Case {
        bool whole;
        float given, kept;
    };
    const Case cases[] = {
        {false, 4.25f, 4.25f}, {false, -3, 0},    {false, 12, 10}, {true, 4.25f, 4},
        {true, 4.5f, 5},       {true, 9.75f, 10}, {true, 11, 10},
    };
    for (const Case& c : cases) {
        sl.setWholeNumbers(c.whole);
        sl.setValue(c.given);
        EXPECT_EQ(sl.value(), c.kept) << "given " << c.given << (c.whole ? " (whole)" : "");
    }
    // A narrower range or whole numbers re-apply the rules to the value held.
    sl.setWholeNumbers(false);
    sl.setValue(7.5f);
    sl.setMaxValue(5);
    EXPECT_EQ(sl.value(), 5);
    sl.setValue(2.4f);
    sl.setWholeNumbers(true);
    EXPECT_EQ(sl.value(), 2);
    sl.setMinValue(3);
    EXPECT_EQ(sl.value(), 3);
    EXPECT_EQ(s.heard.back(), 3);
}

TEST(SliderValue, NotifiesChangesOnlyAndNotWhenToldNot) {
    SliderWorld s;
    Slider& sl = *s.slider;
    sl.setValue(0.5f);
    sl.setValue(0.5f);  // no change
    sl.setValue(2);     // clamps to 1
    sl.setValue(3);     // clamps to 1 again: no change
    sl.setValueWithoutNotify(0.25f);
    EXPECT_EQ(sl.value(), 0.25f);
    sl.setValueWithoutNotify(7);
    EXPECT_EQ(sl.value(), 1);
    EXPECT_EQ(s.heard, (std::vector<float>{0.5f, 1}));

    // Removed listeners hear no more; one removed by another during the call is skipped.
    std::vector<int> order;
    ListenerId second = 0;
    const ListenerId first = sl.onValueChanged.addListener([&](float) {
        order.push_back(1);
        sl.onValueChanged.removeListener(second);
    });
    second = sl.onValueChanged.addListener([&](float) { order.push_back(2); });
    sl.setValue(0);
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_TRUE(sl.onValueChanged.removeListener(first));
    EXPECT_FALSE(sl.onValueChanged.removeListener(first));
    sl.setValue(0.75f);
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_EQ(s.heard.back(), 0.75f);
}

TEST(SliderValue, FillAndHandleFollowTheValue) {
    SliderWorld s;
    s.slider->setMaxValue(4);
    s.slider->setValueWithoutNotify(1);  // a quarter
    EXPECT_EQ(s.fill->anchorMin.x, 0);
    EXPECT_EQ(s.fill->anchorMax.x, 0.25f);
    EXPECT_EQ(s.handle->anchorMin.x, 0.25f);
    EXPECT_EQ(s.handle->anchorMax.x, 0.25f);
    EXPECT_EQ(s.handle->anchorMax.y, 1);  // the other axis keeps its anchors
    EXPECT_EQ(widgetRectOf(s.fill->object()), (ScreenRect{{100, 300}, {50, 20}}));
    EXPECT_EQ(s.handle->pivotPosition(), Vec2(150, 310));
}

TEST(SliderDrag, PressAndDragSetTheValueFromThePointer) {
    SliderWorld s;
    Slider& sl = *s.slider;
    sl.setMaxValue(100);
    s.down({150, 310});  // a quarter of the way along
    EXPECT_FLOAT_EQ(sl.value(), 25);
    s.move({250, 900});  // off the slider: still dragging, y plays no part
    EXPECT_FLOAT_EQ(sl.value(), 75);
    s.move({500, 310});  // past the end
    EXPECT_FLOAT_EQ(sl.value(), 100);
    s.up();
    s.move({100, 310});  // released: moving no longer drags
    EXPECT_FLOAT_EQ(sl.value(), 100);
    EXPECT_EQ(s.heard, (std::vector<float>{25, 75, 100}));

    // Upright sliders read y.
    sl.direction = Slider::Direction::BottomToTop;
    sl.object().getComponent<UiRect>()->sizeDelta = {20, 200};
    s.down({105, 350});
    EXPECT_FLOAT_EQ(sl.value(), 25);

    // A slider that is not interactable ignores the pointer.
    s.up();
    sl.setInteractable(false);
    s.down({105, 450});
    s.move({105, 480});
    EXPECT_FLOAT_EQ(sl.value(), 25);
}
