#pragma once
// Vectors, colours and rotations. World axes: x right, y up, z forward.
// Euler angles are in degrees: x pitch (positive looks down), y yaw (positive
// turns +z toward +x), z roll; they compose as roll first, then pitch, then yaw.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline float clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// Linear interpolation with the factor clamped to [0, 1].
inline float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}
inline Vec2 lerp(const Vec2& a, const Vec2& b, float t) {
    return a + (b - a) * clamp01(t);
}

Quat quatFromEuler(const Vec3& degrees);
// The turn about one axis (0 x, 1 y, 2 z) that quatFromEuler composes as
// y * x * z: a product of these equals quatFromEuler to the bit.
Quat axisTurn(int axis, float degrees);
// Euler angles of a rotation, each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);

inline Vec3 forwardOf(const Quat& q) {
    return q * Vec3(0, 0, 1);
}
inline Vec3 rightOf(const Quat& q) {
    return q * Vec3(1, 0, 0);
}
inline Vec3 upOf(const Quat& q) {
    return q * Vec3(0, 1, 0);
}

}  // namespace engine
