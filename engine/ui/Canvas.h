#pragma once
// The root of a set of widgets drawn over the scene. A canvas's rect is the
// whole screen; its widgets are authored in reference-resolution units and
// scaled to the real screen (Input::screenSize()) by one factor:
//   factor = 2 ^ lerp(log2(screen.x / ref.x), log2(screen.y / ref.y), matchWidthOrHeight)
// so 0 follows the width, 1 the height. Canvases draw (and take the pointer)
// in sortOrder, higher on top; equal orders by creation, later on top. A
// canvas inside another canvas is a plain group: it is laid out, scaled and
// sorted as part of the outer one.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/ScreenRect.h"

namespace engine {

class Canvas final : public Component {
public:
    Canvas();

    Vec2 referenceResolution{540, 960};
    float matchWidthOrHeight = 0;  // 0 width .. 1 height
    int sortOrder = 0;

    // Widget units to pixels for the current screen size.
    float scaleFactor() const;
    static float scaleFactorFor(Vec2 screenPixels, Vec2 referenceResolution, float match);
    // The screen, in pixels.
    ScreenRect rect() const;
    // No enabled canvas above it: it lays out and sorts its own widgets.
    bool isRoot() const;
    // Creation rank, the tie-break of equal sort orders.
    uint64_t serial() const { return serial_; }

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Canvas>& b);

private:
    uint64_t serial_;
};

}  // namespace engine
