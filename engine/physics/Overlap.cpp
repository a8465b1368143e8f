#include "engine/physics/Overlap.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float sq(float x) {
    return x * x;
}

// Squared distance from a point in the box's frame to the box.
float outside(const Vec3& local, const Vec3& half) {
    float d = 0;
    for (int i = 0; i < 3; ++i) d += sq(std::max(0.0f, std::abs(local[i]) - half[i]));
    return d;
}

Vec3 toBox(const Vec3& p, const OverlapBox& box) {
    const Vec3 d = p - box.center;
    return {glm::dot(d, box.axes[0]), glm::dot(d, box.axes[1]), glm::dot(d, box.axes[2])};
}

// Every entry exactly 0 or 1, one 1 in each row and each column.
bool permutation(const float (&m)[3][3]) {
    int rows[3] = {0, 0, 0}, cols[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (m[i][j] == 1) {
                ++rows[i];
                ++cols[j];
            } else if (m[i][j] != 0) {
                return false;
            }
        }
    for (int i = 0; i < 3; ++i)
        if (rows[i] != 1 || cols[i] != 1) return false;
    return true;
}

}  // namespace

float distanceSquared(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float len = glm::dot(ab, ab);
    const float t = len > 0 ? std::clamp(glm::dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
    const Vec3 d = a + ab * t - p;
    return glm::dot(d, d);
}

float distanceSquared(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1) {
    const Vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= 0 && e <= 0) return glm::dot(r, r);
    if (a <= 0) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= 0) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            // The closest points of the two lines, then clamped to the
            // segments one after the other; parallel lines start at s = 0.
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vec3 d = (p0 + d1 * s) - (q0 + d2 * t);
    return glm::dot(d, d);
}

float distanceSquared(const Vec3& a, const Vec3& b, const OverlapBox& box) {
    // Along the segment the squared distance is convex and, between the
    // points where it crosses a face plane, a quadratic: the least value is
    // at a vertex of one of those pieces or at its own minimum.
    const Vec3 p = toBox(a, box);
    const Vec3 d = toBox(b, box) - p;
    float cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (const float plane : {-box.half[i], box.half[i]}) {
            const float t = (plane - p[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // a handful: insertion sort
        for (int k = i; k > 0 && cuts[k] < cuts[k - 1]; --k) std::swap(cuts[k], cuts[k - 1]);
    float best = outside(p, box.half);
    for (int k = 0; k + 1 < n && best > 0; ++k) {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        if (t1 <= t0) continue;
        const float mid = 0.5f * (t0 + t1);
        float qa = 0, qb = 0;  // f(t) = qa t^2 + qb t + const on this piece
        for (int i = 0; i < 3; ++i) {
            const float v = p[i] + mid * d[i];
            if (std::abs(v) <= box.half[i]) continue;
            const float face = v > 0 ? box.half[i] : -box.half[i];
            qa += d[i] * d[i];
            qb += 2 * d[i] * (p[i] - face);
        }
        const float t = qa > 0 ? std::clamp(-qb / (2 * qa), t0, t1) : t1;
        best = std::min({best, outside(p + d * t, box.half), outside(p + d * t1, box.half)});
    }
    return best;
}

bool overlaps(const OverlapSphere& a, const OverlapSphere& b) {
    const Vec3 d = a.center - b.center;
    return glm::dot(d, d) <= sq(a.radius + b.radius);
}

bool overlaps(const OverlapSphere& a, const OverlapCapsule& b) {
    return distanceSquared(a.center, b.a, b.b) <= sq(a.radius + b.radius);
}

bool overlaps(const OverlapSphere& a, const OverlapBox& b) {
    return outside(toBox(a.center, b), b.half) <= sq(a.radius);
}

bool overlaps(const OverlapCapsule& a, const OverlapCapsule& b) {
    return distanceSquared(a.a, a.b, b.a, b.b) <= sq(a.radius + b.radius);
}

bool overlaps(const OverlapCapsule& a, const OverlapBox& b) {
    return distanceSquared(a.a, a.b, b) <= sq(a.radius);
}

bool overlaps(const OverlapBox& a, const OverlapBox& b) {
    // Separating axes: the six face normals, then the nine edge crossings.
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]);
        }
    const Vec3 tw = b.center - a.center;
    const float t[3] = {glm::dot(tw, a.axes[0]), glm::dot(tw, a.axes[1]), glm::dot(tw, a.axes[2])};
    const Vec3& ha = a.half;
    const Vec3& hb = b.half;
    for (int i = 0; i < 3; ++i)
        if (std::abs(t[i]) > ha[i] + hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2])
            return false;
    for (int j = 0; j < 3; ++j) {
        const float tb = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(tb) > hb[j] + ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j])
            return false;
    }
    // Axes that are each other's up to order and sign (boxes turned alike, the
    // common case): each crossing axis is then zero or a face axis tested
    // above, with bounds no tighter, so none can separate them.
    if (permutation(absR)) return true;
    // Near-parallel edges make a crossing axis vanish; the small slack keeps
    // rounding from inventing a separation there (the face axes decide).
    constexpr float kSlack = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) absR[i][j] += kSlack;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            const float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace engine
