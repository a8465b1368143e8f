#pragma once
// Keeps a canvas's whole reference box on the screen, whichever way the
// screen is held: on a screen wider than the reference the canvas follows the
// height, on a narrower one the width. Portrait phones of any length and wide
// desktop windows then show every widget at its authored place and never
// crowd one onto another. Sits on the object of the canvas it fits.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class ScreenFit : public engine::Component {
public:
    // Before the first layout, and every frame after, since the window may be resized.
    void start() override;
    void update() override;

    // The canvas's match for a screen: 1 (follow the height) when the screen
    // is wider than the reference, else 0 (follow the width).
    static float matchFor(engine::Vec2 screenPixels, engine::Vec2 referenceResolution);

    static void reflect(engine::TypeBuilder<ScreenFit>& b);

private:
    void fit();
};

}  // namespace game
