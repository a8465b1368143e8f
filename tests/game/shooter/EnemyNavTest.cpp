// The enemy's walk and what stops once it is dead, on a small floor with a
// navigation mesh baked in the test: it walks to the player (alive or dead),
// swings with each hit it lands, and once dead stops where it fell; sinking
// switches its agent off.
#include <gtest/gtest.h>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/shooter/EnemyMoveScrip.h"
#include "game/shooter/EnemyReactions.h"
#include "tests/game/shooter/ShooterRig.h"

using engine::Vec3;
using shooterrig::ShooterRig;

namespace {

// A 20 x 20 floor with its surface, and an enemy with an agent, a walk and reactions.
struct NavWorld {
    explicit NavWorld(ShooterRig& rig, Vec3 playerAt, Vec3 enemyAt, int playerHealth = 100) {
        rig.floor(20);
        rig.w().createObject("NavMesh").addComponent<engine::NavMeshSurface>().size =
            Vec3(20, 6, 20);
        player = rig.player(playerAt, playerHealth);
        enemy = rig.enemy(enemyAt);
        enemy.root->setActive(false);
        agent = &enemy.root->addComponent<engine::NavMeshAgent>();
        agent->radius = 0.4f;
        agent->speed = 3;
        agent->stoppingDistance = 1;
        move = &enemy.root->addComponent<game::EnemyMoveScrip>();
        enemy.root->addComponent<game::EnemyReactions>();
        enemy.root->setActive(true);
    }
    shooterrig::Player player;
    shooterrig::Enemy enemy;
    engine::NavMeshAgent* agent = nullptr;
    game::EnemyMoveScrip* move = nullptr;
};

float flatDistance(Vec3 a, Vec3 b) {
    a.y = b.y = 0;
    return glm::distance(a, b);
}

}  // namespace

TEST(EnemyMoveScrip, SendsTheAgentToThePlayerEveryFrameAliveOrDead) {
    ShooterRig rig;
    NavWorld n(rig, {-6, 0, -6}, {6, 0, 6}, 1000);
    rig.run(1);
    EXPECT_NEAR(glm::distance(n.agent->destination, n.player.root->position()), 0, 1e-4);
    rig.run(5);
    EXPECT_LT(flatDistance(n.enemy.root->position(), n.player.root->position()), 1.6f)
        << "it walked over to the player";
    EXPECT_TRUE(n.enemy.attack->inRange());

    // The player moves off and dies: the enemy follows all the same.
    n.player.root->setPosition({6, 0, -6});
    n.player.health->TakeDamage(10000);
    rig.frame();
    EXPECT_NEAR(glm::distance(n.agent->destination, Vec3(6, 0, -6)), 0, 0.05);
    rig.run(6);
    EXPECT_LT(flatDistance(n.enemy.root->position(), {6, 0, -6}), 1.6f);
}

TEST(EnemyReactions, EachHitLandedSwingsAndADeadEnemyStopsWalkingAndAttacking) {
    ShooterRig rig;
    rig.dir.write("anim/Swing.controller.json", R"({
        "parameters": [{"name": "Dead", "type": "trigger"}, {"name": "PlayerDead", "type": "trigger"},
                       {"name": "Attack", "type": "trigger"}],
        "states": [{"name": "Move", "clip": "anim/Still.clip.json"}]})");
    NavWorld n(rig, {0, 0, -3}, {0, 0, 3}, 1000);
    rig.controller(*n.enemy.animator, "anim/Swing.controller.json");
    int swings = 0, hits = 0;
    int lastHealth = n.player.health->currentHealth;
    for (int i = 0; i < 4 * 60; ++i) {
        rig.frame();
        if (n.player.health->currentHealth != lastHealth) ++hits;
        lastHealth = n.player.health->currentHealth;
        if (n.enemy.animator->getTrigger("Attack")) {
            ++swings;
            n.enemy.animator->resetTrigger("Attack");
        }
    }
    ASSERT_GE(hits, 3);
    EXPECT_EQ(swings, hits) << "one swing a hit";

    n.enemy.health->TakeDamage(1000, n.enemy.root->position());
    rig.frame();
    EXPECT_FALSE(n.agent->enabled());
    EXPECT_FALSE(n.move->enabled());
    EXPECT_FALSE(n.enemy.attack->enabled());
    const Vec3 fell = n.enemy.root->position();
    const int health = n.player.health->currentHealth;
    rig.run(2);
    EXPECT_EQ(n.enemy.root->position(), fell) << "a dying enemy slides nowhere";
    EXPECT_EQ(n.player.health->currentHealth, health) << "nor hurts the player";
}

TEST(EnemyHealthClasse, StartSinkingSwitchesTheAgentOff) {
    ShooterRig rig;
    NavWorld n(rig, {-6, 0, -6}, {6, 0, 6});
    rig.run(0.5);
    ASSERT_TRUE(n.agent->isOnNavMesh());
    n.enemy.health->StartSinking();
    EXPECT_FALSE(n.agent->enabled());
    const Vec3 at = n.enemy.root->position();
    rig.frames(30);
    EXPECT_NEAR(n.enemy.root->position().x, at.x, 1e-5);
    EXPECT_NEAR(n.enemy.root->position().z, at.z, 1e-5);
    EXPECT_NEAR(n.enemy.root->position().y, at.y - 1.25f, 1e-3);
}
