#include "engine/core/Math.h"

#include <cmath>

namespace engine {

namespace {
Quat axisAngle(const Vec3& axis, float degrees) {
    return glm::angleAxis(glm::radians(degrees), axis);
}
}  // namespace

Quat axisTurn(int axis, float degrees) {
    switch (axis) {
        case 0:
            return axisAngle({1, 0, 0}, degrees);
        case 1:
            return axisAngle({0, 1, 0}, degrees);
        default:
            return axisAngle({0, 0, 1}, degrees);
    }
}

namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    // Values a hair below 360 read as 0, which is what an author wrote.
    if (360.0f - r < 1e-4f) r = 0;
    return r;
}
}  // namespace

Quat quatFromEuler(const Vec3& e) {
    return axisTurn(1, e.y) * axisTurn(0, e.x) * axisTurn(2, e.z);
}

Vec3 eulerFromQuat(const Quat& qIn) {
    // R = Ry(yaw) * Rx(pitch) * Rz(roll); read the angles back off the matrix.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: m[col][row].
    const float r12 = m[2][1];  // row 1, col 2 = -sin(pitch)
    float pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, -r12)));
    float yaw, roll;
    if (std::fabs(r12) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);   // r02, r22
        roll = std::atan2(m[0][1], m[1][1]);  // r10, r11
    } else {
        // Looking straight up or down: roll folds into yaw.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    return {wrap360(glm::degrees(pitch)), wrap360(glm::degrees(yaw)), wrap360(glm::degrees(roll))};
}

}  // namespace engine
