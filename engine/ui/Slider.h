#pragma once
// A value between minValue and maxValue, shown by a fill and a handle and set
// by dragging. The value is always clamped to the range and, with
// wholeNumbers, rounded to the nearest whole number (halves away from zero).
// setValue notifies onValueChanged (authored calls, then listeners, with the
// new value) when the value changes; setValueWithoutNotify does not. Changing
// the range or wholeNumbers re-applies the rules to the value, notifying.
//
// The fill's and the handle's UiRects follow the value along the direction:
// the fill's anchors span from the start to the value, the handle's anchors
// both sit at the value. Pressing on the slider and dragging sets the value
// from the pointer's place along the slider's own rect (x for LeftToRight, y
// for BottomToTop), when interactable.
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/WidgetEvent.h"

namespace engine {

class Slider final : public Selectable {
public:
    enum class Direction { LeftToRight = 0, BottomToTop = 1 };

    Direction direction = Direction::LeftToRight;
    Ref<UiRect> fillRect;
    Ref<UiRect> handleRect;
    WidgetEvent<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // The value as a fraction of the range (0 for an empty range).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);

    void awake() override;
    void onPointerDown(Vec2 pixels) override;
    void onDrag(Vec2 pixels) override;

    static void reflect(TypeBuilder<Slider>& b);

private:
    float constrain(float v) const;
    void set(float v, bool notify);
    void setFromPointer(Vec2 pixels);
    void updateVisuals();

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace engine

LR_ENUM_NAMES(engine::Slider::Direction, {"LeftToRight", 0}, {"BottomToTop", 1});
