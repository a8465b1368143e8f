#pragma once
// Angles for the swipe recognizer.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class CalculateScrip : public engine::Component {
public:
    // The slope of the line from `form` to `to` in degrees, in [-90, 90]: the
    // arc tangent of dy / dx (z ignored). It does not tell right from left; a
    // zero dx gives ±90, and 0 / 0 gives NaN.
    static float GetAngle(engine::Vec3 form, engine::Vec3 to);
    static float RadToDegree(float radius);
};

}  // namespace game
