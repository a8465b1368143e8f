// A long headless run: a runner speeding up over 20,000 frames, with run
// resets now and then, and the pools checked after every frame.
#include <random>

#include <gtest/gtest.h>

#include "tests/game/track/TrackFixture.h"

using namespace tracktest;

TEST(TrackSoak, PoolsStayWholeThroughRecyclesAndResets) {
    TrackWorld t(3, 4, 7);
    Gen& g = *t.gen;
    g.patternBuilding = {buildingPattern({1, 2, 3, 1, 0, 2, 3, 1}, {3, 3, 0, 1, 2, 2, 1, 0}),
                         buildingPattern({2, 2, 2, 2}, {2, 2, 2, 2, 1}), buildingPattern({}, {}),
                         buildingPattern({1, 0, 1, 0, 1, 0, 1, 0}, {0, 3, 0, 3, 0, 3, 0, 3})};
    g.patternItem = {
        itemPattern({{Col::Left, 0, 1},
                     {Col::Left, 1, 1},
                     {Col::Left, 2, 1},
                     {Col::Middle, 10, 2},
                     {Col::Right, 20, 3, 1},
                     {Col::SubLeft, 5, 4, 2},
                     {Col::SubRight, 6, 4, 2}}),
        itemPattern({{Col::Middle, 0, 1},
                     {Col::Middle, 1, 1},
                     {Col::Middle, 2, 1},
                     {Col::Middle, 3, 1},
                     {Col::Right, 4, 2},
                     {Col::Left, 30, 3}}),
        Gen::SetItem{},
        itemPattern({{Col::SubLeft, 0, 4},
                     {Col::SubLeft, 1, 4},
                     {Col::SubRight, 2, 1},
                     {Col::SubRight, 3, 2},
                     {Col::Right, 15, 4},
                     {Col::Left, 15, 1.5f}}),
    };
    ASSERT_GT(t.load(), 0);

    std::mt19937 rng(11);
    std::uniform_int_distribution<int> runLength(900, 4000);
    int nextReset = runLength(rng);
    int sinceReset = 1000;
    float speed = 6;
    int resets = 0;
    int resetsWhileHeld = 0;
    int recycles = 0;
    float markerZ = t.marker().position().z;
    for (int frame = 1; frame <= 24000; ++frame) {
        // The runner speeds up from 6 to 40 units a second over each run.
        speed = std::min(40.0f, speed + 0.01f);
        t.player->setPosition(t.player->position() + Vec3(0, 0, speed / 60.0f));
        // Every other reset waits for a recycle to hold its floor out of the queue.
        const bool waitForHeld = resets % 2 == 1;
        if (nextReset > 0) --nextReset;
        if (nextReset == 0 && (!waitForHeld || !g.floorOutOfQueue().empty())) {
            if (!g.floorOutOfQueue().empty()) ++resetsWhileHeld;
            g.Reseted();
            t.player->setPosition(Vec3(0));
            speed = 6;
            nextReset = runLength(rng);
            sinceReset = 0;
            ++resets;
        }
        t.step();
        ++sinceReset;
        if (t.marker().position().z > markerZ) ++recycles;
        markerZ = t.marker().position().z;

        ASSERT_EQ(poolFault(g), "") << "frame " << frame;
        // Outside a recycle's furnishing step (and once the starter floors
        // are laid) every floor is queued, nearest first.
        if (g.floorOutOfQueue().empty() && sinceReset > g.amountFloorSpawn) {
            ASSERT_EQ(queueOrderFault(g), "") << "frame " << frame;
        } else {
            ASSERT_EQ(g.queneFloor.size() + g.floorOutOfQueue().size(),
                      static_cast<size_t>(g.amountFloorSpawn))
                << "frame " << frame;
        }
    }
    EXPECT_GE(resets, 5);
    EXPECT_GE(resetsWhileHeld, 2);
    EXPECT_GE(recycles, 200);
}
