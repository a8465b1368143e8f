#pragma once
// Exact overlap tests of the simple collision shapes, for trigger pairs.
// Shapes are closed: two that just touch overlap. No margin or tolerance is
// added, so a box has its full size and sharp corners.
#include "engine/core/Math.h"

namespace engine {

struct OverlapSphere {
    Vec3 center{0};
    float radius = 0;
};

// Every point within `radius` of the segment from `a` to `b`.
struct OverlapCapsule {
    Vec3 a{0}, b{0};
    float radius = 0;
};

// An oriented box: `axes` are its unit edge directions, `half` its half sizes
// along them.
struct OverlapBox {
    Vec3 center{0};
    Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 half{0};
};

bool overlaps(const OverlapSphere& a, const OverlapSphere& b);
bool overlaps(const OverlapSphere& a, const OverlapCapsule& b);
bool overlaps(const OverlapSphere& a, const OverlapBox& b);
bool overlaps(const OverlapCapsule& a, const OverlapCapsule& b);
bool overlaps(const OverlapCapsule& a, const OverlapBox& b);
bool overlaps(const OverlapBox& a, const OverlapBox& b);

// Squared distances the tests are built on (0 when the two meet).
float distanceSquared(const Vec3& p, const Vec3& a, const Vec3& b);  // point to segment
float distanceSquared(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1);  // segments
float distanceSquared(const Vec3& a, const Vec3& b, const OverlapBox& box);  // segment to box

}  // namespace engine
