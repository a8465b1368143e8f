/*
 * Keeps a line's list of points at the count asked for, gives each point in world space whichever
 * space it is stored in, and registers the fields with their check on width.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Object.h"

namespace engine {

void LineRenderer::setPositionCount(int count) {
    count = std::max(count, 0);
    // The last point is copied before the resize, so growing from 2 points to 4 makes both new
    // ones equal to point 1.
    const Vec3 fill = positions.empty() ? Vec3(0) : positions.back();
    positions.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::setPosition(int index, const Vec3& p) {
    assert(index >= 0 && index < positionCount());
    positions[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::worldPosition(size_t i) const {
    return useWorldSpace ? positions[i] : object().transformPoint(positions[i]);
}

void LineRenderer::reflect(TypeBuilder<LineRenderer>& b) {
    b.field("positions", &LineRenderer::positions)
        .field("width", &LineRenderer::width)
        .field("color", &LineRenderer::color)
        .field("useWorldSpace", &LineRenderer::useWorldSpace);
    b.check([](LineRenderer& l) {
        if (l.width < 0) throw CheckFailure{"width", "a line's width is not negative"};
    });
}

}  // namespace engine
