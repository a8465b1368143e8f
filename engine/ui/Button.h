#pragma once
// A push button. Its click runs when the pointer is released over the same
// button it went down on, the button is interactable, and it is enabled on an
// active object: first the authored onClick calls, then the listeners added in
// code. Load checks that every authored call names an operation of its target.
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/WidgetEvent.h"

namespace engine {

class Button final : public Selectable {
public:
    WidgetEvent<> onClick;

    // What a click does (also for automation): runs onClick when interactable
    // and enabled on an active object.
    void click();

    void onPointerClick(Vec2 pixels) override;

    static void reflect(TypeBuilder<Button>& b);
};

}  // namespace engine
