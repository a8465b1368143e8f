#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/ContentError.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Assets.h"
#include "support/Run.h"

using namespace engine;

namespace {

struct Recorder : Component {
    std::vector<std::string> events;
    void onTriggerEnter(Collider& other) override {
        events.push_back("enter " + other.object().name());
    }
    void onTriggerExit(Collider& other) override {
        events.push_back("exit " + other.object().name());
    }
};

constexpr double kDt = 1.0 / 60;

Object& box(World& w, const std::string& name, Vec3 pos, Vec3 size, bool trigger,
            Object* parent = nullptr) {
    Object& o = w.createObject(name, parent);
    o.setPosition(pos);
    auto& c = o.addComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
}

Object& runner(World& w, Vec3 pos) {
    Object& o = w.createObject("Runner");
    o.setPosition(pos);
    auto& cc = o.addComponent<CharacterController>();
    cc.radius = 0.3f;
    cc.height = 1.6f;
    cc.center = {0, 0.8f, 0};
    return o;
}

// Moves a grounded runner by `move` in 40 steps, pressed onto the ground as
// the run does; the contact flags of all of them.
int walk(CharacterController& cc, Vec3 move) {
    int flags = 0;
    for (int i = 0; i < 40; ++i) flags |= cc.move(move / 40.0f + Vec3(0, -0.005f, 0));
    return flags;
}

}  // namespace

TEST(Triggers, EnterAndLeaveReachTheComponentsOfBothOwners) {
    World w;
    Object& r = runner(w, {0, 0, 0});
    auto& rRec = r.addComponent<Recorder>();
    Object& parent = w.createObject("Floor");
    Object& coin = box(w, "Coin", {0, 0.5f, 5}, Vec3(0.5f), true, &parent);
    auto& coinRec = coin.addComponent<Recorder>();
    auto& parentRec = parent.addComponent<Recorder>();

    w.step(kDt);
    EXPECT_TRUE(rRec.events.empty());
    r.setPosition({0, 0, 5});
    w.step(kDt);
    EXPECT_EQ(rRec.events, (std::vector<std::string>{"enter Coin"}));
    EXPECT_EQ(coinRec.events, (std::vector<std::string>{"enter Runner"}));
    w.step(kDt);  // still overlapping: nothing new
    EXPECT_EQ(rRec.events.size(), 1u);

    // The floor carries the coin away: its collider follows the parent.
    parent.setPosition({0, 0, 50});
    w.step(kDt);
    EXPECT_EQ(rRec.events, (std::vector<std::string>{"enter Coin", "exit Coin"}));
    EXPECT_TRUE(parentRec.events.empty());  // parents are not told
}

TEST(Triggers, NeedAMoverOnOneSide) {
    World w;
    // Two static triggers on top of each other (pooled objects at the parking spot).
    Object& a = box(w, "A", {-100, -100, -100}, Vec3(1), true);
    box(w, "B", {-100, -100, -100}, Vec3(1), true);
    auto& rec = a.addComponent<Recorder>();
    // A kinematic body makes its object a mover.
    Object& k = box(w, "K", {10, 0, 0}, Vec3(1), false);
    k.addComponent<Rigidbody>();
    Object& t = box(w, "T", {10, 0, 0.5f}, Vec3(1), true);
    auto& tRec = t.addComponent<Recorder>();
    w.step(kDt);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(tRec.events, (std::vector<std::string>{"enter K"}));
}

TEST(Triggers, ChildTriggerOfAMoverSeesItems) {
    World w;
    Object& r = runner(w, {0, 0, 0});
    Object& zone = box(w, "MagnetZone", {0, 1, 0}, Vec3(6, 2, 6), true, &r);
    auto& zoneRec = zone.addComponent<Recorder>();
    box(w, "Coin", {2.5f, 1, 0}, Vec3(0.5f), true);
    w.step(kDt);
    EXPECT_EQ(zoneRec.events, (std::vector<std::string>{"enter Coin"}));
}

TEST(Triggers, MeetAtTheShapesThemselvesTheStepTheyTouchAndPart) {
    // A zone turned 45 degrees: its corner reaches x = sqrt 2 from its centre,
    // and its bounds reach well beyond its faces on the diagonals.
    World w;
    Object& r = runner(w, {0, 0, 0});
    Object& zone = box(w, "Zone", {0, 1, 10}, Vec3(2), true, &r);
    zone.setLocalEulerAngles({0, 45, 0});
    auto& rec = zone.addComponent<Recorder>();
    Object& coin = w.createObject("Coin");
    coin.addComponent<SphereCollider>().radius = 0.25f;
    const float corner = std::sqrt(2.0f) + 0.25f;
    const float e = 0.005f;  // well under the rounding a collision margin gives a corner
    struct Step {
        Vec3 at;
        std::vector<std::string> events;  // all so far
    };
    const Step steps[] = {
        {{corner + e, 1, 10}, {}},
        {{corner - e, 1, 10}, {"enter Coin"}},
        {{corner - e, 1, 10}, {"enter Coin"}},
        {{corner + e, 1, 10}, {"enter Coin", "exit Coin"}},
        // Inside the zone's bounds, 0.41 off its face.
        {{1, 1, 11}, {"enter Coin", "exit Coin"}},
        {{1 - 0.15f, 1, 11 - 0.15f}, {"enter Coin", "exit Coin", "enter Coin"}},
    };
    for (const Step& s : steps) {
        coin.setPosition(s.at);
        w.step(kDt);
        EXPECT_EQ(rec.events, s.events) << "coin at " << s.at.x << ", " << s.at.z;
    }
}

TEST(Triggers, AColliderDisabledInsideLeavesSilentlyAndEntersAgainWhenEnabled) {
    World w;
    Object& r = runner(w, {0, 0, 0});
    auto& rRec = r.addComponent<Recorder>();
    Object& coin = box(w, "Coin", {0, 0.8f, 0.3f}, Vec3(0.5f), true);
    w.step(kDt);
    ASSERT_EQ(rRec.events, (std::vector<std::string>{"enter Coin"}));
    coin.getComponent<BoxCollider>()->setEnabled(false);
    w.step(kDt);
    w.step(kDt);
    EXPECT_EQ(rRec.events.size(), 1u);
    coin.getComponent<BoxCollider>()->setEnabled(true);
    w.step(kDt);
    EXPECT_EQ(rRec.events, (std::vector<std::string>{"enter Coin", "enter Coin"}));
    w.destroy(coin);
    w.step(kDt);
    w.step(kDt);
    EXPECT_EQ(rRec.events.size(), 2u);
}

TEST(Triggers, LayersKeptApartRaiseNoEventsWithEachOtherAndMeetAgainWhereTheyOverlap) {
    World w;
    Physics& p = physicsOf(w);
    p.setLayersPaired(9, 9, false);
    EXPECT_FALSE(p.layersPaired(9, 9));
    EXPECT_TRUE(p.layersPaired(9, 0));
    // Two kinematic bodies on layer 9 and one on layer 0, all overlapping.
    auto body = [&](const std::string& name, Vec3 at, bool trigger, int layer) -> Object& {
        Object& o = box(w, name, at, Vec3(1), trigger);
        o.setLayer(layer);
        o.addComponent<Rigidbody>();
        return o;
    };
    auto& rec = body("A", {0, 0, 0}, true, 9).addComponent<Recorder>();
    body("B", {0, 0, 0.5f}, false, 9);
    body("C", {0.5f, 0, 0}, false, 0);
    w.step(kDt);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"enter C"}));
    // Nothing moves: joined again, they meet in the next step; parted, they leave.
    p.setLayersPaired(9, 9, true);
    w.step(kDt);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"enter C", "enter B"}));
    p.setLayersPaired(9, 9, false);
    w.step(kDt);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"enter C", "enter B", "exit B"}));
}

TEST(CharacterMover, FallsLandsAndRuns) {
    World w;
    box(w, "Ground", {0, -0.5f, 0}, {10, 1, 100}, false);
    Object& r = runner(w, {0, 2, 0});
    auto& cc = *r.getComponent<CharacterController>();
    w.step(kDt);
    int flags = 0;
    for (int i = 0; i < 200 && !(flags & CharacterController::Below); ++i)
        flags = cc.move({0, -0.1f, 0});
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_NEAR(r.position().y, 0, 0.03f);
    // Running along the ground under a small downward press stays grounded.
    for (int i = 0; i < 60; ++i) cc.move({0, -13.0f / 3600, 5.0f / 60});
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_NEAR(r.position().z, 5, 0.05f);
    EXPECT_NEAR(r.position().y, 0, 0.03f);
}

TEST(CharacterMover, ContactFlagsOfTheLastMove) {
    World w;
    box(w, "Ground", {0, -0.5f, 0}, {10, 1, 100}, false);
    box(w, "Wall", {1.5f, 1, 0}, {1, 2, 1}, false);
    box(w, "Ceiling", {-3, 2.5f, 0}, {1, 1, 1}, false);
    box(w, "Step", {0, 0.1f, 3}, {4, 0.2f, 1}, false);
    box(w, "Block", {0, 0.5f, 8}, {4, 1, 1}, false);
    box(w, "Trigger", {0, 0.5f, 1}, {4, 1, 0.5f}, true);
    Object& r = runner(w, {0, 0.01f, 0});
    auto& cc = *r.getComponent<CharacterController>();
    w.step(kDt);

    // Sideways into the wall: sides (and below from the ground press).
    int f = cc.move({1.0f, -0.01f, 0});
    EXPECT_TRUE(f & CharacterController::Sides);
    EXPECT_TRUE(f & CharacterController::Below);
    EXPECT_LT(r.position().x + 0.3f, 1.0f + 0.01f);

    // A trigger never blocks; the low step is climbed; the block is not.
    r.setPosition({0, 0.01f, 0});
    float highest = 0;
    for (int i = 0; i < 40; ++i) {
        cc.move({0, -0.02f, 0.1f});
        highest = std::max(highest, r.position().y);
    }
    EXPECT_GT(r.position().z, 3.9f);
    EXPECT_NEAR(highest, 0.2f, 0.03f);
    for (int i = 0; i < 60; ++i) f = cc.move({0, -0.02f, 0.1f});
    EXPECT_TRUE(f & CharacterController::Sides);
    EXPECT_LT(r.position().z, 8 - 0.5f - 0.3f + 0.02f);

    // Straight up under the ceiling block: above.
    r.setPosition({-3, 0.01f, 0});
    f = cc.move({0, 2, 0});
    EXPECT_TRUE(f & CharacterController::Above);
    EXPECT_LT(r.position().y + 1.6f, 2.0f + 0.01f);
}

TEST(CharacterMover, LandsOnTopOfAnObstacle) {
    World w;
    box(w, "Ground", {0, -0.5f, 0}, {10, 1, 100}, false);
    box(w, "Barrier", {0, 0.5f, 5}, {1.5f, 1, 1}, false);
    Object& r = runner(w, {0, 1.5f, 5});
    auto& cc = *r.getComponent<CharacterController>();
    w.step(kDt);
    for (int i = 0; i < 30; ++i) cc.move({0, -0.1f, 0});
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_NEAR(r.position().y, 1.0f, 0.03f);
}

// The mover's cast passes over the boxes it stays clear of without asking
// Bullet; those it may touch it still meets: close ones, turned ones, ones it
// only grazes, and the ground it slides along.
TEST(CharacterMover, MeetsTheBoxesItComesNearAndPassesThoseItClears) {
    struct Case {
        const char* what;
        Vec3 boxAt, boxSize;
        float turnDegrees;  // the box's, about y
        Vec3 from, move;
        bool blocked;  // a side contact
        float z;       // where the runner ends along z
    } cases[] = {
        {"a wall ahead", {0, 1, 3}, {4, 2, 1}, 0, {0, 0.01f, 0}, {0, 0, 4}, true, 2.5f - 0.32f},
        // The capsule's front 0.012 short of the wall, within its skin: it
        // stays where it stands.
        {"a wall just ahead",
         {0, 1, 0.412f},
         {4, 2, 0.2f},
         0,
         {0, 0.01f, 0},
         {0, 0, 0.5f},
         true,
         0},
        // Long along z as authored, across the way once turned: met where it
        // lies, not where its own sizes alone would put it.
        {"a wall turned across the way",
         {0, 1, 3},
         {1, 2, 4},
         90,
         {1.2f, 0.01f, 0},
         {0, 0, 4},
         true,
         2.5f - 0.32f},
        {"a wall alongside, clear by 0.05",
         {0.85f, 1, 2},
         {1, 2, 4},
         0,
         {0, 0.01f, 0},
         {0, 0, 3},
         false,
         3},
        {"a wall alongside, clear by 0.0015",
         {0.8015f, 1, 2},
         {1, 2, 4},
         0,
         {0, 0.01f, 0},
         {0, 0, 3},
         false,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        box(w, "Ground", {0, -0.5f, 0}, {10, 1, 100}, false);
        Object& b = box(w, "Box", c.boxAt, c.boxSize, false);
        b.setRotation(quatFromEuler({0, c.turnDegrees, 0}));
        Object& r = runner(w, c.from);
        auto& cc = *r.getComponent<CharacterController>();
        w.step(kDt);
        EXPECT_EQ((walk(cc, c.move) & CharacterController::Sides) != 0, c.blocked);
        EXPECT_TRUE(cc.isGrounded());
        EXPECT_NEAR(r.position().z, c.z, 0.03f);
        EXPECT_NEAR(r.position().x, c.from.x, 1e-3f);
        EXPECT_NEAR(r.position().y, 0, 0.03f);
    }
}

// Capsules the runner's sweeps leave out when clear, as with boxes: one
// standing or lying in the way still stops it, one passed close by does not.
TEST(CharacterMover, MeetsTheCapsulesItComesNearAndPassesThoseItClears) {
    struct Case {
        const char* what;
        Vec3 at;
        CapsuleCollider::Axis axis;
        Vec3 move;  // from the origin
        bool blocked;
        float x, z;  // where the runner ends
    } cases[] = {
        {"one standing ahead", {0, 1, 3}, CapsuleCollider::Axis::Y, {0, 0, 4}, true, 0, 3 - 0.8f},
        {"one lying across the way",
         {0, 0.5f, 3},
         CapsuleCollider::Axis::X,
         {0, 0, 4},
         true,
         0,
         3 - 0.8f},
        {"one standing alongside, clear by 0.05",
         {0.85f, 1, 2},
         CapsuleCollider::Axis::Y,
         {0, 0, 4},
         false,
         0,
         4},
        // Bullet reports nothing this far off either.
        {"one standing alongside, clear by 0.0015",
         {0.8015f, 1, 2},
         CapsuleCollider::Axis::Y,
         {0, 0, 4},
         false,
         0,
         4},
        {"one walked into slantwise",
         {0.9f, 1, 2.4f},
         CapsuleCollider::Axis::Y,
         {0.45f, 0, 1.8f},
         true,
         -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        box(w, "Ground", {0, -0.5f, 0}, {10, 1, 100}, false);
        Object& o = w.createObject("Capsule");
        o.setPosition(c.at);
        auto& cap = o.addComponent<CapsuleCollider>();
        cap.radius = 0.5f;
        cap.height = 2;
        cap.direction = c.axis;
        Object& r = runner(w, {0, 0.01f, 0});
        auto& cc = *r.getComponent<CharacterController>();
        w.step(kDt);
        EXPECT_EQ((walk(cc, c.move) & CharacterController::Sides) != 0, c.blocked);
        EXPECT_TRUE(cc.isGrounded());
        if (c.z >= 0) {
            EXPECT_NEAR(r.position().z, c.z, 0.03f);
            EXPECT_NEAR(r.position().x, c.x, 1e-3f);
        } else {  // kept out of it
            const float apart = std::hypot(r.position().x - c.at.x, r.position().z - c.at.z);
            EXPECT_GT(apart, 0.8f - 0.01f);
        }
    }
}

TEST(Raycast, HonoursTheLayerMask) {
    World w;
    Object& near = box(w, "Near", {0, 0, 5}, Vec3(1), false);
    near.setLayer(3);
    Object& far = box(w, "Far", {0, 0, 10}, Vec3(1), false);
    far.setLayer(9);
    box(w, "Ghost", {0, 0, 2}, Vec3(1), true);
    Physics& p = physicsOf(w);
    RaycastHit hit;
    ASSERT_TRUE(p.raycast({0, 0, 0}, {0, 0, 1}, 100, ~0u, &hit));
    EXPECT_EQ(hit.collider->object().name(), "Near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    ASSERT_TRUE(p.raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 9, &hit));
    EXPECT_EQ(hit.collider->object().name(), "Far");
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
    EXPECT_FALSE(p.raycast({0, 0, 0}, {0, 0, 1}, 5, 1u << 9, &hit));
}

// A field changed in code reaches the very next query, with no step between:
// a ray down onto the collider meets its top where the change put it.
TEST(Raycast, MeetsAShapeAsItsFieldsWereJustChanged) {
    struct Case {
        const char* what;
        Collider& (*make)(Object&);
        void (*change)(Collider&);
        float before, after;  // the distance down to the top; < 0 for no hit
    } cases[] = {
        {"box size", [](Object& o) -> Collider& { return o.addComponent<BoxCollider>(); },
         [](Collider& c) {
             static_cast<BoxCollider&>(c).size = {1, 3, 1};
         },
         4.5f, 3.5f},
        {"centre", [](Object& o) -> Collider& { return o.addComponent<BoxCollider>(); },
         [](Collider& c) {
             c.center = {0, 1, 0};
         },
         4.5f, 3.5f},
        {"trigger", [](Object& o) -> Collider& { return o.addComponent<BoxCollider>(); },
         [](Collider& c) { c.isTrigger = true; }, 4.5f, -1},
        {"sphere radius", [](Object& o) -> Collider& { return o.addComponent<SphereCollider>(); },
         [](Collider& c) { static_cast<SphereCollider&>(c).radius = 1.5f; }, 4.5f, 3.5f},
        {"capsule height", [](Object& o) -> Collider& { return o.addComponent<CapsuleCollider>(); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 4; }, 4, 3},
        {"capsule axis", [](Object& o) -> Collider& { return o.addComponent<CapsuleCollider>(); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).direction = CapsuleCollider::Axis::X; },
         4, 4.5f},
    };
    for (const Case& c : cases) {
        World w;
        Object& o = w.createObject("Shape");
        Collider& collider = c.make(o);
        Physics& p = physicsOf(w);
        RaycastHit hit;
        ASSERT_TRUE(p.raycast({0, 5, 0}, {0, -1, 0}, 100, ~0u, &hit)) << c.what;
        EXPECT_NEAR(hit.distance, c.before, 0.01f)
            << c.what;  // a capsule's within Bullet's ray tolerance
        c.change(collider);
        const bool met = p.raycast({0, 5, 0}, {0, -1, 0}, 100, ~0u, &hit);
        EXPECT_EQ(met, c.after >= 0) << c.what;
        if (met) {
            EXPECT_NEAR(hit.distance, c.after, 0.01f) << c.what;
        }
    }
}

// Each part of each field the check reads, the last ones included, reaches the
// next query: a ray along the axis the part sizes meets the face it moved.
TEST(Raycast, MeetsAChangeToAnyPartOfAShapesFields) {
    struct Case {
        const char* what;
        Collider& (*make)(Object&);
        void (*change)(Collider&);
        Vec3 from;    // the ray runs from here back to the origin
        float after;  // the distance to the face; a unit box's is |from| - 0.5 before
    } cases[] = {
        {"box width",
         [](Object& o) -> Collider& { return o.addComponent<BoxCollider>(); },
         [](Collider& c) { static_cast<BoxCollider&>(c).size.x = 3; },
         {5, 0, 0},
         3.5f},
        {"box depth",
         [](Object& o) -> Collider& { return o.addComponent<BoxCollider>(); },
         [](Collider& c) { static_cast<BoxCollider&>(c).size.z = 3; },
         {0, 0, 5},
         3.5f},
        {"centre x",
         [](Object& o) -> Collider& { return o.addComponent<BoxCollider>(); },
         [](Collider& c) { c.center.x = 1; },
         {5, 0, 0},
         3.5f},
        {"centre z",
         [](Object& o) -> Collider& { return o.addComponent<BoxCollider>(); },
         [](Collider& c) { c.center.z = -1; },
         {0, 0, 5},
         5.5f},
        {"sphere centre z",
         [](Object& o) -> Collider& { return o.addComponent<SphereCollider>(); },
         [](Collider& c) { c.center.z = 1; },
         {0, 0, 5},
         3.5f},
        {"capsule radius",
         [](Object& o) -> Collider& { return o.addComponent<CapsuleCollider>(); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).radius = 1; },
         {5, 0, 0},
         4},
    };
    for (const Case& c : cases) {
        World w;
        Object& o = w.createObject("Shape");
        Collider& collider = c.make(o);
        Physics& p = physicsOf(w);
        w.step(kDt);
        const Vec3 back = -glm::normalize(c.from);
        RaycastHit hit;
        ASSERT_TRUE(p.raycast(c.from, back, 100, ~0u, &hit)) << c.what;
        EXPECT_NEAR(hit.distance, glm::length(c.from) - 0.5f, 0.01f) << c.what;
        c.change(collider);
        ASSERT_TRUE(p.raycast(c.from, back, 100, ~0u, &hit)) << c.what;
        EXPECT_NEAR(hit.distance, c.after, 0.01f) << c.what;
    }
}

// A collider below objects moved one after another, with or without its pose
// read in between, is where its object is at the next query.
TEST(Raycast, MeetsAColliderWhereverItsAncestorsMovedIt) {
    struct Case {
        const char* what;
        bool readBetween;  // the leaf's pose read after the first move
        bool stepBetween;
    } cases[] = {{"two moves, nothing read", false, false},
                 {"the pose read between", true, false},
                 {"a step between", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        Object& root = w.createObject("Root");
        Object& mid = w.createObject("Mid", &root);
        Object& leaf = box(w, "Leaf", {0, 0, 5}, Vec3(1), false, &mid);
        Physics& p = physicsOf(w);
        w.step(kDt);
        root.setPosition({0, 0, 2});
        if (c.readBetween) (void)leaf.position();
        if (c.stepBetween) w.step(kDt);
        mid.setLocalPosition({3, 0, 0});  // the root again, then the middle
        root.setPosition({0, 0, 4});
        const Vec3 at = leaf.position();
        ASSERT_NEAR(at.x, 3, 1e-5f);
        RaycastHit hit;
        ASSERT_TRUE(p.raycast({at.x, 5, at.z}, {0, -1, 0}, 100, ~0u, &hit));
        EXPECT_EQ(hit.object, &leaf);
        EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
        EXPECT_FALSE(p.raycast({0, 5, 5}, {0, -1, 0}, 100, ~0u, &hit)) << "nothing left behind";
    }
}

// A field changed earlier in the frame than the move is met by the move.
TEST(CharacterMover, MeetsAWallGrownEarlierInTheFrame) {
    struct Grower : Component {
        BoxCollider* wall = nullptr;
        void update() override { wall->size.z = 4; }
    };
    World w;
    Object& r = runner(w, {0, 0, 0});
    Object& wall = box(w, "Wall", {0, 1, 4}, {4, 2, 0.5f}, false);
    w.step(kDt);
    auto& grower = w.createObject("Grower").addComponent<Grower>();
    grower.wall = wall.getComponent<BoxCollider>();
    w.step(kDt);  // grows the wall to reach z = 2
    auto& cc = *r.getComponent<CharacterController>();
    cc.move({0, 0, 3});
    EXPECT_TRUE(cc.collisionFlags() & CharacterController::Sides);
    EXPECT_LT(r.position().z, 2 - 0.29f);
}

TEST(OverlapSphere, MeetsTheShapesThemselvesNotTheirBounds) {
    World w;
    // Turned 45 degrees: its bounds reach 1.41 on x and z, its faces 1 along the diagonals.
    box(w, "Turned", {0, 0, 0}, Vec3(2), false).setLocalEulerAngles({0, 45, 0});
    Object& post = w.createObject("Post");
    post.setPosition({10, 0, 0});
    auto& cap = post.addComponent<CapsuleCollider>();
    cap.radius = 0.5f;
    cap.height = 4;  // its segment runs from y = -1.5 to 1.5
    Object& zone = w.createObject("Zone");
    zone.setPosition({20, 0, 0});
    auto& zoneShape = zone.addComponent<SphereCollider>();
    zoneShape.radius = 1;
    zoneShape.isTrigger = true;
    box(w, "Wall", {30, 0, 0}, Vec3(1), false).setLayer(5);
    w.step(kDt);

    struct Case {
        const char* what;
        Vec3 center;
        float radius;
        uint32_t mask;
        bool triggers;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"in the turned box's bounds, off its face", {1.2f, 0, 1.2f}, 0.3f, ~0u, false, {}},
        {"reaching the turned box's face", {1.2f, 0, 1.2f}, 0.72f, ~0u, false, {"Turned"}},
        {"past the capsule's end", {11, 2, 0}, 0.5f, ~0u, false, {}},
        {"beside the capsule's end", {10.9f, 1.5f, 0}, 0.5f, ~0u, false, {"Post"}},
        {"a trigger, not asked for", {21.2f, 0, 0}, 0.3f, ~0u, false, {}},
        {"a trigger, asked for", {21.2f, 0, 0}, 0.3f, ~0u, true, {"Zone"}},
        {"a layer outside the mask", {30, 0, 0}, 1, ~(1u << 5), false, {}},
        {"a layer in the mask", {30, 0, 0}, 1, 1u << 5, false, {"Wall"}},
        {"two at once", {5, 0, 0}, 5.2f, ~0u, false, {"Post", "Turned"}},
    };
    Physics& p = physicsOf(w);
    std::vector<Collider*> out{nullptr};  // cleared by the query
    for (const Case& c : cases) {
        const size_t n = p.overlapSphere(c.center, c.radius, c.mask, out, c.triggers);
        std::vector<std::string> names;
        for (Collider* hit : out) names.push_back(hit->object().name());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(n, out.size()) << c.what;
        EXPECT_EQ(names, c.found) << c.what;
    }
}

TEST(Rigidbody, ContentAsksForNoDynamics) {
    testing_support::TempDir dir;
    Assets assets(dir.path());
    WorldConfig config;
    config.assets = &assets;
    World w(config);

    // A kinematic body as authored loads and makes its box a mover.
    dir.write("scenes/Kinematic.json", R"({"objects": [
        {"name": "Door", "components": [{"type": "BoxCollider"},
            {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]},
        {"name": "Sensor", "components": [{"type": "BoxCollider", "isTrigger": true}]}]})");
    w.loadSceneNow("Kinematic");
    Object* sensor = w.find("Sensor");
    ASSERT_TRUE(sensor);
    auto& rec = sensor->addComponent<Recorder>();
    w.step(kDt);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"enter Door"}));

    struct Case {
        const char* fields;
        const char* message;
    };
    const Case bad[] = {
        {R"("isKinematic": false)",
         "scenes/Bad.json: /objects/0/components/0/isKinematic: only kinematic bodies exist: the "
         "engine has no dynamics"},
        {R"("useGravity": true)",
         "scenes/Bad.json: /objects/0/components/0/useGravity: nothing falls by itself: the "
         "engine has no dynamics"},
    };
    for (const Case& c : bad) {
        dir.write("scenes/Bad.json", std::string(R"({"objects": [{"components": [)") +
                                         R"({"type": "Rigidbody", )" + c.fields + "}]}]}");
        try {
            w.loadSceneNow("Bad");
            ADD_FAILURE() << "loaded " << c.fields;
        } catch (const ContentError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Bullet's allocator is one for the process: worlds side by side, and one
// going while another lives on, must not hand each other's blocks astray.
TEST(Physics, WorldsSideBySideAndOneAfterAnother) {
    auto coinEvents = [](World& w, Object& r) {
        auto& rec = r.addComponent<Recorder>();
        box(w, "Coin", {0, 0.8f, 5}, Vec3(0.5f), true);
        return &rec;
    };
    auto first = std::make_unique<World>();
    Object& r1 = runner(*first, {0, 0, 0});
    Recorder* rec1 = coinEvents(*first, r1);
    first->step(kDt);

    auto second = std::make_unique<World>();
    Object& r2 = runner(*second, {0, 0, 5});
    Recorder* rec2 = coinEvents(*second, r2);
    second->step(kDt);
    r1.setPosition({0, 0, 5});
    first->step(kDt);
    EXPECT_EQ(rec1->events, (std::vector<std::string>{"enter Coin"}));
    EXPECT_EQ(rec2->events, (std::vector<std::string>{"enter Coin"}));

    first.reset();
    r2.setPosition({0, 0, 0});
    second->step(kDt);
    EXPECT_EQ(rec2->events, (std::vector<std::string>{"enter Coin", "exit Coin"}));
    second.reset();

    World third;
    Object& r3 = runner(third, {0, 0, 5});
    Recorder* rec3 = coinEvents(third, r3);
    third.step(kDt);
    EXPECT_EQ(rec3->events, (std::vector<std::string>{"enter Coin"}));
}

TEST(Rigidbody, AKinematicBodyMovedByCodeBlocksAMoverWhereItIsNow) {
    World w;
    box(w, "Ground", {0, -0.5f, 0}, {10, 1, 100}, false);
    Object& door = box(w, "Door", {0, 1, 2}, {4, 2, 0.5f}, false);
    door.addComponent<Rigidbody>();
    Object& r = runner(w, {0, 0.01f, 0});
    auto& cc = *r.getComponent<CharacterController>();
    w.step(kDt);
    const int f = cc.move({0, -0.01f, 3});
    EXPECT_TRUE(f & CharacterController::Sides);
    EXPECT_LT(r.position().z, 2 - 0.25f - 0.3f + 0.01f);
    door.setPosition({0, 1, 20});  // opened by its script
    cc.move({0, -0.01f, 3});
    EXPECT_GT(r.position().z, 3);
}

// A shot along a row of colliders on other layers meets only the one on the
// project's "Shootable" layer, at its near face; aimed beside it, it meets nothing.
TEST(Raycast, AgainstTheShootableLayerOfTheProject) {
    const Assets assets(Assets::defaultRoot());
    const std::optional<int> shootable = assets.layerByName("Shootable");
    ASSERT_TRUE(shootable.has_value());
    EXPECT_EQ(assets.layerByName("Ground"), 8);
    const uint32_t mask = 1u << *shootable;

    World w;
    box(w, "Wall", {0, 0, 3}, Vec3(1), false);  // Default
    box(w, "Floor", {0, 0, 5}, Vec3(1), false).setLayer(*assets.layerByName("Ground"));
    box(w, "Sensor", {0, 0, 6}, Vec3(1), true).setLayer(*shootable);  // a trigger
    Object& enemy = box(w, "Enemy", {0, 0, 10}, Vec3(2), false);
    enemy.setLayer(*shootable);
    Physics& p = physicsOf(w);

    RaycastHit hit;
    ASSERT_TRUE(p.raycast({0, 0.25f, 0}, {0, 0, 1}, 100, mask, &hit));
    EXPECT_EQ(hit.object, &enemy);
    EXPECT_EQ(&hit.collider->object(), &enemy);
    EXPECT_NEAR(hit.point.x, 0, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.25f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 9, 1e-3f);
    EXPECT_NEAR(hit.distance, 9, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);

    // Everything else on the way is still there for an unmasked ray.
    ASSERT_TRUE(p.raycast({0, 0.25f, 0}, {0, 0, 1}, 100, ~0u, &hit));
    EXPECT_EQ(hit.object->name(), "Wall");

    RaycastHit missed;
    EXPECT_FALSE(p.raycast({0, 0.25f, 0}, {0, 0, 1}, 8.5f, mask, &missed));    // short of it
    EXPECT_FALSE(p.raycast({1.5f, 0.25f, 0}, {0, 0, 1}, 100, mask, &missed));  // beside it
    EXPECT_EQ(missed.object, nullptr);
}
