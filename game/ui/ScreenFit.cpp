/*
 * Start and every update run the same fit, which rewrites the match value of the object's canvas.
 */
#include "game/ui/ScreenFit.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

namespace game {

float ScreenFit::matchFor(engine::Vec2 screen, engine::Vec2 ref) {
    // Written as a negation so that NaN sizes, like zero or negative ones, give 0.
    if (!(screen.x > 0 && screen.y > 0 && ref.x > 0 && ref.y > 0)) return 0;
    // Compared as cross products: no division, exact at the reference's own shape.
    return screen.x * ref.y > ref.x * screen.y ? 1.0f : 0.0f;
}

void ScreenFit::start() {
    fit();
}

void ScreenFit::update() {
    fit();
}

void ScreenFit::fit() {
    // An object without a canvas is left alone.
    if (auto* canvas = object().getComponent<engine::Canvas>())
        canvas->matchWidthOrHeight =
            matchFor(world().input().screenSize(), canvas->referenceResolution);
}

void ScreenFit::reflect(engine::TypeBuilder<ScreenFit>&) {}

}  // namespace game
