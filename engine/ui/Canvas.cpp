/*
 * Adds a canvas to the world's UiSystem while it is enabled and turns the screen size into a pixel
 * scale. Size and scale are read from Input on each call, so nothing here is cached across a
 * resize. UiSystem filters by isRoot() and breaks sorting ties with serial().
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
uint64_t gNextSerial = 0;
}

Canvas::Canvas() : serial_(++gNextSerial) {}

float Canvas::scaleFactorFor(Vec2 screen, Vec2 ref, float match) {
    // Blending logarithms lets doubling and halving cancel: ratios 2 and 0.5 at match 0.5 give 2^0
    // = 1, where a plain average gives 1.25.
    const float logW = std::log2(screen.x / ref.x);
    const float logH = std::log2(screen.y / ref.y);
    return std::exp2(logW + (logH - logW) * match);
}

float Canvas::scaleFactor() const {
    return scaleFactorFor(world().input().screenSize(), referenceResolution, matchWidthOrHeight);
}

ScreenRect Canvas::rect() const {
    return {Vec2(0), world().input().screenSize()};
}

bool Canvas::isRoot() const {
    for (const Object* o = object().parent(); o; o = o->parent())
        if (const Canvas* c = o->getComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

void Canvas::onEnable() {
    uiOf(world()).add(*this);
}

void Canvas::onDisable() {
    // Not uiOf(), which would create a system just to remove from it.
    if (auto* ui = world().system<UiSystem>()) ui->remove(*this);
}

void Canvas::reflect(TypeBuilder<Canvas>& b) {
    b.field("referenceResolution", &Canvas::referenceResolution);
    b.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    b.field("sortOrder", &Canvas::sortOrder);
    b.check([](Canvas& c) {
        // Written as a negated test so that NaN fails too; scaleFactorFor() divides by both sides.
        if (!(c.referenceResolution.x > 0 && c.referenceResolution.y > 0))
            throw CheckFailure{"referenceResolution", "both sides must be greater than 0"};
        if (c.matchWidthOrHeight < 0 || c.matchWidthOrHeight > 1)
            throw CheckFailure{"matchWidthOrHeight", "must be from 0 (width) to 1 (height)"};
    });
}

}  // namespace engine
