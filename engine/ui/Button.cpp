/*
 * Sends pointer and scripted clicks through one interactable-and-enabled test, and registers
 * onClick with its load check.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::click() {
    if (interactable() && isActiveAndEnabled()) onClick.invoke();
}

void Button::onPointerClick(Vec2) {
    click();
}

void Button::reflect(TypeBuilder<Button>& b) {
    reflectSelectable(b);
    b.field("onClick", &Button::onClick);
    b.check([](Button& button) { checkCalls(button.onClick.calls, "onClick", false); });
}

}  // namespace engine
