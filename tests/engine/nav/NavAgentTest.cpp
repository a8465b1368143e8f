// The navigation components in a world: a surface baked from a scene's
// colliders, agents made from a template walking it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../core/Fixtures.h"
#include "engine/app/Harness.h"
#include "engine/core/ContentError.h"
#include "engine/nav/Crowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavSystem.h"

using namespace engine;
using namespace coretest;

namespace {

// These tests build small worlds from scene and template text, step them frame by frame, and judge
// the agents by their positions, velocities and captured log lines. The fixture writes the content
// first. Each test then makes its own World, loads a scene and steps once, which bakes the
// surface's colliders into a mesh, before it relies on paths or walking agents. Scenes are read
// when loaded, so a test that wants another mask or shape rewrites the scene before that. The last
// test needs no mesh: it loads faulty components and checks how each is refused.
constexpr float kHalfBox = 2.0f;  // the obstacle: 4 x 2 x 4 in the middle of the floor

// A 20 x 20 floor (layer Ground) with a box on it and a surface over both,
// and an agent template.
struct NavWorld : ::testing::Test {
    Content content;
    Log log;

    // Only content is written here and no World is made, so a test can still rewrite the scene
    // before it loads it.
    void SetUp() override {
        content.write("project.json", R"({"layers": {"Ground": 8}})");
        content.templ("Walker", R"({"name": "Walker", "components": [
            {"type": "NavMeshAgent", "radius": 0.3, "stoppingDistance": 0.25}]})");
        // A mask of -1 has every bit set, so the floor and the box are both baked.
        arena(-1);
        log.setCapture(true);
    }
    // Writes the scene under the same name each time, so a later call replaces the earlier one for
    // worlds that load it afterwards. The floor's centre at -0.5 with height 1 puts its top at y =
    // 0, and the box spans y 0 to 2. Only the floor names layer Ground (8), which lets a mask of 1
    // << 8 take the floor and leave the box out.
    void arena(int layerMask) {
        content.scene("Arena", R"({"objects": [
            {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
            {"name": "Obstacle", "position": [0, 1, 0],
             "components": [{"type": "BoxCollider", "size": [4, 2, 4]}]},
            {"name": "Surface", "components": [{"type": "NavMeshSurface", "layerMask": )" +
                                   std::to_string(layerMask) + "}]}]}");
    }
    // Every world made from this writes to the fixture's one log, so line counts add up across the
    // worlds of a test. The log is a fixture member and so outlives the worlds, which are local to
    // the test bodies.
    WorldConfig config() {
        WorldConfig c = content.config();
        c.log = &log;
        return c;
    }
    // Places a copy of the template and hands back its agent with no destination set. The
    // component pointer is dereferenced unchecked, so the template must keep its NavMeshAgent.
    NavMeshAgent& walker(World& w, Vec3 at) {
        Object& o = w.instantiate(w.assets().templ(w, "Walker"), at, Quat(1, 0, 0, 0));
        return *o.getComponent<NavMeshAgent>();
    }
    // Counts captured lines that contain the text, each line once. Expecting exactly 1 therefore
    // also shows that a message is not repeated every frame.
    size_t lines(std::string_view part) const {
        return static_cast<size_t>(
            std::count_if(log.captured().begin(), log.captured().end(),
                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
};

// Height is ignored, because the mesh surface and an agent's y may differ slightly from the
// floor's 0.
float planDistance(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Plan distance from a point to the obstacle's footprint (0 inside it).
float distanceToBox(const Vec3& p) {
    // Clamping each axis at 0 makes the result right beside a face as well as off a corner: (5, 3)
    // gives 3 and 1, so about 3.16, while (5, 1) gives 3 and 0, so 3.
    const float dx = std::max(0.0f, std::abs(p.x) - kHalfBox);
    const float dz = std::max(0.0f, std::abs(p.z) - kHalfBox);
    return std::hypot(dx, dz);
}

}  // namespace

TEST_F(NavWorld, AnAgentWalksAroundTheObstacleAndStopsAtItsDestination) {
    World w(config());
    w.loadSceneNow("Arena");
    // Copies made before the bake join once it is done.
    NavMeshAgent& agent = walker(w, {-8, 0, 0.5f});
    // The destination is given while there is no mesh to plan on, so it has to be kept until the
    // agent joins. The checks after the step cover both the joining and the kept value.
    agent.SetDestination({8, 0, -0.5f});
    EXPECT_FALSE(agent.isOnNavMesh());
    w.step(kFrame);
    auto* surface = w.find("Surface")->getComponent<NavMeshSurface>();
    ASSERT_TRUE(surface->baked()) << ::testing::PrintToString(log.captured());
    EXPECT_EQ(lines("navigation: baked "), 1u);
    EXPECT_EQ(lines(" polygons in "), 1u);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_EQ(agent.destination, Vec3(8, 0, -0.5f));

    const Vec3 goal(8, 0, -0.5f);
    float nearestBox = 1e9f, fastest = 0, fastestTurn = 0;
    // Starts at 1 because one step has already run, the one that baked the mesh.
    int frames = 1, turned = 0, walking = 0;
    auto yaw = [&] {
        // With x as the first argument, facing +z is 0 degrees and facing +x is 90.
        return glm::degrees(std::atan2(agent.object().forward().x, agent.object().forward().z));
    };
    // Remaining distance falls to 0 on arrival, which ends the loop. The cap of 1200 frames keeps
    // an agent that gets stuck from hanging the test; the distance check below then fails.
    for (; frames < 60 * 20 && agent.remainingDistance() > 0; ++frames) {
        const float yawBefore = yaw();
        w.step(kFrame);
        // The remainder wraps the difference into -180 to 180. Going from 179 to -179 degrees is a
        // raw change of -358, but counts as the 2 degrees really turned.
        fastestTurn = std::max(fastestTurn, std::abs(std::remainder(yaw() - yawBefore, 360.0f)));
        const Vec3 p = agent.object().position();
        nearestBox = std::min(nearestBox, distanceToBox(p));
        const Vec3 v = agent.velocity();
        fastest = std::max(fastest, glm::length(v));
        // Slow frames are left out: near standstill the direction of the velocity means little,
        // and a zero vector cannot be normalized.
        if (glm::length(v) > 1.0f) {
            ++walking;
            // Adds 1 when the dot product is above 0.9, which is facing within about 26 degrees of
            // the direction of travel.
            turned += glm::dot(agent.object().forward(), glm::normalize(v)) > 0.9f;
        }
    }
    EXPECT_GE(nearestBox, agent.radius) << "never within its radius of the obstacle";
    EXPECT_LE(planDistance(agent.object().position(), goal), agent.stoppingDistance + 0.05f);
    EXPECT_NEAR(agent.object().position().y, 0, 0.1f);
    // Around the box is more than 16 m; at 3.5 m/s that is over 4.5 s.
    EXPECT_GE(frames, 270);
    EXPECT_LE(fastest, agent.speed * 1.01f);
    // A quarter of the walking frames may face elsewhere, since turning is limited by the angular
    // speed and lags behind a change of direction.
    EXPECT_GT(turned, walking * 3 / 4) << "it faces where it walks";
    EXPECT_GT(fastestTurn, 0.5f);
    EXPECT_LE(fastestTurn, agent.angularSpeed * kFrame + 0.01f);
    // Stopped, it stays stopped.
    const Vec3 arrived = agent.object().position();
    // A further 60 frames must leave the position exactly equal, so even a small drift after
    // arrival fails.
    steps(w, 60);
    EXPECT_EQ(agent.object().position(), arrived);
    EXPECT_EQ(agent.velocity(), Vec3(0));

    // Unloading the scene frees the mesh with its surface.
    content.scene("Empty", R"({"objects": []})");
    w.loadSceneNow("Empty");
    ASSERT_NE(w.system<NavSystem>(), nullptr);
    // The system itself stays in the world; only its mesh and the crowd built on it are gone.
    EXPECT_EQ(w.system<NavSystem>()->mesh(), nullptr);
    EXPECT_EQ(w.system<NavSystem>()->crowd(), nullptr);
}

// Uses the lane at z = 6, well clear of the box, which ends at z = 2, so the walk is straight and
// the agent is surely moving when it is disabled.
TEST_F(NavWorld, DisablingStopsItWhereItIsAndEnablingRejoinsThere) {
    World w(config());
    w.loadSceneNow("Arena");
    w.step(kFrame);
    NavMeshAgent& agent = walker(w, {-8, 0, 6});
    agent.SetDestination({8, 0, 6});
    steps(w, 60);
    const Vec3 stopped = agent.object().position();
    // Proves it covered more than 2 m in the first second; otherwise the standing-still checks
    // below would pass for an agent that never moved.
    EXPECT_GT(stopped.x, -6.0f);
    agent.setEnabled(false);
    steps(w, 30);
    EXPECT_EQ(agent.object().position(), stopped);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(agent.velocity(), Vec3(0));

    agent.setEnabled(true);
    steps(w, 30);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_LT(planDistance(agent.object().position(), stopped), 0.05f) << "standing";
    // Disabling drops the journey: once enabled again, the agent has nothing left to walk and does
    // not resume towards (8, 0, 6).
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    // Writing a new destination sends it there too; with no stopping
    // distance it walks right up to it.
    agent.stoppingDistance = 0;
    // Assigns the field directly instead of calling SetDestination, so the change has to be
    // noticed during a step. Six seconds at 3.5 m/s is up to 21 m, enough for the 14 m or less
    // that is left.
    agent.destination = {8, 0, 5};
    steps(w, 60 * 6);
    EXPECT_LE(planDistance(agent.object().position(), {8, 0, 5}), Crowd::kArrivalDistance + 0.01f);
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
}

TEST_F(NavWorld, FieldsSetAtRunTimeReachTheCrowd) {
    World w(config());
    w.loadSceneNow("Arena");
    w.step(kFrame);
    NavMeshAgent& agent = walker(w, {-8, 0, 6});
    agent.SetDestination({8, 0, 6});
    // As the harness sets them: each is checked as content is, and a refusal
    // changes nothing.
    const auto script = InputScript::parse(
        "2 set NavMeshAgent.speed 1.5\n"
        "2 set NavMeshAgent.radius 0\n"
        "2 set NavMeshAgent.destination [8, 0, 4]\n",
        "s.txt");
    float fastest = 0;
    // The route to (8, 0, 4) is about 16.1 m, nearly 11 s at 1.5 m/s, so 12 s leaves a little to
    // spare.
    for (int f = 1; f <= 60 * 12; ++f) {
        // Applied before the step, so the values set for frame 2 are in force when that frame is
        // simulated.
        script.apply(f, w);
        w.step(kFrame);
        // The first two frames are skipped: the agent starts out at its template speed, and the
        // lower one is only set in frame 2.
        if (f > 2) fastest = std::max(fastest, glm::length(agent.velocity()));
    }
    EXPECT_LE(fastest, 1.5f * 1.01f);
    EXPECT_EQ(agent.speed, 1.5f);
    // The refused 0 leaves the template's radius in place, while the other two settings of the
    // same frame still take effect.
    EXPECT_EQ(agent.radius, 0.3f);
    EXPECT_EQ(lines("cannot set NavMeshAgent.radius: radius: an agent's radius must be above 0"),
              1u);
    EXPECT_LE(planDistance(agent.object().position(), {8, 0, 4}), agent.stoppingDistance + 0.05f);
}

TEST_F(NavWorld, ADestroyedAgentFreesItsPlaceForOneWaitingAtCapacity) {
    World w(config());
    w.loadSceneNow("Arena");
    w.step(kFrame);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < NavSystem::kCrowdCapacity; ++i) {
        // Sixteen columns from x = -9 to 9, in two rows at each end of the floor (z = -8.5 and
        // -7.3, then 7.3 and 8.5). At 1.2 m apart, agents of radius 0.3 start without touching.
        const float x = -9.0f + static_cast<float>(i % 16) * 1.2f;
        const float z = i < 32 ? -8.5f + static_cast<float>(i / 16) * 1.2f
                               : 7.3f + static_cast<float>((i - 32) / 16) * 1.2f;
        agents.push_back(&walker(w, {x, 0, z}));
        // Each goal mirrors the start across the middle of the floor, which gives every agent a
        // long walk and keeps them moving when one is destroyed later.
        agents.back()->SetDestination({x, 0, -z});
    }
    // Made last, after the crowd's 64 places are spoken for, so this is the one left out.
    NavMeshAgent& waiting = walker(w, {-9, 0, 0});
    steps(w, 30);
    const NavSystem& nav = *w.system<NavSystem>();
    ASSERT_NE(nav.crowd(), nullptr);
    EXPECT_EQ(nav.crowd()->agentCount(), NavSystem::kCrowdCapacity);
    EXPECT_TRUE(std::all_of(agents.begin(), agents.end(),
                            [](const NavMeshAgent* a) { return a->isOnNavMesh(); }));
    EXPECT_FALSE(waiting.isOnNavMesh());
    EXPECT_EQ(lines("the agent on Walker(Clone) stands idle: the crowd is full (64 agents)"), 1u)
        << "one line, not one a frame";

    // One of them, mid-walk, goes.
    ASSERT_GT(glm::length(agents[5]->velocity()), 1.0f);
    // The pointer in the vector must not be used after this; nothing below reads the vector again.
    w.destroy(agents[5]->object());
    steps(w, 2);
    EXPECT_TRUE(waiting.isOnNavMesh());
    EXPECT_EQ(nav.crowd()->agentCount(), NavSystem::kCrowdCapacity);
    // Set only after it has joined, to show that an agent that had to wait can walk like the
    // others.
    waiting.SetDestination({-9, 0, 3});
    for (int i = 0; i < 60 * 10 && waiting.remainingDistance() > 0; ++i) w.step(kFrame);
    EXPECT_LE(planDistance(waiting.object().position(), {-9, 0, 3}),
              waiting.stoppingDistance + 0.05f);
    EXPECT_EQ(lines("stands idle"), 1u);
}

// Both share the line z = 6 in opposite directions, so without avoidance they would meet head on
// at x = 0.
TEST_F(NavWorld, AgentsWalkingThroughEachOtherDoNotOverlap) {
    World w(config());
    w.loadSceneNow("Arena");
    w.step(kFrame);
    const Vec3 a0(-7, 0, 6), b0(7, 0, 6);
    NavMeshAgent& a = walker(w, a0);
    NavMeshAgent& b = walker(w, b0);
    a.SetDestination(b0);
    b.SetDestination(a0);
    float closest = 1e9f;
    // Runs the full ten seconds instead of stopping at arrival. The 14 m take about 4 s at 3.5
    // m/s, and the rest allows for the detour round each other.
    for (int i = 0; i < 60 * 10; ++i) {
        w.step(kFrame);
        closest = std::min(closest, planDistance(a.object().position(), b.object().position()));
    }
    // Centres closer than the sum of the radii, 0.3 + 0.3 = 0.6 m, would mean overlap; 0.05 m is
    // tolerated.
    EXPECT_GE(closest, a.radius + b.radius - 0.05f);
    EXPECT_LE(planDistance(a.object().position(), b0), a.stoppingDistance + 0.05f);
    EXPECT_LE(planDistance(b.object().position(), a0), b.stoppingDistance + 0.05f);
}

TEST_F(NavWorld, ALayerMaskWithoutTheFloorBakesNothingAndItsAgentsStandIdle) {
    // Bit 5 is the value 32, the mask that the logged message names below.
    arena(1 << 5);  // a layer nothing is on
    World w(config());
    w.loadSceneNow("Arena");
    NavMeshAgent& agent = walker(w, {-8, 0, 0});
    agent.SetDestination({8, 0, 0});
    steps(w, 30);
    EXPECT_FALSE(w.find("Surface")->getComponent<NavMeshSurface>()->baked());
    EXPECT_EQ(lines("navigation bake: no solid collider on the layers of mask 32 within the 40 x "
                    "10 x 40 m around Surface"),
              1u);
    // Has to be checked before the second world is made, because that one bakes successfully and
    // writes to the same log.
    EXPECT_EQ(lines("navigation: baked"), 0u);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(agent.object().position(), Vec3(-8, 0, 0));
    // Reads 0 for an agent off the mesh too, so a remaining distance of 0 alone does not prove
    // arrival; here it is still 16 m from its goal.
    EXPECT_EQ(agent.remainingDistance(), 0.0f);

    // The floor alone: the box is not in the mesh, so the way is straight.
    arena(1 << 8);
    World floorOnly(config());
    floorOnly.loadSceneNow("Arena");
    floorOnly.step(kFrame);
    const NavMesh* mesh = floorOnly.system<NavSystem>()->mesh();
    ASSERT_NE(mesh, nullptr);
    // Two corners are just the start and the end, a line straight through where the box stands.
    EXPECT_EQ(mesh->findPath({-8, 0, 0}, {8, 0, 0}).corners.size(), 2u);
}

TEST_F(NavWorld, EveryShapeIsSolidAndItsInsideIsNoFloor) {
    // Plan distance to each obstacle's footprint, from (x, z).
    struct Case {
        const char* name;
        const char* obstacle;
        float (*distance)(float x, float z);
        // Chosen to tell a hollow shape from a solid one. Under the sphere, (1.4, 0) is just
        // outside the circle of about 1.32 where it cuts the floor, but has only about 0.07 m of
        // headroom.
        Vec3 inside;  // a point under it, at floor level
    };
    const Case cases[] = {
        {"a box turned about the vertical",
         R"("position": [0, 2.5, 0], "rotation": [0, 30, 0],
            "components": [{"type": "BoxCollider", "size": [4, 5, 4]}])",
         [](float x, float z) {
             const float c = std::cos(glm::radians(30.0f)), s = std::sin(glm::radians(30.0f));
             // Example: (4, 0) becomes lx = 3.46 and lz = 2, so it is 1.46 m from the turned box.
             const float lx = c * x - s * z, lz = s * x + c * z;  // into the box's frame
             return std::hypot(std::max(0.0f, std::abs(lx) - 2), std::max(0.0f, std::abs(lz) - 2));
         },
         {0.5f, 0, 0.3f}},
        {"a sphere overhanging the floor",
         R"("position": [0, 1.5, 0], "components": [{"type": "SphereCollider", "radius": 2}])",
         [](float x, float z) { return std::max(0.0f, std::hypot(x, z) - 2); },
         {1.4f, 0, 0}},
        {"an upright capsule, scaled",
         R"("position": [0, 3, 0], "scale": [2, 2, 2],
            "components": [{"type": "CapsuleCollider", "radius": 0.75, "height": 3}])",
         [](float x, float z) { return std::max(0.0f, std::hypot(x, z) - 1.5f); },
         {0.3f, 0, 0}},
        {"a capsule lying along x",
         R"("position": [0, 0.8, 0],
            "components": [{"type": "CapsuleCollider", "radius": 0.8, "height": 5, "direction": "X"}])",
         [](float x, float z) {
             // A height of 5 includes both round ends, so the straight core reaches 2.5 - 0.8 =
             // 1.7 either way along x. The point (3, 0) is 1.3 from that core and 0.5 from the
             // surface.
             return std::max(0.0f, std::hypot(std::max(0.0f, std::abs(x) - 1.7f), z) - 0.8f);
         },
         {0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content.scene("Shape", std::string(R"({"objects": [
            {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
            {"name": "Obstacle", )") +
                                   c.obstacle + R"(},
            {"name": "Surface", "components": [{"type": "NavMeshSurface"}]}]})");
        World w(config());
        w.loadSceneNow("Shape");
        w.step(kFrame);
        const NavMesh* mesh = w.system<NavSystem>()->mesh();
        ASSERT_NE(mesh, nullptr);
        // Voxels and outline simplification may bring an edge a voxel nearer.
        const float clearance = mesh->settings().agentRadius * 2 / 3;
        // Runs the crossing and its mirror image, with the ends slightly off centre.
        for (const float side : {0.3f, -0.3f}) {
            const NavPath path = mesh->findPath({-8, 0, side}, {8, 0, -side});
            ASSERT_TRUE(path.found()) << path.error;
            EXPECT_FALSE(path.partial);
            // Written as i + 1 < size because the size is unsigned: size - 1 would wrap round to a
            // huge number for an empty path.
            for (std::size_t i = 0; i + 1 < path.corners.size(); ++i)
                for (int k = 0; k <= 50; ++k) {
                    // Samples 51 points per leg, both ends included, since a leg between two clear
                    // corners could still cut through the obstacle.
                    const Vec3 p = lerp(path.corners[i], path.corners[i + 1], k / 50.0f);
                    EXPECT_GE(c.distance(p.x, p.z), clearance) << "leg " << i << " at " << k;
                }
        }
        // Under it is no floor: the nearest is beside it, or on its top.
        Vec3 onMesh;
        // Finding no mesh near the point passes as well. A hit must be outside the footprint by
        // the clearance or above 1 m, which each obstacle's top is: the lowest, the lying capsule,
        // reaches 1.6 m.
        if (mesh->nearestPoint(c.inside, onMesh)) {
            EXPECT_TRUE(c.distance(onMesh.x, onMesh.z) >= clearance || onMesh.y > 1)
                << onMesh.x << ", " << onMesh.y << ", " << onMesh.z;
        }
    }
}

// Uses no fixture, as each case needs only a scene with a single faulty component.
TEST(NavContent, BadFieldsAreRefusedAtLoad) {
    struct Case {
        const char* component;
        const char* path;
        const char* fault;
    };
    // Each row gives one bad field, the field name expected at the end of the error's path, and a
    // piece of the message. A destination is refused here although it may be set at run time.
    const Case cases[] = {
        {R"("type": "NavMeshAgent", "speed": -1)", "speed", "speed must be 0 or more"},
        {R"("type": "NavMeshAgent", "radius": 0)", "radius", "radius must be above 0"},
        {R"("type": "NavMeshAgent", "radius": 3)", "radius", "at most 2 m"},
        {R"("type": "NavMeshAgent", "height": -2)", "height", "height must be above 0"},
        {R"("type": "NavMeshAgent", "angularSpeed": -5)", "angularSpeed", "0 or more"},
        {R"("type": "NavMeshAgent", "stoppingDistance": -0.1)", "stoppingDistance", "0 or more"},
        {R"("type": "NavMeshAgent", "destination": [1, 0, 0])", "destination", "SetDestination"},
        {R"("type": "NavMeshSurface", "size": [40, 0, 40])", "size", "above 0"},
        {R"("type": "NavMeshSurface", "agentRadius": 0)", "agentRadius", "above 0"},
        {R"("type": "NavMeshSurface", "maxClimb": -1)", "maxClimb", "0 or more"},
        {R"("type": "NavMeshSurface", "maxSlope": 90)", "maxSlope", "between 0 and 90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        Content content;
        content.scene("Bad", std::string(R"({"objects": [{"name": "A", "components": [{)") +
                                 c.component + "}]}]}");
        World w(content.config());
        try {
            w.loadSceneNow("Bad");
            // Reached only if the load did not throw. It records a failure without ending the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            // For the first row this is /objects/0/components/0/speed, which leads to the exact
            // field in the scene.
            EXPECT_EQ(e.path(), std::string("/objects/0/components/0/") + c.path);
            EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.fault();
            EXPECT_EQ(e.kind(), ContentError::BrokenInvariant);
        }
        // A refused load must leave nothing half built behind in the world.
        EXPECT_EQ(w.objects().size(), 0u);
    }
}
