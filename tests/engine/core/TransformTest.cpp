// Transforms: the Euler convention, reading angles back from rotations,
// reparenting with and without keeping the world pose, and the world pose of
// children under moved, rotated and scaled parents.
#include <cmath>

#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace engine;
using namespace coretest;

namespace {

::testing::AssertionResult near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    // Measures the distance between the points, so the tolerance covers the three components
    // together.
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// Angles equal up to whole turns.
::testing::AssertionResult sameAngles(const Vec3& actual, const Vec3& expected) {
    for (int i = 0; i < 3; ++i) {
        // The remainder lies in 0 to 360, and the shorter way round is then taken. Against 0, an
        // angle of 359.999 gives 359.999 and then 0.001, which is within the tolerance; 720 gives
        // 0.
        const float d = std::fmod(std::fabs(actual[i] - expected[i]), 360.0f);
        if (std::fmin(d, 360.0f - d) > 2e-3f)
            return ::testing::AssertionFailure()
                   << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                   << expected.x << ", " << expected.y << ", " << expected.z << ")";
    }
    return ::testing::AssertionSuccess();
}

bool sameRotation(const Quat& a, const Quat& b) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The dot is the cosine of half the angle between the two, so the limit allows about
    // 0.16 degrees.
    return std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))) > 1 - 1e-6f;
}

const float s10 = std::sin(glm::radians(10.0f));
const float c10 = std::cos(glm::radians(10.0f));

}  // namespace

// Fixes the order of the turns: roll about z, then pitch about x, then yaw about y. For {10, 90,
// 0}, pitch takes forward to (0, -s10, c10) and yaw then carries the z part over to x, giving
// (c10, -s10, 0).
TEST(Transform, EulerConvention) {
    struct Case {
        Vec3 euler;
        Vec3 forward, up, right;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {{10, 0, 0}, {0, -s10, c10}, {0, c10, s10}, {1, 0, 0}},  // positive pitch looks down
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // positive yaw turns +z toward +x
        {{0, 180, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
        {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{10, 90, 0}, {c10, -s10, 0}, {s10, c10, 0}, {0, 0, -1}},  // pitch, then yaw
        {{0, 90, 90}, {1, 0, 0}, {-0.0f, 0, 1}, {0, 1, 0}},        // roll first
    };
    World w;
    Object& o = w.createObject("O");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.euler.x << " " << c.euler.y << " " << c.euler.z);
        o.setEulerAngles(c.euler);
        EXPECT_TRUE(near(o.forward(), c.forward));
        EXPECT_TRUE(near(o.up(), c.up));
        EXPECT_TRUE(near(o.right(), c.right));
    }
}

// Several sets of angles can mean one rotation, so the table fixes which set is read back: pitch
// within 90 degrees of level, and each angle from 0 up to but not including 360.
TEST(Transform, EulerAnglesReadBackFromRotations) {
    struct Case {
        Vec3 in, out;
    };
    // Pitch 100 is past straight down, so it reads as pitch 80 with yaw and roll both turned by
    // 180. At pitch 90 yaw and roll turn about the same line: 30 and 20 read as yaw 10 looking
    // down and yaw 50 looking up, with roll 0.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 270, 0}, {45, 270, 0}},
        {{80, 135, 200}, {80, 135, 200}},
        {{-89, 10, 10}, {271, 10, 10}},
        {{370, -360, 720}, {10, 0, 0}},
        {{0, 180, 0}, {0, 180, 0}},
        {{100, 0, 0}, {80, 180, 180}},  // over the top
        // Straight up or down, roll folds into yaw.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << " " << c.in.y << " " << c.in.z);
        const Quat q = quatFromEuler(c.in);
        const Vec3 e = eulerFromQuat(q);
        EXPECT_TRUE(sameAngles(e, c.out));
        for (int i = 0; i < 3; ++i) {
            // sameAngles would take 360 for 0, so the range is checked on its own.
            EXPECT_GE(e[i], 0);
            EXPECT_LT(e[i], 360);
        }
        // Whichever set of angles is read back, it must build the same rotation again.
        EXPECT_TRUE(sameRotation(quatFromEuler(e), q));
    }
}

TEST(Transform, SetParentKeepsTheWorldPoseOrTheLocalOne) {
    World w;
    Object& parent = w.createObject("Parent");
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale(Vec3(2));

    Object& kept = w.createObject("Kept");
    kept.setPosition({0, 0, 5});
    // Keeping the world pose means undoing the parent's. The offset (-10, 0, 5) turned back by 90
    // degrees is (-5, 0, -10), and halved for the scale it is (-2.5, 0, -5). The local scale
    // becomes 0.5 and the yaw -90, which reads as 270.
    kept.setParent(&parent, true);
    EXPECT_EQ(kept.parent(), &parent);
    EXPECT_TRUE(near(kept.position(), {0, 0, 5}));
    EXPECT_TRUE(near(kept.forward(), {0, 0, 1}));
    EXPECT_TRUE(near(kept.lossyScale(), Vec3(1)));
    EXPECT_TRUE(near(kept.localPosition(), {-2.5f, 0, -5}));
    EXPECT_TRUE(near(kept.localScale(), Vec3(0.5f)));
    EXPECT_TRUE(sameAngles(kept.localEulerAngles(), {0, 270, 0}));

    Object& local = w.createObject("Local");
    local.setPosition({0, 0, 5});
    // The local values stay and the object moves: (0, 0, 5) is doubled to (0, 0, 10), turned by
    // the yaw to (10, 0, 0) and shifted by the parent's position to (20, 0, 0).
    local.setParent(&parent, false);
    EXPECT_TRUE(near(local.localPosition(), {0, 0, 5}));
    EXPECT_TRUE(near(local.position(), {20, 0, 0}));
    EXPECT_TRUE(near(local.forward(), {1, 0, 0}));
    EXPECT_TRUE(near(local.lossyScale(), Vec3(2)));

    // Detaching.
    kept.setParent(nullptr, true);
    EXPECT_EQ(kept.parent(), nullptr);
    EXPECT_TRUE(near(kept.position(), {0, 0, 5}));
    EXPECT_TRUE(near(kept.localPosition(), {0, 0, 5}));
    EXPECT_TRUE(near(kept.lossyScale(), Vec3(1)));
    // Without a parent the local values are the world ones, so the object drops back to (0, 0, 5).
    local.setParent(nullptr, false);
    EXPECT_TRUE(near(local.position(), {0, 0, 5}));
    EXPECT_TRUE(near(local.forward(), {0, 0, 1}));
    // Both detached objects count as roots again, next to Parent.
    EXPECT_EQ(w.rootCount(), 3u);
    EXPECT_EQ(parent.childCount(), 0u);
}

TEST(Transform, ChildrenFollowMovedRotatedAndScaledParents) {
    // Parent, a child at local (0, 0, 1), a grandchild at local (1, 0, 0) under it.
    struct Case {
        const char* name;
        Vec3 position, euler, scale;
        Vec3 child, grandchild;
    };
    // The parent scales first, then turns, then moves. In "all three" the grandchild's (1, 0, 1)
    // becomes (2, 0, 2), then (-2, 0, -2), then (3, 0, -2). In "stretched and yawed" the stretch
    // is along the parent's own x, which ends up along world -z.
    const Case cases[] = {
        {"moved", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {1, 2, 4}, {2, 2, 4}},
        {"yawed", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {1, 0, -1}},
        {"pitched", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, -1, 0}, {1, -1, 0}},
        {"scaled", {0, 0, 0}, {0, 0, 0}, {3, 3, 3}, {0, 0, 3}, {3, 0, 3}},
        {"stretched and yawed", {0, 0, 0}, {0, 90, 0}, {2, 1, 1}, {1, 0, 0}, {1, 0, -2}},
        {"all three", {5, 0, 0}, {0, 180, 0}, {2, 2, 2}, {5, 0, -2}, {3, 0, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Object& parent = w.createObject("Parent");
        Object& child = w.createObject("Child", &parent);
        Object& grandchild = w.createObject("Grandchild", &child);
        child.setLocalPosition({0, 0, 1});
        grandchild.setLocalPosition({1, 0, 0});
        // A world pose remembered from this read would be out of date once the parent changes, so
        // the checks below also show that the change reaches two levels down.
        EXPECT_TRUE(near(grandchild.position(), {1, 0, 1}));  // read before the parent moves

        parent.setLocalPosition(c.position);
        parent.setLocalEulerAngles(c.euler);
        parent.setLocalScale(c.scale);
        EXPECT_TRUE(near(child.position(), c.child));
        EXPECT_TRUE(near(grandchild.position(), c.grandchild));
        EXPECT_TRUE(near(parent.transformPoint({0, 0, 1}), c.child));
        EXPECT_TRUE(near(child.inverseTransformPoint(c.grandchild), {1, 0, 0}));
        // Neither child nor grandchild has a turn of its own, so both share the parent's rotation,
        // whatever its scale.
        EXPECT_TRUE(sameRotation(grandchild.rotation(), quatFromEuler(c.euler)));

        parent.setPosition(parent.position() + Vec3(0, 10, 0));
        EXPECT_TRUE(near(grandchild.position(), c.grandchild + Vec3(0, 10, 0)));
    }
}

// Sets a world pose through a parent that is turned and scaled unevenly. The position is set first
// and read after the rotation, so turning the child must not shift it.
TEST(Transform, WorldPoseSetUnderATransformedParentReadsBack) {
    World w;
    Object& parent = w.createObject("Parent");
    parent.setPosition({3, -1, 2});
    parent.setEulerAngles({20, 130, -15});
    parent.setLocalScale({2, 0.5f, 3});
    Object& child = w.createObject("Child", &parent);
    const Quat q = quatFromEuler({-30, 45, 10});
    child.setPosition({7, 8, 9});
    child.setRotation(q);
    // The position goes through the parent's inverse and back in float, so the tolerance is ten
    // times the usual one.
    EXPECT_TRUE(near(child.position(), {7, 8, 9}, 1e-4f));
    EXPECT_TRUE(sameRotation(child.rotation(), q));
    EXPECT_TRUE(sameAngles(child.eulerAngles(), {330, 45, 10}));
}
