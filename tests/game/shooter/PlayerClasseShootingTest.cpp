// The player's gun on small worlds: the rate of fire, time scale 0, what a
// shot hits and where its line ends, and how long the effects show.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/shooter/ShootableLevel.h"
#include "tests/game/shooter/ShooterRig.h"

using engine::Vec3;
using shooterrig::ShooterRig;

namespace {

void holdFire(engine::Input& in) {
    in.keyDown(engine::Key::Space);
}

// Frame times that add up exactly in floats.
constexpr double kDt32 = 1.0 / 32, kDt64 = 1.0 / 64;

}  // namespace

TEST(PlayerClasseShooting, HeldFireShootsOncePerTimeBetweenBulletsAndNeverAtTimeScaleZero) {
    struct Case {
        float timeScale;
        int shots;  // in one second held
    } cases[] = {{1, 7}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeScale);
        ShooterRig rig;
        auto player = rig.player();
        auto enemy = rig.enemy({0, 0, 5}, 1000);
        rig.frames(16, kDt32);  // the gun's timer is well past 0.15 s
        rig.w().time().timeScale = c.timeScale;
        rig.frame(holdFire, kDt32);
        for (int i = 1; i < 32; ++i) rig.frame({}, kDt32);
        // At once, then every fifth frame (0.156 s): frames 1, 6 ... 31.
        EXPECT_EQ(enemy.health->currentHealth, 1000 - 20 * c.shots);
        EXPECT_EQ(rig.played("PlayerGunShot"), size_t(c.shots));
        if (c.shots == 0) {
            EXPECT_FALSE(player.line->enabled());
            EXPECT_FALSE(player.light->enabled());
            EXPECT_TRUE(player.particles->particles().empty());
        }
    }
}

TEST(PlayerClasseShooting, AShotStopsAtTheFirstShootableAndDamagesOnlyAnEnemy) {
    // The gun is at (0, 1.2, 0.8) facing +z.
    struct Case {
        const char* what;
        bool crateHasLayer;  // a plain box on "Shootable" at z = 3, else on "Default"
        float hitZ;          // where the line ends
        int enemyHealth;     // the enemy stands at z = 6
    } cases[] = {
        {"a crate on the Shootable layer ends the shot", true, 3 - 0.5f, 100},
        {"a wall on another layer is shot through", false, 6 - 0.4f, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShooterRig rig;
        auto player = rig.player();
        auto enemy = rig.enemy({0, 0, 6});
        engine::Object& crate = rig.w().createObject("Crate");
        crate.setLayer(c.crateHasLayer ? 9 : 0);
        crate.setPosition({0, 1, 3});
        crate.addComponent<engine::BoxCollider>().size = Vec3(1);
        rig.run(0.5);
        rig.frame(holdFire);
        ASSERT_TRUE(player.line->enabled());
        ASSERT_EQ(player.line->positionCount(), 2);
        EXPECT_NEAR(glm::distance(player.line->worldPosition(0), Vec3(0, 1.2f, 0.8f)), 0, 1e-4);
        const Vec3 end = player.line->worldPosition(1);
        EXPECT_NEAR(end.z, c.hitZ, 0.06);
        EXPECT_NEAR(end.x, 0, 1e-4);
        EXPECT_NEAR(end.y, 1.2f, 1e-4);
        EXPECT_EQ(enemy.health->currentHealth, c.enemyHealth);

        // The registry reads the hit record, by name, still after its target goes.
        const engine::TypeInfo* type = engine::TypeRegistry::global().find("PlayerClasseShooting");
        const engine::FieldInfo* field = type ? type->field("shootHit") : nullptr;
        ASSERT_NE(field, nullptr);
        const nlohmann::json hit = field->dump(type->self(*player.shooting));
        EXPECT_EQ(hit["object"], c.crateHasLayer ? "Crate" : enemy.root->name()) << hit;
        EXPECT_NEAR(hit["point"][2].get<float>(), c.hitZ, 0.06) << hit;
        EXPECT_NEAR(hit["distance"].get<float>(), c.hitZ - 0.8f, 0.06) << hit;
        EXPECT_NEAR(hit["normal"][2].get<float>(), -1, 0.1) << hit;
        rig.w().destroy(c.crateHasLayer ? crate : *enemy.root);
        rig.frame();
        EXPECT_TRUE(field->dump(type->self(*player.shooting))["object"].is_null());
    }
}

TEST(PlayerClasseShooting, AMissEndsTheLineAtTheRangeAlongTheMuzzle) {
    ShooterRig rig;
    auto player = rig.player();
    player.root->setEulerAngles({0, 90, 0});  // facing +x
    player.shooting->range = 30;
    auto enemy = rig.enemy({0, 0, 5});  // not in the way any more
    rig.run(0.5);
    rig.frame(holdFire);
    const Vec3 muzzle = player.gun->position();
    EXPECT_NEAR(glm::distance(player.line->worldPosition(1), muzzle + Vec3(30, 0, 0)), 0, 1e-3);
    EXPECT_EQ(enemy.health->currentHealth, 100);
}

TEST(PlayerClasseShooting, TheLineAndLightShowForTheirShareOfTheTimeBetweenBullets) {
    ShooterRig rig;
    auto player = rig.player();
    player.shooting->timeBetweenBullets = 0.5f;  // effects for 0.5 x 0.2 = 0.1 s
    rig.frames(64, kDt64);
    rig.frame(holdFire, kDt64);
    rig.input().keyUp(engine::Key::Space);
    EXPECT_TRUE(player.line->enabled());
    EXPECT_TRUE(player.light->enabled());
    EXPECT_FALSE(player.particles->particles().empty());
    rig.frames(6, kDt64);  // 0.094 s after the shot
    EXPECT_TRUE(player.line->enabled());
    EXPECT_TRUE(player.light->enabled());
    rig.frames(1, kDt64);  // 0.109 s
    EXPECT_FALSE(player.line->enabled());
    EXPECT_FALSE(player.light->enabled());
}

TEST(ShootableLevel, TheLevelsSolidPiecesStopShotsTheFloorAndTriggersKeepTheirLayers) {
    ShooterRig rig;
    auto player = rig.player();
    auto enemy = rig.enemy({0, 0, 8});
    engine::Object& level = rig.w().createObject("Level");
    engine::Object& floor = rig.floor();
    floor.setLayer(8);
    floor.setParent(&level);
    engine::Object& wall = rig.w().createObject("Wall", &level);
    wall.setPosition({0, 1, 4});
    wall.addComponent<engine::BoxCollider>().size = Vec3(6, 2.6f, 0.6f);
    engine::Object& zone = rig.w().createObject("Zone", &level);
    zone.addComponent<engine::SphereCollider>().isTrigger = true;
    engine::Object& holder = rig.w().createObject("ShotStoppers");
    holder.setActive(false);
    holder.addComponent<game::ShootableLevel>().level = &level;
    holder.setActive(true);
    EXPECT_EQ(wall.layer(), 9);
    EXPECT_EQ(floor.layer(), 8);
    EXPECT_EQ(zone.layer(), 0);

    rig.run(0.5);
    rig.frame(holdFire);
    EXPECT_NEAR(player.line->worldPosition(1).z, 4 - 0.3f, 0.06) << "the shot ends at the wall";
    EXPECT_EQ(enemy.health->currentHealth, 100);
}
