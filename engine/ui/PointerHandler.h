#pragma once
// Pointer events of the widget layer, for components that want them (on-screen
// sticks, custom buttons). A component opts in by deriving from PointerHandler
// as well as from Component:
//
//   class Stick : public engine::Component, public engine::PointerHandler { ... };
//
// Events go to the first enabled handler found on the topmost widget under the
// pointer or on one of its parents (see UiSystem). Positions are screen pixels,
// y up. Each call comes in frame step 1, before start() and update(); a handler
// may change widgets, activate or destroy objects, or load a scene from it.
#include "engine/core/Math.h"

namespace engine {

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // The pointer went down over this handler's widgets.
    virtual void onPointerDown(Vec2 /*pixels*/) {}
    // The pointer moved while held, after going down over this handler
    // (wherever it is now).
    virtual void onDrag(Vec2 /*pixels*/) {}
    // The pointer that went down over this handler was released (anywhere).
    virtual void onPointerUp(Vec2 /*pixels*/) {}
    // Released over the same handler it went down on, right after onPointerUp.
    virtual void onPointerClick(Vec2 /*pixels*/) {}
    // The pointer came over / left this handler's widgets.
    virtual void onPointerEnter(Vec2 /*pixels*/) {}
    virtual void onPointerExit(Vec2 /*pixels*/) {}
};

}  // namespace engine
