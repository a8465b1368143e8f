#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "engine/physics/Overlap.h"

using namespace engine;

namespace {

OverlapBox box(Vec3 center, Vec3 half, Vec3 eulerDegrees = Vec3(0)) {
    OverlapBox b;
    b.center = center;
    b.half = half;
    const Quat q = quatFromEuler(eulerDegrees);
    for (int i = 0; i < 3; ++i) {
        Vec3 axis(0);
        axis[i] = 1;
        b.axes[i] = q * axis;
    }
    return b;
}

// A point's squared distance to a box, written out apart from the code under test.
float pointBox(const Vec3& p, const OverlapBox& b) {
    float d = 0;
    for (int i = 0; i < 3; ++i) {
        const float x = std::abs(glm::dot(p - b.center, b.axes[i]));
        d += std::pow(std::max(0.0f, x - b.half[i]), 2.0f);
    }
    return d;
}

const float kDiag = std::sqrt(0.5f);

}  // namespace

TEST(Overlap, ShapesMeetAtTheirExactSurfaces) {
    // Each case moves the second shape by `gap` along the line on which it
    // just touches the first: a hair inside overlaps, a hair outside does not.
    const OverlapSphere unit{{0, 0, 0}, 1};
    const OverlapBox cube = box({0, 0, 0}, Vec3(1));
    const float corner = 1 + 0.5f / std::sqrt(3.0f);  // a sphere of 0.5 at the corner
    struct Case {
        const char* what;
        std::function<bool(float gap)> meet;
    };
    const Case cases[] = {
        {"sphere sphere",
         [&](float g) {
             return overlaps(unit, OverlapSphere{{3 + g, 0, 0}, 2});
         }},
        {"sphere beside a capsule",
         [&](float g) {
             return overlaps(unit, OverlapCapsule{{-5, 2 + g, 0}, {5, 2 + g, 0}, 1});
         }},
        {"sphere past a capsule's end",
         [&](float g) {
             return overlaps(unit, OverlapCapsule{{2 + g, 0, 0}, {9, 0, 0}, 1});
         }},
        {"sphere on a box face",
         [&](float g) {
             return overlaps(OverlapSphere{{0, 2.5f + g, 0}, 1.5f}, cube);
         }},
        // A sharp corner: rounded by a margin it would not reach the sphere.
        {"sphere at a box corner",
         [&](float g) {
             return overlaps(OverlapSphere{Vec3(corner + g), 0.5f}, cube);
         }},
        {"crossed capsules",
         [&](float g) {
             return overlaps(OverlapCapsule{{-4, 0, 0}, {4, 0, 0}, 0.5f},
                             OverlapCapsule{{0, 1 + g, -4}, {0, 1 + g, 4}, 0.5f});
         }},
        {"parallel capsules",
         [&](float g) {
             return overlaps(OverlapCapsule{{0, 0, 0}, {0, 3, 0}, 0.25f},
                             OverlapCapsule{{1 + g, 1, 0}, {1 + g, 7, 0}, 0.75f});
         }},
        {"capsule along a box edge",
         [&](float g) {
             const float d = 1 + (1 + g) * kDiag;
             return overlaps(OverlapCapsule{{d, d, -5}, {d, d, 5}, 1}, cube);
         }},
        {"capsule end on a box face",
         [&](float g) {
             return overlaps(OverlapCapsule{{0, 3 + g, 0}, {0, 9, 0}, 2}, cube);
         }},
        {"capsule slanting past a box corner",
         [&](float g) {
             // The segment x + z = 2 + s at y = 1.5 passes the corner edge at (1, y, 1).
             const float s = (0.5f + g) * std::sqrt(2.0f);
             return overlaps(OverlapCapsule{{-3, 1.5f, 5 + s}, {5 + s, 1.5f, -3}, 0.5f},
                             box({0, 0, 0}, {1, 2, 1}));
         }},
        {"boxes face to face",
         [&](float g) {
             return overlaps(cube, box({2 + g, 0.5f, 0}, Vec3(1)));
         }},
        {"a turned box's edge on a face",
         [&](float g) {
             return overlaps(cube, box({1 + 2 * kDiag + g, 0, 0}, Vec3(1), {0, 45, 0}));
         }},
    };
    const float e = 1e-3f;
    for (const Case& c : cases) {
        EXPECT_TRUE(c.meet(-e)) << c.what;
        EXPECT_FALSE(c.meet(e)) << c.what;
    }
    // Closed shapes: exactly touching counts (sums that are exact in floats).
    EXPECT_TRUE(cases[0].meet(0));
    EXPECT_TRUE(cases[3].meet(0));
    EXPECT_TRUE(cases[5].meet(0));
    EXPECT_TRUE(cases[8].meet(0));
    EXPECT_TRUE(cases[10].meet(0));
}

TEST(Overlap, TurnedBoxesWhoseBoundsMeetCanStillBeApart) {
    // Two long thin boxes side by side on a diagonal: their bounds meet, they
    // do not; one crossing the first does.
    const OverlapBox a = box({0, 0, 0}, {4, 0.1f, 0.1f}, {0, 45, 0});
    const OverlapBox b = box({2.5f, 0, 2.5f}, {4, 0.1f, 0.1f}, {0, 45, 0});
    EXPECT_FALSE(overlaps(a, b));
    EXPECT_TRUE(overlaps(a, box({0.1f, 0, 0.1f}, {4, 0.1f, 0.1f}, {0, -45, 0})));
    // Edge against edge: two cubes turned on different axes, apart only along
    // the cross product of two edges.
    const OverlapBox c = box({0, 0, 0}, Vec3(1), {45, 0, 0});
    const OverlapBox d = box({0, 2 * std::sqrt(2.0f) + 0.01f, 0}, Vec3(1), {0, 0, 45});
    EXPECT_FALSE(overlaps(c, d));
    EXPECT_TRUE(overlaps(c, box({0, 2 * std::sqrt(2.0f) - 0.01f, 0}, Vec3(1), {0, 0, 45})));
}

TEST(Overlap, SegmentDistancesMatchDenseSampling) {
    // The exact distances lie at or below every sampled one and within the
    // sampling step of the least.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-3, 3), half(0.1f, 1.5f), angle(0, 360);
    auto v = [&] { return Vec3(pos(rng), pos(rng), pos(rng)); };
    constexpr int kSteps = 2000;
    for (int n = 0; n < 300; ++n) {
        const Vec3 a = v(), b = n % 10 == 0 ? a : v(), q0 = v(), q1 = v();
        const OverlapBox bx = box(v() * 0.3f, {half(rng), half(rng), half(rng)},
                                  {angle(rng), angle(rng), angle(rng)});
        float toBox = 1e30f, toSegment = 1e30f, toPoint = 1e30f;
        for (int i = 0; i <= kSteps; ++i) {
            const Vec3 p = a + (b - a) * (static_cast<float>(i) / kSteps);
            toBox = std::min(toBox, pointBox(p, bx));
            toPoint = std::min(toPoint, glm::dot(p - q0, p - q0));
            for (int k = 0; k <= 100; ++k) {
                const Vec3 q = q0 + (q1 - q0) * (static_cast<float>(k) / 100);
                if (i % 20 == 0) toSegment = std::min(toSegment, glm::dot(p - q, p - q));
            }
        }
        const float step = glm::length(b - a) / kSteps + 1e-4f;
        const float coarse = glm::length(b - a) / 100 + glm::length(q1 - q0) / 100 + 1e-4f;
        auto near = [](float exact, float sampled, float tol) {
            return std::sqrt(exact) <= std::sqrt(sampled) + 1e-4f &&
                   std::sqrt(exact) >= std::sqrt(sampled) - tol;
        };
        EXPECT_PRED3(near, distanceSquared(a, b, bx), toBox, step) << "case " << n;
        EXPECT_PRED3(near, distanceSquared(q0, a, b), toPoint, step) << "case " << n;
        EXPECT_PRED3(near, distanceSquared(a, b, q0, q1), toSegment, coarse) << "case " << n;
    }
}

TEST(Overlap, TurnedBoxesAgreeWithPointSampling) {
    // Boxes overlap exactly when some point of one lies in the other or their
    // edges cross; sampling points on the surfaces of both finds every overlap
    // deeper than the sampling step, and none when the boxes are apart.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-2, 2), half(0.2f, 1.2f), angle(0, 360);
    int both = 0, neither = 0;
    for (int n = 0; n < 400; ++n) {
        const OverlapBox a = box({pos(rng), pos(rng), pos(rng)}, {half(rng), half(rng), half(rng)},
                                 {angle(rng), angle(rng), angle(rng)});
        const OverlapBox b = box({pos(rng), pos(rng), pos(rng)}, {half(rng), half(rng), half(rng)},
                                 {angle(rng), angle(rng), angle(rng)});
        // The least distance between points of the two boxes, sampled on a grid.
        float least = 1e30f;
        constexpr int kGrid = 12;
        for (int i = 0; i <= kGrid; ++i)
            for (int j = 0; j <= kGrid; ++j)
                for (int k = 0; k <= kGrid; ++k) {
                    const Vec3 f = Vec3(i, j, k) / float(kGrid) * 2.0f - 1.0f;
                    for (const OverlapBox* s : {&a, &b}) {
                        const OverlapBox& other = s == &a ? b : a;
                        const Vec3 p = s->center + s->axes[0] * (f.x * s->half.x) +
                                       s->axes[1] * (f.y * s->half.y) +
                                       s->axes[2] * (f.z * s->half.z);
                        least = std::min(least, pointBox(p, other));
                    }
                }
        if (least == 0) {
            ++both;
            EXPECT_TRUE(overlaps(a, b)) << "case " << n;
        } else if (std::sqrt(least) > 0.35f) {
            // The grid's cells are at most 0.2 across: a real overlap would
            // leave a sample far closer than this.
            ++neither;
            EXPECT_FALSE(overlaps(a, b)) << "case " << n;
        }
    }
    EXPECT_GT(both, 50);
    EXPECT_GT(neither, 50);
}

// Boxes whose axes are each other's up to order and sign meet exactly where
// their extents meet on all three axes, touching included: sizes and places
// on a grid of eighths keep every sum exact.
TEST(Overlap, BoxesTurnedByRightAnglesMeetWhereTheirExtentsMeet) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> eighths(-24, 24), sizes(1, 16), pick(0, 5), sign(0, 1);
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    auto turned = [&](OverlapBox& b) {
        const int* order = orders[pick(rng)];
        for (int i = 0; i < 3; ++i) {
            Vec3 axis(0);
            axis[order[i]] = sign(rng) ? 1.0f : -1.0f;
            b.axes[i] = axis;
        }
    };
    auto extent = [](const OverlapBox& b, int k) {  // half the box's size along world axis k
        float e = 0;
        for (int i = 0; i < 3; ++i) e += std::abs(b.axes[i][k]) * b.half[i];
        return e;
    };
    int met = 0, touching = 0;
    for (int n = 0; n < 4000; ++n) {
        OverlapBox a, b;
        for (OverlapBox* x : {&a, &b}) {
            x->center = Vec3(eighths(rng), eighths(rng), eighths(rng)) / 8.0f;
            x->half = Vec3(sizes(rng), sizes(rng), sizes(rng)) / 8.0f;
            turned(*x);
        }
        bool apart = false, touch = false;
        for (int k = 0; k < 3; ++k) {
            const float gap = std::abs(a.center[k] - b.center[k]) - extent(a, k) - extent(b, k);
            apart |= gap > 0;
            touch |= gap == 0;
        }
        met += !apart;
        touching += !apart && touch;
        ASSERT_EQ(overlaps(a, b), !apart) << n;
        ASSERT_EQ(overlaps(b, a), !apart) << n;
    }
    EXPECT_GT(met, 400);
    EXPECT_GT(touching, 40);
}
