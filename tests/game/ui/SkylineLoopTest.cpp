// The town beyond the street: its tiles lie end to end from just behind the
// camera forward, move only by whole turns of the loop, and are laid round the
// camera again when a run restarts behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/World.h"
#include "game/ui/run/SkylineLoop.h"

using game::SkylineLoop;

TEST(SkylineLoop, SlotsRunFromJustBehindTheFollowedZForward) {
    const struct {
        float followZ;
        std::vector<float> want;  // tiles 0..3, tile length 48, 24 behind
    } cases[] = {
        {-4.2f, {0, 48, 96, -48}},    // the run's start: one tile behind the camera
        {23.9f, {0, 48, 96, -48}},    // the last tile still holds the point 24 behind
        {24.1f, {0, 48, 96, 144}},    // it has gone forward a whole turn
        {72.1f, {192, 48, 96, 144}},  // then the first
        {1000, {960, 1008, 1056, 1104}},
    };
    for (const auto& c : cases)
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_FLOAT_EQ(SkylineLoop::slotZ(i, 4, c.followZ, 48, 24), c.want[i])
                << "tile " << i << " at z " << c.followZ;
}

TEST(SkylineLoop, TilesCoverTheRoadAheadAndComeBackWhenTheCameraDoes) {
    engine::World world;
    engine::Object& camera = world.createObject("Camera");
    engine::Object& sky = world.createObject("Skyline");
    auto& loop = sky.addComponent<SkylineLoop>();
    loop.follow = &camera;
    for (int i = 0; i < 4; ++i) world.createObject("Tile", &sky);
    auto covered = [&](float z) {
        std::vector<float> starts;
        for (size_t i = 0; i < sky.childCount(); ++i) starts.push_back(sky.child(i).position().z);
        std::sort(starts.begin(), starts.end());
        for (size_t i = 1; i < starts.size(); ++i) EXPECT_FLOAT_EQ(starts[i] - starts[i - 1], 48);
        EXPECT_LE(starts.front(), z - 24 + 0.01f) << "nothing behind the camera at " << z;
        // Out to the run's fog end, past which nothing is drawn.
        EXPECT_GE(starts.back() + 48, z + 120) << "the town ends in view at " << z;
    };
    for (float z = -4.2f; z < 700; z += 7.3f) {
        camera.setPosition({0, 4, z});
        world.step(1.0 / 60);
        covered(z);
    }
    camera.setPosition({0, 4, -4.2f});  // a restart
    world.step(1.0 / 60);
    covered(-4.2f);
}
