#pragma once
// The widget layer of a world: the canvases, what is drawn in which order, and
// the routing of the primary pointer to widgets. Made on first use, by the
// first canvas enabled (uiOf).
//
// Draw order, back to front: root canvases by sortOrder (then creation), and
// within a canvas its objects depth first, a parent before its children and
// earlier siblings before later ones; on one object, graphics in component
// order. Only graphics enabled on active objects are listed.
//
// Pointer routing, in frame step 1 (afterInput), on frames where the pointer
// went down, went up or moved:
//   - the hit is the topmost listed graphic with raycastTarget whose rect holds
//     the pointer; its handler is the first enabled PointerHandler (Button,
//     Slider, or a game component) on its object or, failing that, on the
//     nearest parent that has one
//   - enter/exit go to the handler under the pointer while it is held or the
//     pointer moves without being held (a mouse hovering); a release ends the
//     hover (a finger lifts)
//   - down goes to the handler hit; drag (each frame the held pointer moves) and
//     up go to that same handler, while it is enabled on an active object;
//     click follows up when the release hits that same handler
//   - a release and a new press in one frame are handled in that order; a
//     press and a release in one frame make a tap
#include <cstdint>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/ui/ScreenRect.h"

namespace engine {

class Canvas;
class Graphic;
class Shadow;
class PointerHandler;

// One graphic to draw: where, in which colour, at which scale.
struct WidgetDraw {
    const Graphic* graphic = nullptr;  // graphic->kind() tells an Image from a Text
    ScreenRect rect;                   // pixels, y up
    Color color;                       // graphic->drawColor()
    float scale = 1;                   // pixels per widget unit (font sizes, shadow offsets)
    int sortOrder = 0;                 // of the canvas
    const Shadow* shadow = nullptr;    // an enabled Shadow on the graphic's object
};

class UiSystem final : public System {
public:
    // Every graphic to draw now, back to front (replaces `out`'s contents).
    void drawList(World& world, std::vector<WidgetDraw>& out) const;

    // The topmost raycast-target graphic at a point, or nullptr.
    const Graphic* graphicAt(World& world, Vec2 pixels) const;

    // The pointer is over a widget that takes it (as of this frame's routing).
    // Game input checks it when the pointer goes down, so a swipe that begins
    // on a button or a panel is not taken as a swipe.
    bool pointerOverWidget() const { return overWidget_; }
    // The latest press began over such a widget (true from the frame the
    // pointer went down through the frame it went up, and until the next press).
    bool pressBeganOverWidget() const { return pressOverWidget_; }

    void afterInput(World& world) override;

    // Used by canvases.
    void add(Canvas& canvas);
    void remove(Canvas& canvas);

private:
    struct Hit {
        const Graphic* graphic = nullptr;
        Ref<Component> handler;
    };
    Hit hitAt(World& world, Vec2 pixels) const;
    static PointerHandler* live(const Ref<Component>& c);
    void press(const Hit& hit, Vec2 pixels);
    void release(const Hit& hit, Vec2 pixels);
    void hover(const Ref<Component>& handler, Vec2 pixels);
    void routeTouches(World& world);

    std::vector<Ref<Canvas>> canvases_;
    mutable std::vector<WidgetDraw> scratch_;  // kept to spare the allocations
    mutable std::vector<const Canvas*> rootScratch_;
    Ref<Component> pressed_;
    Ref<Component> hovered_;
    Vec2 lastPointer_{0};
    struct TouchPress {
        int64_t id = 0;
        Ref<Component> handler;
        Vec2 last{0};
    };
    std::vector<TouchPress> touchPresses_;
    bool overWidget_ = false;
    bool pressOverWidget_ = false;
};

// The widget layer of a world, made on first use.
UiSystem& uiOf(World& world);

}  // namespace engine
