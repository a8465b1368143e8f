#include "engine/ui/UiRect.h"

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
bool inUnitRange(Vec2 v) {
    return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
}

// The anchor box of a rect inside `parent`.
void anchorBox(const UiRect& r, const ScreenRect& parent, Vec2& lo, Vec2& hi) {
    lo = parent.min + parent.size * r.anchorMin;
    hi = parent.min + parent.size * r.anchorMax;
}
}  // namespace

ScreenRect UiRect::layoutIn(const ScreenRect& parent, float scale) const {
    Vec2 lo, hi;
    anchorBox(*this, parent, lo, hi);
    const Vec2 size = (hi - lo) + sizeDelta * scale;
    const Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition * scale;
    return {pivotAt - size * pivot, size};
}

WidgetFrame widgetFrameOf(const Object& object) {
    std::vector<const Object*> chain;  // the object, its parent, ..., its root
    for (const Object* o = &object; o; o = o->parent()) chain.push_back(o);
    // The topmost enabled canvas starts the layout at the screen, at its scale;
    // without one the screen at scale 1 does, and every rect up to the root counts.
    WidgetFrame frame{{Vec2(0), object.world().input().screenSize()}, 1};
    size_t start = chain.size();
    for (size_t i = chain.size(); i-- > 0;)
        if (const Canvas* c = chain[i]->getComponent<Canvas>(); c && c->enabled()) {
            frame.scale = c->scaleFactor();
            start = i;
            break;
        }
    for (size_t i = start; i-- > 0;)
        if (const UiRect* r = chain[i]->getComponent<UiRect>())
            frame.rect = r->layoutIn(frame.rect, frame.scale);
    return frame;
}

ScreenRect UiRect::rect() const {
    return widgetFrameOf(object()).rect;
}

Vec2 UiRect::pivotPosition() const {
    const ScreenRect r = rect();
    return r.min + r.size * pivot;
}

void UiRect::setPivotPosition(Vec2 pixels) {
    // A root canvas's rect is the screen, whatever its UiRect says.
    if (const Canvas* c = object().getComponent<Canvas>(); c && c->enabled() && c->isRoot()) return;
    const Object* parent = object().parent();
    const WidgetFrame frame =
        parent ? widgetFrameOf(*parent) : WidgetFrame{{Vec2(0), world().input().screenSize()}, 1};
    Vec2 lo, hi;
    anchorBox(*this, frame.rect, lo, hi);
    anchoredPosition = (pixels - (lo + (hi - lo) * pivot)) / frame.scale;
}

void UiRect::reflect(TypeBuilder<UiRect>& b) {
    b.field("anchorMin", &UiRect::anchorMin);
    b.field("anchorMax", &UiRect::anchorMax);
    b.field("pivot", &UiRect::pivot);
    b.field("anchoredPosition", &UiRect::anchoredPosition);
    b.field("sizeDelta", &UiRect::sizeDelta);
    b.check([](UiRect& r) {
        if (!inUnitRange(r.anchorMin)) throw CheckFailure{"anchorMin", "anchors must lie in 0..1"};
        if (!inUnitRange(r.anchorMax)) throw CheckFailure{"anchorMax", "anchors must lie in 0..1"};
        if (r.anchorMin.x > r.anchorMax.x || r.anchorMin.y > r.anchorMax.y)
            throw CheckFailure{"anchorMax", "must not be below or left of anchorMin"};
    });
}

}  // namespace engine
