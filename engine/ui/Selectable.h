#pragma once
// The common part of the widgets the player works (Button, Slider): the
// interactable flag and the tint they give their target graphic by state,
//   disabled     not interactable
//   pressed      the pointer went down on it and is still held
//   highlighted  the pointer is over it
//   normal       otherwise
// The tint is applied at once on every change of state. A Selectable takes
// pointer events (it is a PointerHandler) also when not interactable, so it
// still hides what lies under it; it just does nothing with them.
#include "engine/core/Codec.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    static void reflect(RecordBuilder<ColorBlock>& b);
};

class Selectable : public Component, public PointerHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    // The graphic tinted by state; when none is authored, the graphic on the
    // same object (taken when the component wakes).
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    State state() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    void onPointerDown(Vec2 pixels) override;
    void onPointerUp(Vec2 pixels) override;
    void onPointerEnter(Vec2 pixels) override;
    void onPointerExit(Vec2 pixels) override;

protected:
    template <class T>
    static void reflectSelectable(TypeBuilder<T>& b) {
        b.template field<bool>("interactable", &T::interactable_);
        b.template field<Ref<Graphic>>("targetGraphic", &T::targetGraphic);
        b.template field<ColorBlock>("colors", &T::colors);
    }
    void applyTint();

    bool interactable_ = true;
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace engine
