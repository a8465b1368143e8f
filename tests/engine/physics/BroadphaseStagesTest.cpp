// Checks on Bullet itself what engine/physics relies on: fails when a Bullet
// upgrade changes how its broadphase stages proxies, or how near a sweep must
// come to a surface to be stopped by it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/BroadphaseStages.h"
#include "engine/physics/BulletMemory.h"

namespace {

enum class Refresh {
    All,           // Bullet's own refresh of every body's bounds before the pass
    Changed,       // the changed bounds alone, with the adapter's pass
    ChangedPlain,  // the changed bounds alone, Bullet's plain pass
};

// A collision world of unit boxes; every body's bounds that change are set at
// once, as Physics does, so the worlds differ only in how a pass is made.
struct Boxes {
    explicit Boxes(Refresh r) : refresh(r) { world.setForceUpdateAllAabbs(r == Refresh::All); }
    ~Boxes() {
        for (auto& o : objects)
            if (o->getBroadphaseHandle()) world.removeCollisionObject(o.get());
    }

    void add(btVector3 at, bool moving) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setUserIndex(static_cast<int>(objects.size()));
        world.addCollisionObject(o.get());
        if (!moving) o->setActivationState(ISLAND_SLEEPING);
        fresh.push_back(o.get());
        objects.push_back(std::move(o));
    }
    void moveTo(int i, btVector3 at) {
        btCollisionObject& o = *objects[static_cast<size_t>(i)];
        o.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.updateSingleAabb(&o);
    }
    void remove(int i) {
        btCollisionObject* o = objects[static_cast<size_t>(i)].get();
        world.removeCollisionObject(o);
        std::erase(fresh, o);
    }
    void pass() {
        // New bodies' bounds still lack the contact margin a refresh adds.
        for (btCollisionObject* o : fresh) world.updateSingleAabb(o);
        fresh.clear();
        if (refresh == Refresh::All) {
            world.updateAabbs();
            world.computeOverlappingPairs();
        } else if (refresh == Refresh::Changed) {
            engine::findPairsKeepingProxiesDynamic(world, broadphase);
        } else {
            world.computeOverlappingPairs();
        }
    }

    // The pairs in the cache's order.
    std::vector<std::pair<int, int>> pairs() {
        std::vector<std::pair<int, int>> out;
        const btBroadphasePairArray& a = world.getPairCache()->getOverlappingPairArray();
        for (int i = 0; i < a.size(); ++i)
            out.emplace_back(indexOf(a[i].m_pProxy0), indexOf(a[i].m_pProxy1));
        return out;
    }
    // The order in which a query meets every proxy: the trees' make-up.
    std::vector<int> queryOrder() {
        struct Visit : btBroadphaseAabbCallback {
            std::vector<int> seen;
            bool process(const btBroadphaseProxy* p) override {
                seen.push_back(indexOf(p));
                return true;
            }
        } visit;
        broadphase.aabbTest(btVector3(-1e4, -1e4, -1e4), btVector3(1e4, 1e4, 1e4), visit);
        return visit.seen;
    }
    int outsideCurrentStage() const {
        int n = 0;
        for (int s = 0; s <= btDbvtBroadphase::STAGECOUNT; ++s)
            if (s != broadphase.m_stageCurrent)
                for (const btDbvtProxy* p = broadphase.m_stageRoots[s]; p; p = p->links[1]) ++n;
        return n;
    }
    static int indexOf(const btBroadphaseProxy* p) {
        return static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex();
    }

    // Before any Bullet object, as Physics does.
    struct Memory {
        Memory() { engine::installBulletMemory(); }
    } memory;
    Refresh refresh;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btBoxShape shape{btVector3(0.5, 0.5, 0.5)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btCollisionObject*> fresh;
};

// Parked boxes at rest, three movers crossing them, boxes coming, going and
// jumping: the same script for every world.
void play(Boxes& b, int passes, const std::function<void(Boxes&, int)>& afterPass) {
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 5; ++z) b.add(btVector3(x * 1.5f, 0, z * 0.9f), false);
    const int firstMover = static_cast<int>(b.objects.size());
    for (int k = 0; k < 3; ++k) b.add(btVector3(-3, 0.2f * k, k * 1.7f), true);
    for (int n = 0; n < passes; ++n) {
        for (int k = 0; k < 3; ++k)
            b.moveTo(firstMover + k, btVector3(-3 + n * (0.4f + 0.15f * k), 0.2f * k, k * 1.7f));
        if (n == 5)
            for (int k = 0; k < 4; ++k) b.add(btVector3(3 + k, 0.4f, 1), false);
        if (n == 9) {
            b.remove(7);
            b.remove(21);
        }
        if (n == 12) b.moveTo(30, btVector3(20, 0, 20));
        if (n == 16) b.moveTo(30, btVector3(4.5f, 0, 1.8f));
        b.pass();
        afterPass(b, n);
    }
}

}  // namespace

TEST(BroadphaseStages, KeepTheTreesAndPairsOfAFullRefresh) {
    Boxes full(Refresh::All);
    std::vector<std::vector<std::pair<int, int>>> pairs;
    std::vector<std::vector<int>> orders;
    play(full, 24, [&](Boxes& b, int) {
        pairs.push_back(b.pairs());
        orders.push_back(b.queryOrder());
    });
    ASSERT_FALSE(pairs.back().empty());

    Boxes changed(Refresh::Changed);
    play(changed, 24, [&](Boxes& b, int n) {
        const auto at = static_cast<size_t>(n);
        EXPECT_EQ(b.pairs(), pairs[at]) << "pass " << n;
        EXPECT_EQ(b.queryOrder(), orders[at]) << "pass " << n;
        EXPECT_EQ(b.broadphase.m_sets[1].m_leaves, 0) << "pass " << n;
        // And cheaply: every proxy sits in the current stage, so the next pass
        // has none to set again.
        EXPECT_EQ(b.outsideCurrentStage(), 0) << "pass " << n;
    });
}

// Without the adapter the resting boxes do go to the fixed tree: if this
// stops holding, Bullet's staging has changed and the adapter needs a look.
TEST(BroadphaseStages, APlainPassMovesRestingProxiesToTheFixedTree) {
    Boxes plain(Refresh::ChangedPlain);
    int fixedLeaves = 0;
    play(plain, 4, [&](Boxes& b, int) { fixedLeaves = b.broadphase.m_sets[1].m_leaves; });
    EXPECT_GT(fixedLeaves, 30);
}

// Whether Bullet's convex sweep of `capsule` from `from` to `to` meets one
// other shape standing at `at`.
static bool sweepMeets(btCollisionShape& shape, const btVector3& at, btCapsuleShape& capsule,
                       const btVector3& from, const btVector3& to) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    btCollisionObject other;
    other.setCollisionShape(&shape);
    other.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    world.addCollisionObject(&other);
    btCollisionWorld::ClosestConvexResultCallback cb(from, to);
    world.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), from),
                          btTransform(btQuaternion::getIdentity(), to), cb, 0);
    world.removeCollisionObject(&other);
    return cb.hasHit();
}

// The character mover leaves out of its sweeps the boxes it stays 0.002 clear
// of all along (Physics.cpp, kSurelyClear), on the grounds that Bullet's
// convex sweep reports no surface farther off than 0.001 (on 3.24 it reports
// none even grazing, at 0). Checked here on Bullet itself: a capsule swept
// over a low box, its bottom a little above the box's top; pushed into it,
// the same sweep is stopped.
TEST(BulletSweep, ReportsNoSurfaceItPassesMoreThanAThousandthAbove) {
    struct Case {
        float gap;  // between the capsule's bottom and the box's top
        bool hit;
    } cases[] = {{0.002f, false}, {0.0015f, false}, {-0.05f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        btBoxShape box(btVector3(0.25f, 0.1f, 1));
        const float radius = 0.3f, half = 0.6f;  // the runner's capsule, roughly
        btCapsuleShape capsule(radius, 2 * half);
        const float y = 0.2f + half + radius + c.gap;
        EXPECT_EQ(sweepMeets(box, btVector3(0, 0.1f, 0), capsule, btVector3(-1, y, 0),
                             btVector3(1, y, 0)),
                  c.hit);
    }
}

// The same for capsules, which the mover leaves out on the same grounds: a
// capsule swept past an upright one, side by side.
TEST(BulletSweep, ReportsNoCapsuleItPassesMoreThanAThousandthBeside) {
    struct Case {
        float gap;  // between the two capsules' sides
        bool hit;
    } cases[] = {{0.002f, false}, {0.0015f, false}, {-0.05f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        btCapsuleShape standing(0.5f, 1);
        btCapsuleShape capsule(0.3f, 1.2f);
        const float x = 0.5f + 0.3f + c.gap;
        EXPECT_EQ(sweepMeets(standing, btVector3(0, 1, 0), capsule, btVector3(x, 0.9f, -2),
                             btVector3(x, 0.9f, 2)),
                  c.hit);
    }
}
