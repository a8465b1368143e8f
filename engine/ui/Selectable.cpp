/*
 * Keeps three flags (interactable, hovered, pressed) and derives the state from them on demand.
 * Event methods change a flag and then call applyTint(), which pushes the matching colour to the
 * target graphic. Writing to colors directly shows only at the next applyTint().
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Object.h"

namespace engine {

void ColorBlock::reflect(RecordBuilder<ColorBlock>& b) {
    b.field("normalColor", &ColorBlock::normalColor);
    b.field("highlightedColor", &ColorBlock::highlightedColor);
    b.field("pressedColor", &ColorBlock::pressedColor);
    b.field("disabledColor", &ColorBlock::disabledColor);
}

void Selectable::setInteractable(bool on) {
    interactable_ = on;
    applyTint();
}

Selectable::State Selectable::state() const {
    // The order is the priority: a held, hovered widget is Pressed, and Disabled beats both.
    if (!interactable_) return State::Disabled;
    if (pressed_) return State::Pressed;
    if (hovered_) return State::Highlighted;
    return State::Normal;
}

void Selectable::applyTint() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    switch (state()) {
        case State::Normal:
            g->setTint(colors.normalColor);
            break;
        case State::Highlighted:
            g->setTint(colors.highlightedColor);
            break;
        case State::Pressed:
            g->setTint(colors.pressedColor);
            break;
        case State::Disabled:
            g->setTint(colors.disabledColor);
            break;
    }
}

void Selectable::awake() {
    if (!targetGraphic) targetGraphic = object().getComponent<Graphic>();
}

void Selectable::onEnable() {
    applyTint();
}

void Selectable::onDisable() {
    // UiSystem sends no exit or release to an inactive handler, so the flags are cleared here, or
    // the widget would come back looking hovered or pressed.
    hovered_ = pressed_ = false;
    if (Graphic* g = targetGraphic.get()) g->setTint({1, 1, 1, 1});
}

void Selectable::onPointerDown(Vec2) {
    if (!interactable_) return;
    pressed_ = true;
    applyTint();
}

void Selectable::onPointerUp(Vec2) {
    // Not guarded by interactable_, so a press still ends if the widget was disabled while held.
    pressed_ = false;
    applyTint();
}

void Selectable::onPointerEnter(Vec2) {
    hovered_ = true;
    applyTint();
}

void Selectable::onPointerExit(Vec2) {
    hovered_ = false;
    applyTint();
}

}  // namespace engine
