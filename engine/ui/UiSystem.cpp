/*
 * Flattens the enabled canvases into a list of widgets ordered back to front, and routes pointer
 * and touch events with that same list. Hit tests walk it backwards, so the widget drawn last is
 * hit first. Handlers are kept as Refs and looked up again through live() before each call, since
 * an earlier callback may have deactivated them. afterInput() handles touches first, then the
 * pointer, whose hover and press are tracked separately.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

// Lists the graphics of one canvas's tree, depth first, laying out on the way.
// The canvas's own object is the screen (`ownRect` false), whatever UiRect it carries.
void collect(const Object& o, const ScreenRect& parentRect, float scale, int sortOrder,
             std::vector<WidgetDraw>& out, bool ownRect = true) {
    // Prunes the whole subtree, children included.
    if (!o.activeInHierarchy()) return;
    ScreenRect rect = parentRect;
    const Shadow* shadow = nullptr;
    const size_t firstGraphic = out.size();
    bool laidOut = false;
    for (size_t i = 0; i < o.componentCount(); ++i) {
        Component& c = o.component(i);
        // Layout is data: a rect counts enabled or not (the first one, as everywhere).
        if (auto* r = dynamic_cast<const UiRect*>(&c)) {
            if (!laidOut && ownRect) rect = r->layoutIn(parentRect, scale);
            laidOut = true;
        } else if (!c.isActiveAndEnabled()) {
            continue;
        } else if (auto* s = dynamic_cast<const Shadow*>(&c)) {
            shadow = s;
        } else if (auto* g = dynamic_cast<const Graphic*>(&c)) {
            out.push_back({g, {}, g->drawColor(), scale, sortOrder, nullptr});
        }
    }
    // Filled in after the loop because a graphic may precede the UiRect or Shadow among the
    // object's components.
    for (size_t i = firstGraphic; i < out.size(); ++i) {
        out[i].rect = rect;
        out[i].shadow = shadow;
    }
    // Children follow their parent's graphics, so they draw over them, and later siblings over
    // earlier ones. A nested canvas takes this path too: its UiRect counts, and the outer scale
    // and order apply.
    for (size_t i = 0; i < o.childCount(); ++i) collect(o.child(i), rect, scale, sortOrder, out);
}

}  // namespace

UiSystem& uiOf(World& world) {
    if (auto* ui = world.system<UiSystem>()) return *ui;
    world.addSystem(std::make_unique<UiSystem>());
    // Asked for again because ownership of the new system has moved into the world.
    return *world.system<UiSystem>();
}

void UiSystem::add(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.emplace_back(canvas);
}

void UiSystem::remove(Canvas& canvas) {
    // Also sweeps out references that have become empty.
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

void UiSystem::drawList(World& world, std::vector<WidgetDraw>& out) const {
    out.clear();
    std::vector<const Canvas*>& roots = rootScratch_;
    roots.clear();
    for (const auto& ref : canvases_)
        if (const Canvas* c = ref.get(); c && c->isActiveAndEnabled() && c->isRoot())
            roots.push_back(c);
    // std::sort is not stable, so serial() settles equal orders. Canvases with (order, serial) of
    // (0, 3), (1, 1), (0, 2) draw as serials 2, 3, 1.
    std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder
                                            : a->serial() < b->serial();
    });
    const ScreenRect screen{Vec2(0), world.input().screenSize()};
    for (const Canvas* c : roots)
        collect(c->object(), screen, c->scaleFactor(), c->sortOrder, out, false);
}

UiSystem::Hit UiSystem::hitAt(World& world, Vec2 pixels) const {
    // Lays everything out again on each call, so a hit reflects changes made by handlers earlier
    // in the frame.
    drawList(world, scratch_);
    Hit hit;
    for (size_t i = scratch_.size(); i-- > 0;) {
        const WidgetDraw& d = scratch_[i];
        if (d.graphic->raycastTarget && d.rect.contains(pixels)) {
            hit.graphic = d.graphic;
            break;
        }
    }
    // A graphic without a handler is still a hit: it blocks what lies below though nobody receives
    // the event.
    if (!hit.graphic) return hit;
    // The nearest object wins, and within one object the component listed first.
    for (const Object* o = &hit.graphic->object(); o; o = o->parent())
        for (size_t i = 0; i < o->componentCount(); ++i) {
            Component& c = o->component(i);
            if (c.isActiveAndEnabled() && dynamic_cast<PointerHandler*>(&c)) {
                hit.handler = &c;
                return hit;
            }
        }
    return hit;
}

const Graphic* UiSystem::graphicAt(World& world, Vec2 pixels) const {
    return hitAt(world, pixels).graphic;
}

PointerHandler* UiSystem::live(const Ref<Component>& ref) {
    Component* c = ref.get();
    // The cast goes sideways from Component to PointerHandler, two unrelated bases of the same
    // object.
    return c && c->isActiveAndEnabled() ? dynamic_cast<PointerHandler*>(c) : nullptr;
}

void UiSystem::hover(const Ref<Component>& handler, Vec2 pixels) {
    // Moving between widgets that share a handler raises no exit or enter.
    if (hovered_ == handler) return;
    PointerHandler* old = live(hovered_);
    hovered_ = handler;
    if (old) old->onPointerExit(pixels);
    // Looked up only after the exit call, which may have deactivated the new handler.
    if (PointerHandler* now = live(hovered_)) now->onPointerEnter(pixels);
}

void UiSystem::press(const Hit& hit, Vec2 pixels) {
    pressOverWidget_ = hit.graphic != nullptr;
    pressed_ = hit.handler;
    if (PointerHandler* h = live(pressed_)) h->onPointerDown(pixels);
}

void UiSystem::release(const Hit& hit, Vec2 pixels) {
    const Ref<Component> target = pressed_;
    // Cleared before the callbacks, so the press is already over when they run.
    pressed_.reset();
    PointerHandler* h = live(target);
    if (!h) return;
    h->onPointerUp(pixels);
    // The handler may have gone inactive in onPointerUp.
    if (hit.handler == target && (h = live(target))) h->onPointerClick(pixels);
}

void UiSystem::routeTouches(World& world) {
    const Input& in = world.input();
    const auto pressOf = [this](int64_t id) {
        return std::find_if(touchPresses_.begin(), touchPresses_.end(),
                            [id](const TouchPress& p) { return p.id == id; });
    };
    for (const Input::Touch& t : in.touches()) {
        auto it = pressOf(t.id);
        if (t.down) {
            const Hit hit = hitAt(world, t.position);
            // No press is recorded for a touch that starts off the widgets, so its later moves and
            // release are ignored here.
            if (!hit.graphic) continue;
            if (it == touchPresses_.end())
                it = touchPresses_.insert(touchPresses_.end(), TouchPress{t.id, {}, t.position});
            it->handler = hit.handler;
            it->last = t.position;
            if (PointerHandler* h = live(hit.handler)) h->onPointerDown(t.position);
        } else if (it != touchPresses_.end() && t.held && t.position != it->last) {
            it->last = t.position;
            if (PointerHandler* h = live(it->handler)) h->onDrag(t.position);
        }
        // Not an else branch: a touch that goes down and up within one frame must still get its
        // release and click.
        if (t.up && it != touchPresses_.end()) {
            // Copied out first, since the erase destroys the entry.
            const Ref<Component> target = it->handler;
            touchPresses_.erase(it);
            PointerHandler* h = live(target);
            if (!h) continue;
            h->onPointerUp(t.position);
            // Tested anew after onPointerUp, which may have moved or hidden the widget; a click
            // needs the same handler still under the finger.
            if (hitAt(world, t.position).handler == target && (h = live(target)))
                h->onPointerClick(t.position);
        }
    }
    // A press whose finger the input no longer lists (taken, or let go)
    // ends without a click.
    std::erase_if(touchPresses_, [&](const TouchPress& p) {
        for (const Input::Touch& t : in.touches())
            if (t.id == p.id) return false;
        // With no current position to report, the last recorded one is sent.
        if (PointerHandler* h = live(p.handler)) h->onPointerUp(p.last);
        return true;
    });
}

void UiSystem::afterInput(World& world) {
    // Leftover presses also need a pass when no touches remain, or they would never be ended.
    if (!world.input().touches().empty() || !touchPresses_.empty()) routeTouches(world);
    const Input& in = world.input();
    const Vec2 pos = in.pointerPosition();
    // The three flags separate mixed frames. Up and down with held means an old press ended and a
    // new one began, so release comes first; up and down without held is a tap.
    const bool down = in.pointerWentDown(), up = in.pointerWentUp(), held = in.pointerHeld();
    const bool moved = pos != lastPointer_;
    lastPointer_ = pos;
    // An idle pointer costs no hit test; hover and overWidget_ keep their last values.
    if (!down && !up && !moved) return;

    const Hit hit = hitAt(world, pos);
    overWidget_ = hit.graphic != nullptr;

    // 1. The release of a press from an earlier frame.
    if (up && (held || !down)) release(hit, pos);
    // 2. A new press, entering first (a press that ends within the frame is a
    //    tap); or a drag, after the hover has moved on.
    if (down) {
        if (hit.graphic) world.input().giveMousePressToWidget();
        // The hovered flag of a Selectable is thus set before its pressed flag.
        hover(hit.handler, pos);
        press(hit, pos);
        if (up && !held) release(hit, pos);
    } else if (held && moved) {
        hover(hit.handler, pos);
        // Drags stay with the handler that was pressed, even while hover moves to another one.
        if (PointerHandler* h = live(pressed_)) h->onDrag(pos);
    }
    // 3. A lifted finger leaves; a mouse moving unpressed hovers.
    if (!held && up)
        hover({}, pos);
    else if (!held && moved)
        hover(hit.handler, pos);
}

}  // namespace engine
