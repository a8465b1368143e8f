#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/nav/Crowd.h"
#include "engine/nav/NavMesh.h"

using namespace engine;

namespace {

struct Soup {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;

    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        const auto base = static_cast<std::uint32_t>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
};

constexpr float kHalfFloor = 10.0f;
constexpr float kHalfBox = 2.0f;

// A 20 x 20 floor with a 4 x 4 box, 2 high, standing in its middle.
Soup floorWithBox() {
    Soup s;
    const float f = kHalfFloor, b = kHalfBox, h = 2.0f;
    s.quad({-f, 0, -f}, {-f, 0, f}, {f, 0, f}, {f, 0, -f});
    s.quad({-b, h, -b}, {-b, h, b}, {b, h, b}, {b, h, -b});
    s.quad({-b, 0, -b}, {-b, h, -b}, {b, h, -b}, {b, 0, -b});
    s.quad({-b, 0, b}, {b, 0, b}, {b, h, b}, {-b, h, b});
    s.quad({-b, 0, -b}, {-b, 0, b}, {-b, h, b}, {-b, h, -b});
    s.quad({b, 0, -b}, {b, h, -b}, {b, h, b}, {b, 0, b});
    return s;
}

std::unique_ptr<NavMesh> bakeFloor(const NavBakeSettings& settings = {}) {
    const Soup s = floorWithBox();
    NavBakeResult r = NavMesh::bake(s.vertices, s.indices, settings);
    EXPECT_EQ(r.error, "");
    return std::move(r.mesh);
}

// Plan distance from a point to the box's footprint (0 inside it).
float distanceToBox(const Vec3& p) {
    const float dx = std::max(0.0f, std::abs(p.x) - kHalfBox);
    const float dz = std::max(0.0f, std::abs(p.z) - kHalfBox);
    return std::sqrt(dx * dx + dz * dz);
}

float planDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

TEST(NavMesh, PathAroundTheBoxKeepsTheAgentRadiusClearAndEndsAtTheTarget) {
    const NavBakeSettings settings;
    auto mesh = bakeFloor(settings);
    ASSERT_TRUE(mesh);
    // Voxels and outline simplification may bring an edge a voxel nearer.
    const float clearance = settings.agentRadius - settings.agentRadius / 3.0f;
    for (const float side : {0.0f, 0.5f, -1.0f}) {
        SCOPED_TRACE(side);
        const Vec3 from(-8, 0, side), to(8, 0, -side);
        const NavPath path = mesh->findPath(from, to);
        ASSERT_TRUE(path.found()) << path.error;
        EXPECT_FALSE(path.partial);
        ASSERT_GE(path.corners.size(), 3u);  // a straight line would cross the box
        EXPECT_LT(planDistance(path.corners.front(), from), 0.05f);
        EXPECT_LT(planDistance(path.corners.back(), to), 0.05f);
        // Every point along every leg, not only the corners, stays clear.
        for (std::size_t i = 0; i + 1 < path.corners.size(); ++i)
            for (int k = 0; k <= 50; ++k) {
                const Vec3 p = lerp(path.corners[i], path.corners[i + 1], k / 50.0f);
                EXPECT_GE(distanceToBox(p), clearance) << "leg " << i << " at " << k;
            }
    }
}

TEST(NavMesh, TargetOffTheMeshEndsAtTheNearestPointOrFails) {
    auto mesh = bakeFloor();
    ASSERT_TRUE(mesh);
    const float edge = kHalfFloor - mesh->settings().agentRadius;

    // Just past the edge: the path ends on the edge, marked partial.
    const NavPath near = mesh->findPath({-8, 0, 0}, {11, 0, 6});
    ASSERT_TRUE(near.found()) << near.error;
    EXPECT_TRUE(near.partial);
    EXPECT_NEAR(near.corners.back().x, edge, 0.2f);
    EXPECT_NEAR(near.corners.back().z, 6.0f, 0.2f);
    Vec3 onMesh;
    ASSERT_TRUE(mesh->nearestPoint({11, 0, 6}, onMesh));
    EXPECT_LT(planDistance(onMesh, near.corners.back()), 0.05f);

    // On the box's top, which no step leads up to: the path ends on the floor
    // beside the box, as near as it gets.
    const NavPath onTop = mesh->findPath({-8, 0, 0}, {0, 2, 0});
    ASSERT_TRUE(onTop.found()) << onTop.error;
    EXPECT_TRUE(onTop.partial);
    EXPECT_LT(onTop.corners.back().y, 0.5f);
    EXPECT_LT(distanceToBox(onTop.corners.back()), mesh->settings().agentRadius + 0.2f);

    // Far off: a failure that says which end.
    const NavPath far = mesh->findPath({-8, 0, 0}, {40, 0, 0});
    EXPECT_FALSE(far.found());
    EXPECT_TRUE(far.corners.empty());
    EXPECT_EQ(far.error, "no navigation mesh near the target");
    EXPECT_FALSE(mesh->nearestPoint({40, 0, 0}, onMesh));
    EXPECT_EQ(mesh->findPath({0, 0, 40}, {8, 0, 0}).error, "no navigation mesh near the start");
}

TEST(NavMesh, BadInputFailsWithAMessage) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Soup good = floorWithBox();
    NavBakeSettings wide;
    wide.agentRadius = 30;  // nothing is left after keeping 30 m from the edges
    NavBakeSettings flat;
    flat.agentHeight = 0;
    NavBakeSettings giant;
    giant.agentHeight = 1e30f;
    NavBakeSettings fineVoxels;
    fineVoxels.cellSize = 1e-4f;
    struct Case {
        const char* name;
        std::vector<Vec3> vertices;
        std::vector<std::uint32_t> indices;
        NavBakeSettings settings;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, {}, {}, "no triangles"},
        {"two indices", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, {}, "not a whole number"},
        {"index past the end",
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
         {0, 1, 3},
         {},
         "index 2 (triangle 0) is 3, past the 3 vertices"},
        {"not a number",
         {{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}},
         {0, 1, 2},
         {},
         "vertex 1 is not a finite point"},
        {"all on one point", {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, {0, 1, 2}, {}, "no extent"},
        {"a line", {{0, 0, 0}, {5, 0, 5}, {10, 0, 10}}, {0, 1, 2}, {}, "no walkable floor"},
        {"a wall only", {{0, 0, 0}, {10, 0, 1}, {10, 5, 1}}, {0, 1, 2}, {}, "no walkable floor"},
        {"agent wider than the floor", good.vertices, good.indices, wide, "no walkable floor"},
        {"agent of no height", good.vertices, good.indices, flat, "agent settings out of range"},
        {"agent of huge height", good.vertices, good.indices, giant, "agent settings out of range"},
        {"voxels too fine", good.vertices, good.indices, fineVoxels, "agent settings out of range"},
        {"far too wide",
         {{-1e7f, 0, -1e7f}, {-1e7f, 0, 1e7f}, {1e7f, 0, 0}},
         {0, 1, 2},
         {},
         "too wide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NavBakeResult r = NavMesh::bake(c.vertices, c.indices, c.settings);
        EXPECT_FALSE(r.mesh);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_EQ(r.error.rfind("navigation bake: ", 0), 0u) << r.error;
    }
}

TEST(Crowd, AgentsSwappingPlacesPassWithoutOverlapAndStopAtTheirGoals) {
    auto mesh = bakeFloor();
    ASSERT_TRUE(mesh);
    Crowd crowd(*mesh, 8, mesh->settings().agentRadius);
    NavAgentParams params;
    params.radius = 0.4f;
    params.stoppingDistance = 0.3f;
    // Head on, along a lane south of the box.
    const Vec3 a0(-7, 0, 6), b0(7, 0, 6);
    const int a = crowd.addAgent(a0, params);
    const int b = crowd.addAgent(b0, params);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(crowd.setDestination(a, b0));
    ASSERT_TRUE(crowd.setDestination(b, a0));
    EXPECT_FALSE(crowd.arrived(a));

    float closest = 1e9f, fastest = 0;
    int frames = 0;
    for (; frames < 60 * 20 && !(crowd.arrived(a) && crowd.arrived(b)); ++frames) {
        crowd.update(1.0f / 60.0f);
        closest = std::min(closest, planDistance(crowd.position(a), crowd.position(b)));
        fastest = std::max(fastest, glm::length(crowd.velocity(a)));
    }
    EXPECT_GE(closest, 2 * params.radius - 0.05f);
    EXPECT_TRUE(crowd.arrived(a));
    EXPECT_TRUE(crowd.arrived(b));
    EXPECT_LE(planDistance(crowd.position(a), b0), params.stoppingDistance + 0.05f);
    EXPECT_LE(planDistance(crowd.position(b), a0), params.stoppingDistance + 0.05f);
    EXPECT_GT(fastest, params.speedPerSecond * 0.8f);
    EXPECT_LE(fastest, params.speedPerSecond * 1.01f);
    // They walked, not teleported: 14 m at 3.5 m/s is at least 4 seconds.
    EXPECT_GE(frames, 4 * 60);

    EXPECT_EQ(crowd.addAgent({40, 0, 0}, params), -1);  // off the mesh
    EXPECT_FALSE(crowd.setDestination(a, {40, 0, 0}));
    params.radius = 1.0f;
    EXPECT_EQ(crowd.addAgent(a0, params), -1);  // wider than the crowd allows
}

// A goal sent again every frame as it moves (a chased player): the path's end
// follows it, and a goal that went round the box or jumped is planned for
// again, so the agent never cuts through the box and ends at the goal.
TEST(Crowd, AGoalSentEachFrameAsItMovesIsFollowedRoundTheBox) {
    struct Case {
        const char* name;
        Vec3 start;
        // The goal at `t` seconds; it stands still from 8 s on.
        Vec3 (*goal)(float t);
    };
    const Case cases[] = {
        {"circling the box",
         {6, 0, 0},
         [](float t) {
             const float a = 3.14159265f + std::min(t, 8.0f) * 0.25f;
             return Vec3(6 * std::cos(a), 0, 6 * std::sin(a));
         }},
        {"walking through the box, snapped round it",
         {-7, 0, -6},
         [](float t) { return Vec3(-6 + std::min(t, 8.0f) * 1.5f, 0, 0); }},
        {"jumping across the box",
         {-7, 0, 0},
         [](float t) { return t < 2 ? Vec3(-6, 0, 0.5f) : Vec3(6, 0, -0.5f); }},
    };
    auto mesh = bakeFloor();
    ASSERT_TRUE(mesh);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crowd crowd(*mesh, 4, mesh->settings().agentRadius);
        NavAgentParams params;
        params.radius = 0.4f;
        params.stoppingDistance = 0.5f;
        const int a = crowd.addAgent(c.start, params);
        ASSERT_GE(a, 0);
        float nearestBox = 1e9f;
        Vec3 goal(0);
        for (int frame = 0; frame < 60 * 20; ++frame) {
            const float t = static_cast<float>(frame) / 60.0f;
            goal = c.goal(t);
            Vec3 onMesh;
            ASSERT_TRUE(mesh->nearestPoint(goal, onMesh));
            goal = onMesh;
            ASSERT_TRUE(crowd.setDestination(a, goal));
            crowd.update(1.0f / 60.0f);
            nearestBox = std::min(nearestBox, distanceToBox(crowd.position(a)));
        }
        EXPECT_GE(nearestBox, params.radius - 0.1f);
        EXPECT_TRUE(crowd.arrived(a));
        EXPECT_LE(planDistance(crowd.position(a), goal), params.stoppingDistance + 0.05f);
        EXPECT_EQ(crowd.remainingDistance(a), 0.0f);
    }
}
