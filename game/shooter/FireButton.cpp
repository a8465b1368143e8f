/*
 * Turns pointer presses on a widget into a virtual button of the input system. Press, release and
 * disable all go through hold, which changes state, button and image colour together and ignores a
 * call that changes nothing.
 */
#include "game/shooter/FireButton.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"

namespace game {

void FireButton::onEnable() {
    // A copy, so that a buttonName changed while enabled does not alter which button is released
    // and unregistered.
    registered_ = buttonName;
    world().input().registerButton(registered_);
    if (const engine::Image* image = getComponent<engine::Image>()) restColor_ = image->color;
}

void FireButton::onDisable() {
    // Released first, while registered_ still names the button for hold.
    hold(false);
    world().input().unregisterButton(registered_);
    registered_.clear();
}

void FireButton::onPointerDown(engine::Vec2) {
    hold(true);
}

void FireButton::onPointerUp(engine::Vec2) {
    hold(false);
}

void FireButton::hold(bool on) {
    if (held_ == on) return;
    held_ = on;
    if (!registered_.empty()) world().input().setButton(registered_, on);
    if (engine::Image* image = getComponent<engine::Image>())
        image->color = on ? pressedColor : restColor_;
}

void FireButton::reflect(engine::TypeBuilder<FireButton>& b) {
    b.field("buttonName", &FireButton::buttonName).field("pressedColor", &FireButton::pressedColor);
}

}  // namespace game
