/*
 * Converts a drag on the widget into an offset from its rest position, which moves the widget and,
 * divided by the range, becomes the axis values. onEnable must run first: it takes the rest
 * position and registers the axes that the drag and release handlers write to. After a change of
 * screen size, update reads the rest position again for three frames in which the stick is not
 * held.
 */
#include "game/shooter/JoystickScrip.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"

namespace game {

namespace {

// Toward zero to a whole number of pixels, then into the range.
float stickOffset(float delta, int range) {
    // The first clamp keeps the value within what a 32-bit int can hold, as an out-of-range
    // conversion is undefined. range must not be negative. With range 100, 37.9 gives 37 and -250
    // gives -100.
    const int whole = int(std::clamp(delta, -2.0e9f, 2.0e9f));
    return float(std::clamp(whole, -range, range));
}

}  // namespace

void JoystickScrip::onEnable() {
    rect_ = getComponent<engine::UiRect>();
    if (const engine::UiRect* rect = rect_.get()) startPos = rect->pivotPosition();
    screen_ = world().input().screenSize();
    useX = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyHorizontal;
    useY = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyVertical;
    engine::Input& input = world().input();
    if (useX) {
        // Copied, so onDisable unregisters this name even if horizontalAxisName has changed since.
        horizontalVirtualAxis = horizontalAxisName;
        input.registerAxis(horizontalVirtualAxis);
    }
    if (useY) {
        verticalVirtualAxis = verticalAxisName;
        input.registerAxis(verticalVirtualAxis);
    }
}

void JoystickScrip::onDisable() {
    engine::Input& input = world().input();
    if (!horizontalVirtualAxis.empty()) input.unregisterAxis(horizontalVirtualAxis);
    if (!verticalVirtualAxis.empty()) input.unregisterAxis(verticalVirtualAxis);
    horizontalVirtualAxis.clear();
    verticalVirtualAxis.clear();
}

void JoystickScrip::update() {
    // Laying out costs a walk up the widget tree, so only after a change of
    // size, for the frames the canvas takes to follow it.
    const engine::Vec2 screen = world().input().screenSize();
    if (screen != screen_) {
        screen_ = screen;
        relayout_ = 3;
    }
    // While held, the pivot is displaced from its rest, so it must not be read as startPos;
    // relayout_ keeps its count until the release.
    if (held_ || relayout_ == 0) return;
    --relayout_;
    if (const engine::UiRect* rect = rect_.get()) startPos = rect->pivotPosition();
}

void JoystickScrip::onDrag(engine::Vec2 pixels) {
    held_ = true;
    const float range = float(MovementRange);
    // Each axis is limited on its own, so the reach is a square: at range 100 a drag of (250, -40)
    // gives (100, -40) and axis values of 1 and -0.4. An unused axis stays at 0.
    const engine::Vec2 offset{useX ? stickOffset(pixels.x - startPos.x, MovementRange) : 0,
                              useY ? stickOffset(pixels.y - startPos.y, MovementRange) : 0};
    moveTo(startPos + offset);
    UpdateVirtualAxes(range > 0 ? offset / range : engine::Vec2(0));
}

void JoystickScrip::onPointerUp(engine::Vec2) {
    held_ = false;
    moveTo(startPos);
    UpdateVirtualAxes(engine::Vec2(0));
}

void JoystickScrip::moveTo(engine::Vec2 pixels) {
    if (engine::UiRect* rect = rect_.get()) rect->setPivotPosition(pixels);
}

void JoystickScrip::UpdateVirtualAxes(engine::Vec2 value) {
    engine::Input& input = world().input();
    if (useX && !horizontalVirtualAxis.empty()) input.setAxis(horizontalVirtualAxis, value.x);
    if (useY && !verticalVirtualAxis.empty()) input.setAxis(verticalVirtualAxis, value.y);
}

void JoystickScrip::reflect(engine::TypeBuilder<JoystickScrip>& b) {
    b.field("MovementRange", &JoystickScrip::MovementRange)
        .field("axesToUse", &JoystickScrip::axesToUse)
        .field("horizontalAxisName", &JoystickScrip::horizontalAxisName)
        .field("verticalAxisName", &JoystickScrip::verticalAxisName)
        .field("startPos", &JoystickScrip::startPos)
        .field("useX", &JoystickScrip::useX)
        .field("useY", &JoystickScrip::useY)
        .field("horizontalVirtualAxis", &JoystickScrip::horizontalVirtualAxis)
        .field("verticalVirtualAxis", &JoystickScrip::verticalVirtualAxis)
        .check([](JoystickScrip& j) {
            // This also keeps the clamp bounds in stickOffset in order.
            if (j.MovementRange < 1)
                throw engine::CheckFailure{"MovementRange", "the stick moves at least 1 pixel"};
        });
}

}  // namespace game
