#pragma once
// A rectangle on the screen in pixels, y growing upward (the pointer's frame).
#include "engine/core/Math.h"

namespace engine {

struct ScreenRect {
    Vec2 min{0};   // lower-left corner
    Vec2 size{0};  // may be negative when a layout squeezes a widget below nothing

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    // Edges included, so a point on the seam of two widgets hits the one on top.
    bool contains(Vec2 p) const {
        const Vec2 hi = max();
        return p.x >= min.x && p.y >= min.y && p.x <= hi.x && p.y <= hi.y;
    }
    bool operator==(const ScreenRect&) const = default;
};

}  // namespace engine
