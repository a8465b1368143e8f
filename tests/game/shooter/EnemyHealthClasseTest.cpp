// An enemy's health on small worlds: hits, death, the score a kill brings,
// damage to the dead, sinking and the destroy 2 s after sinking starts.
#include <gtest/gtest.h>

#include "game/shooter/ScoreScrip.h"
#include "tests/game/shooter/ShooterRig.h"

using engine::Vec3;
using shooterrig::ShooterRig;

// Each test builds a rig with one enemy, calls TakeDamage or StartSinking on it directly, then
// steps frames and reads its parts. Death, the collider's change to a trigger and the score are
// checked straight after the call, while sounds are counted after a further frame. The score is a
// static that outlives a rig, so a test sets it or saves it before comparing.
TEST(EnemyHealthClasse, HitsPlayTheHurtSoundAndParticlesAtTheHitPointAndTheLastOneKills) {
    ShooterRig rig;
    auto enemy = rig.enemy({2, 0, 4}, 50, 15);
    rig.frame();
    game::ScoreScrip::score = 100;

    enemy.health->TakeDamage(20, {2.1f, 1.3f, 3.6f});
    rig.frame();
    EXPECT_EQ(enemy.health->currentHealth, 30);
    EXPECT_EQ(rig.played("EnemyHurt"), 1u);
    EXPECT_EQ(enemy.hitParticles->object().position(), Vec3(2.1f, 1.3f, 3.6f));
    EXPECT_FALSE(enemy.hitParticles->particles().empty());
    EXPECT_FALSE(enemy.health->dead());
    EXPECT_FALSE(enemy.capsule->isTrigger);

    // 30 - 40 goes below zero, so this kill also covers a hit bigger than the health left.
    enemy.health->TakeDamage(40, {2, 1, 3.6f});
    EXPECT_TRUE(enemy.health->dead());
    EXPECT_TRUE(enemy.capsule->isTrigger) << "a corpse blocks nobody";
    EXPECT_TRUE(enemy.animator->getTrigger("Dead"));
    EXPECT_EQ(game::ScoreScrip::score, 115) << "the kill adds the enemy's scoreValue";
    rig.frame();
    EXPECT_EQ(rig.played("EnemyHurt"), 2u);
    EXPECT_EQ(rig.played("ZombieDeath"), 1u);
    EXPECT_FALSE(enemy.health->sinking()) << "sinking waits for the death clip's event";
}

TEST(EnemyHealthClasse, DamageToADeadEnemyPlaysNothingAndChangesNothing) {
    ShooterRig rig;
    auto enemy = rig.enemy({0, 0, 4}, 20);
    rig.frame();
    enemy.health->TakeDamage(20, {0, 1, 3.6f});
    rig.run(1);  // the hit particles have died away
    ASSERT_TRUE(enemy.health->dead());
    ASSERT_TRUE(enemy.hitParticles->particles().empty());
    // The first death set this trigger; with it cleared, a second firing would show.
    enemy.animator->resetTrigger("Dead");
    const int score = game::ScoreScrip::score;
    const size_t sounds = engine::audioOf(rig.w()).recording()->played().size();

    // The hit point differs from the first one, so particles moved by this call would show in the
    // position check below.
    enemy.health->TakeDamage(20, {5, 5, 5});
    rig.frame();
    EXPECT_EQ(enemy.health->currentHealth, 0);
    EXPECT_EQ(engine::audioOf(rig.w()).recording()->played().size(), sounds);
    EXPECT_TRUE(enemy.hitParticles->particles().empty());
    EXPECT_EQ(enemy.hitParticles->object().position(), Vec3(0, 1, 3.6f));
    EXPECT_FALSE(enemy.animator->getTrigger("Dead"));
    EXPECT_EQ(game::ScoreScrip::score, score);
}

TEST(EnemyHealthClasse, SinkingMovesDownAtSinkSpeedAndTheEnemyGoesTwoSecondsAfterItStarts) {
    ShooterRig rig;
    auto enemy = rig.enemy({1, 0, 4}, 10);
    rig.frame();
    enemy.health->TakeDamage(10, {1, 1, 3.6f});
    rig.run(0.5);
    EXPECT_EQ(enemy.root->position(), Vec3(1, 0, 4)) << "no sinking before the event";

    // The ref turns false once the object is destroyed, so it can be tested when enemy.root may no
    // longer be used.
    const engine::Ref<engine::Object> ref(enemy.root);
    enemy.health->StartSinking();
    EXPECT_TRUE(enemy.health->sinking());
    EXPECT_TRUE(enemy.root->getComponent<engine::Rigidbody>()->isKinematic);
    rig.frames(60);  // 1 s at 2.5 m/s
    ASSERT_TRUE(ref);
    EXPECT_NEAR(enemy.root->position().y, -2.5, 1e-3);
    EXPECT_NEAR(enemy.root->position().x, 1, 1e-6);
    rig.frames(59);  // 1.983 s
    EXPECT_TRUE(ref) << "still there just before 2 s";
    // This makes 121 frames after the start, about 2.017 s, just past the limit.
    rig.frames(2);
    EXPECT_FALSE(ref) << "destroyed 2 s after sinking started";
}
