/*
 * Funnels value changes made through the setters and the pointer into set(), which constrains,
 * stores, moves the fill and handle, and then notifies. Loaded fields bypass the setters, so
 * awake() applies the same constraint and refreshes the visuals without notifying. Pointer input
 * becomes a fraction of the slider's own rect and enters through setNormalizedValue().
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"

namespace engine {

namespace {
bool whole(float v) {
    return std::round(v) == v;
}
}  // namespace

float Slider::constrain(float v) const {
    // The range may be authored either way round.
    const float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    // std::clamp needs lo <= hi, hence the sorted bounds above.
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::set(float v, bool notify) {
    v = constrain(v);
    // Compared after constraining, so pushing past an end already reached does not notify.
    const bool changed = v != value_;
    value_ = v;
    // Runs even when the value is unchanged, because a new range moves the handle too: value 5
    // goes from 0.5 to 0.25 when the maximum rises from 10 to 20. It also precedes the event, so
    // listeners see the visuals up to date.
    updateVisuals();
    if (changed && notify) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) {
    set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

float Slider::normalizedValue() const {
    // Avoids dividing by zero. A reversed range still works: from 10 to 0, value 2.5 gives -7.5 /
    // -10 = 0.75.
    if (maxValue_ == minValue_) return 0;
    return clamp01((value_ - minValue_) / (maxValue_ - minValue_));
}

void Slider::setNormalizedValue(float t) {
    setValue(minValue_ + (maxValue_ - minValue_) * clamp01(t));
}

void Slider::setMinValue(float v) {
    minValue_ = v;
    // Feeding the current value back through setValue() pulls it into the new range: 0.5 becomes
    // 0.8 when the minimum rises to 0.8.
    setValue(value_);
}

void Slider::setMaxValue(float v) {
    maxValue_ = v;
    setValue(value_);
}

void Slider::setWholeNumbers(bool on) {
    wholeNumbers_ = on;
    setValue(value_);
}

void Slider::updateVisuals() {
    const int axis = direction == Direction::LeftToRight ? 0 : 1;
    const float t = normalizedValue();
    if (UiRect* fill = fillRect.get()) {
        // Only the anchors on the slider's axis are written; the other axis and sizeDelta keep
        // their authored layout.
        fill->anchorMin[axis] = 0;
        fill->anchorMax[axis] = t;
    }
    if (UiRect* handle = handleRect.get()) handle->anchorMin[axis] = handle->anchorMax[axis] = t;
}

void Slider::awake() {
    // Must come before Selectable::awake(), which would otherwise fill an empty target with the
    // graphic on the slider's own object.
    if (!targetGraphic && handleRect) targetGraphic = handleRect->object().getComponent<Graphic>();
    Selectable::awake();
    value_ = constrain(value_);
    updateVisuals();
}

void Slider::setFromPointer(Vec2 pixels) {
    if (!interactable()) return;
    const ScreenRect r = widgetRectOf(object());
    const int axis = direction == Direction::LeftToRight ? 0 : 1;
    // A squeezed rect can have zero or negative size, which would break the division below.
    // Normally, pixel 150 on a rect from 100 with size 200 gives 0.25.
    if (r.size[axis] <= 0) return;
    setNormalizedValue((pixels[axis] - r.min[axis]) / r.size[axis]);
}

void Slider::onPointerDown(Vec2 pixels) {
    // The base goes first, so listeners of the value change already find the slider in its pressed
    // state.
    Selectable::onPointerDown(pixels);
    setFromPointer(pixels);
}

void Slider::onDrag(Vec2 pixels) {
    // The pointer may be far outside the rect; setNormalizedValue() clamps the fraction, so the
    // value stops at the ends.
    setFromPointer(pixels);
}

void Slider::reflect(TypeBuilder<Slider>& b) {
    reflectSelectable(b);
    b.field("minValue", &Slider::minValue_);
    b.field("maxValue", &Slider::maxValue_);
    b.field("wholeNumbers", &Slider::wholeNumbers_);
    b.field("value", &Slider::value_);
    b.field("direction", &Slider::direction);
    b.field("fillRect", &Slider::fillRect);
    b.field("handleRect", &Slider::handleRect);
    b.field("onValueChanged", &Slider::onValueChanged);
    b.check([](Slider& s) {
        if (s.minValue_ > s.maxValue_)
            throw CheckFailure{"maxValue", "must not be less than minValue"};
        if (s.value_ < s.minValue_ || s.value_ > s.maxValue_)
            throw CheckFailure{"value", "must lie from minValue to maxValue"};
        if (s.wholeNumbers_) {
            if (!whole(s.minValue_))
                throw CheckFailure{"minValue", "must be a whole number (wholeNumbers)"};
            if (!whole(s.maxValue_))
                throw CheckFailure{"maxValue", "must be a whole number (wholeNumbers)"};
            if (!whole(s.value_))
                throw CheckFailure{"value", "must be a whole number (wholeNumbers)"};
        }
        checkCalls(s.onValueChanged.calls, "onValueChanged", true);
    });
}

}  // namespace engine
