#pragma once
// The layout of one widget, relative to its parent widget's rect (the canvas's
// rect, the screen, for a canvas's direct children):
//   anchorMin, anchorMax  corners of the anchor box, as fractions 0..1 of the parent rect;
//                         equal values pin a point, different ones stretch with the parent
//   pivot                 the point of the widget (fractions of its own size) that
//                         anchoredPosition places and sizes grow around
//   anchoredPosition      the pivot's offset from its point in the anchor box (widget units)
//   sizeDelta             the size added to the anchor box's size (widget units); for
//                         pinned anchors it is the widget's size
// Widget units are the canvas's reference units; the canvas's scale factor turns
// them into pixels. An object under a canvas without a UiRect has its parent's rect.
// The object's own transform plays no part in widget layout.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/ScreenRect.h"

namespace engine {

class Object;

class UiRect final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The rect inside `parent` (pixels) with widget units of `scale` pixels.
    ScreenRect layoutIn(const ScreenRect& parent, float scale) const;
    // This widget's rect on the screen now, in pixels.
    ScreenRect rect() const;
    // Where the pivot is on the screen, in pixels; setting it moves the widget
    // (through anchoredPosition) so the pivot lands there.
    Vec2 pivotPosition() const;
    void setPivotPosition(Vec2 pixels);

    static void reflect(TypeBuilder<UiRect>& b);
};

// The frame a widget object is laid out in: its rect in pixels and the pixels
// per widget unit of its canvas (1 with no canvas, the rect then the screen).
struct WidgetFrame {
    ScreenRect rect;
    float scale = 1;
};
WidgetFrame widgetFrameOf(const Object& object);
// The rect of any object as a widget (see UiRect): its UiRect's, or its parent's.
inline ScreenRect widgetRectOf(const Object& object) {
    return widgetFrameOf(object).rect;
}

}  // namespace engine
