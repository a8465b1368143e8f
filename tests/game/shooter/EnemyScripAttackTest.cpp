// An enemy's melee on small worlds: the player walking into and out of its
// trigger volume, the attack's timing, and what happens once the player is dead.
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/shooter/ShooterRig.h"

using engine::Vec3;
using shooterrig::ShooterRig;

namespace {

// Frame times that add up exactly in floats: 0.5 s is 16 frames.
constexpr double kDt = 1.0 / 32;

}  // namespace

TEST(EnemyScripAttack, InRangeItHitsAtOnceWhenReadyThenEveryTimeBetweenAttacks) {
    ShooterRig rig;
    auto player = rig.player({0, 0, -10});
    auto enemy = rig.enemy({0, 0, 0});
    rig.frames(32, kDt);  // its timer is at 1 s, the player far off
    EXPECT_FALSE(enemy.attack->inRange());
    EXPECT_EQ(player.health->currentHealth, 100);

    // In frame k of the player standing in the sphere (radius 0.9 at 1 up).
    std::vector<int> hitFrames;
    player.root->setPosition({0, 0, -1});
    for (int k = 1; k <= 40; ++k) {
        const int before = player.health->currentHealth;
        rig.frame({}, kDt);
        if (player.health->currentHealth != before) hitFrames.push_back(k);
    }
    EXPECT_TRUE(enemy.attack->inRange());
    EXPECT_EQ(hitFrames, (std::vector<int>{1, 17, 33}));
    EXPECT_EQ(player.health->currentHealth, 70);

    player.root->setPosition({0, 0, -3});
    rig.frames(40, kDt);
    EXPECT_FALSE(enemy.attack->inRange());
    EXPECT_EQ(player.health->currentHealth, 70) << "out of range, no hits";
}

TEST(EnemyScripAttack, OnlyThePlayerObjectCountsAsInRange) {
    ShooterRig rig;
    auto player = rig.player({0, 0, -10});
    auto enemy = rig.enemy({0, 0, 0});
    auto other = rig.enemy({0, 0, 1.2f});  // its capsule inside the first one's sphere
    rig.frames(40, kDt);
    EXPECT_FALSE(enemy.attack->inRange());
    EXPECT_FALSE(other.attack->inRange());
    EXPECT_EQ(player.health->currentHealth, 100);
}

TEST(EnemyScripAttack, ADeadPlayerTakesNoMoreHitsAndEveryFrameFiresPlayerDead) {
    ShooterRig rig;
    auto player = rig.player({0, 0, -1}, 20);
    auto enemy = rig.enemy({0, 0, 0});
    rig.frames(31, kDt);
    EXPECT_FALSE(enemy.animator->getTrigger("PlayerDead")) << "alive after the first hit";
    rig.frame({}, kDt);  // hits at frames 16 and 32: 20 - 2 x 10
    ASSERT_EQ(player.health->currentHealth, 0);
    EXPECT_TRUE(enemy.animator->getTrigger("PlayerDead"));
    const size_t hurt = rig.played("PlayerHurt");
    for (int i = 0; i < 20; ++i) {
        enemy.animator->resetTrigger("PlayerDead");
        rig.frame({}, kDt);
        EXPECT_TRUE(enemy.animator->getTrigger("PlayerDead")) << "frame " << i;
    }
    EXPECT_EQ(player.health->currentHealth, 0) << "a dead player takes no hits";
    EXPECT_EQ(rig.played("PlayerHurt"), hurt);
}
