/*
 * Turns the slope between two points, or a radian value, into degrees, without any stored state.
 */
#include "game/runner/CalculateScrip.h"

#include <cmath>

namespace game {

float CalculateScrip::GetAngle(engine::Vec3 form, engine::Vec3 to) {
    return std::atan((to.y - form.y) / (to.x - form.x)) * 180.0f / 3.1415927f;
}

float CalculateScrip::RadToDegree(float radius) {
    return radius * 180.0f / 3.1415927f;
}

}  // namespace game
