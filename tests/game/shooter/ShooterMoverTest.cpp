// The player's own mover on small worlds: walking by the axes, standing still
// once dead, facing the pointer over the arena, and turning to the nearest
// living enemy while it stands firing.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/ViewCamera.h"
#include "game/shooter/ShooterMover.h"
#include "tests/game/shooter/ShooterRig.h"

using engine::Vec3;
using shooterrig::ShooterRig;

namespace {

// A ShooterMover is added to the rig's player, keys or the pointer are fed in through a frame's
// input callback, and the resulting position and yaw are read back. A key stays down over later
// frames until it is released, so one press followed by plain frames means holding it. Angles are
// compared through std::remainder, which brings a difference into -180 to 180 degrees, so that 180
// and -180 count as the same facing.
game::ShooterMover& mover(shooterrig::Player& p) {
    return p.root->addComponent<game::ShooterMover>();
}

// With x as the first argument, 0 is +z, 90 is +x and 180 is -z; a forward of (-1, 0, 1) gives
// -45.
float yaw(const engine::Object& o) {
    const Vec3 f = o.forward();
    return std::atan2(f.x, f.z) * 180 / 3.14159265f;
}

}  // namespace

TEST(ShooterMover, WalksAlongTheAxesAtItsSpeedAndTurnsTheWayItWalks) {
    struct Case {
        engine::Key keys[2];
        Vec3 perSecond;
        float facing;  // yaw, degrees
    } cases[] = {
        {{engine::Key::D, engine::Key::None}, {6, 0, 0}, 90},
        {{engine::Key::S, engine::Key::None}, {0, 0, -6}, 180},
        {{engine::Key::W, engine::Key::A}, {-6 / std::sqrt(2.0f), 0, 6 / std::sqrt(2.0f)}, -45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        ShooterRig rig;
        rig.floor();
        auto player = rig.player({0, 0, 0});
        mover(player);
        rig.frames(10);
        // Taken after ten idle frames, so any settling onto the floor is not counted as walking.
        const Vec3 start = player.root->position();
        rig.frame([&](engine::Input& in) {
            for (engine::Key k : c.keys)
                if (k != engine::Key::None) in.keyDown(k);
        });
        // The frame with the key press counts too: 1 + 59 frames make the one second that
        // perSecond is given for.
        rig.frames(59);
        const Vec3 moved = player.root->position() - start;
        EXPECT_NEAR(moved.x, c.perSecond.x, 0.05);
        EXPECT_NEAR(moved.z, c.perSecond.z, 0.05);
        EXPECT_NEAR(moved.y, 0, 0.02) << "stays on the floor";
        EXPECT_NEAR(std::remainder(yaw(*player.root) - c.facing, 360.0f), 0, 0.01);
        EXPECT_TRUE(player.animator->getBool("IsWalking"));
        rig.frame([&](engine::Input& in) {
            for (engine::Key k : c.keys)
                if (k != engine::Key::None) in.keyUp(k);
        });
        EXPECT_FALSE(player.animator->getBool("IsWalking"));
    }
}

TEST(ShooterMover, OnceDeadThePlayerStandsStillAndItsGunIsOff) {
    ShooterRig rig;
    rig.floor();
    auto player = rig.player({0, 0, 0}, 10);
    mover(player);
    rig.frame([](engine::Input& in) { in.keyDown(engine::Key::D); });
    rig.frames(10);
    ASSERT_TRUE(player.animator->getBool("IsWalking"));
    player.health->TakeDamage(10);
    ASSERT_FALSE(player.movement->enabled());
    rig.frame();
    const Vec3 at = player.root->position();
    // D was never released, so the player is asked to walk and to fire at once, and must do
    // neither.
    rig.frame([](engine::Input& in) { in.keyDown(engine::Key::Space); });
    rig.frames(30);
    EXPECT_EQ(player.root->position(), at);
    EXPECT_FALSE(player.animator->getBool("IsWalking"));
    EXPECT_FALSE(player.shooting->enabled());
    EXPECT_FALSE(player.line->enabled());
    EXPECT_FALSE(player.light->enabled());
}

TEST(ShooterMover, ThePointerOverTheArenaAimsAtThePointUnderItAtTheGunsHeight) {
    ShooterRig rig;
    rig.floor();
    engine::Object& cam = rig.w().createObject("Camera");
    cam.setTag("MainCamera");
    cam.setPosition({0, 16, -9});
    cam.setEulerAngles({60, 0, 0});
    auto& camera = cam.addComponent<engine::ViewCamera>();
    auto player = rig.player({0, 0, 0});
    auto& m = mover(player);
    // Fast enough for the player to finish any turn within the seven frames run for each target.
    m.turnSpeed = 3600;
    rig.frame();
    // Points at the gun's height, each seen through the pointer.
    const Vec3 targets[] = {{5, 1.2f, 0.8f}, {-3, 1.2f, -4}, {0, 1.2f, 7}};
    for (const Vec3& t : targets) {
        // The target is projected to the screen and the mover has to undo that. The camera looks
        // down at a slant, so the same pixel meets the floor at another spot than at height 1.2,
        // and aiming at the floor would give a wrong yaw for targets off to the side.
        const Vec3 screen = camera.worldToScreenPoint(t);
        rig.frame([&](engine::Input& in) { in.pointerMove({screen.x, screen.y}); });
        rig.frames(6);
        EXPECT_TRUE(m.aimingAtPointer());
        const Vec3 to = t - player.root->position();
        const float want = std::atan2(to.x, to.z) * 180 / 3.14159265f;
        EXPECT_NEAR(std::remainder(yaw(*player.root) - want, 360.0f), 0, 0.5) << t.x << ", " << t.z;
    }
}

TEST(ShooterMover, StandingWithFireHeldItTurnsToTheNearestLivingEnemy) {
    ShooterRig rig;
    rig.floor();
    auto player = rig.player({0, 0, 0});
    mover(player);
    // The corpse is nearest at 2 m, the near enemy is at about 5.7 m and the far one at 9 m.
    // Choosing by distance alone would turn the player to -90, towards the corpse.
    auto corpse = rig.enemy({-2, 0, 0}, 10);
    // The huge health keeps this enemy alive under fire, so the target does not change during the
    // test.
    auto near = rig.enemy({4, 0, -4}, 100000);
    auto far = rig.enemy({0, 0, 9}, 100000);
    rig.frame();
    corpse.health->TakeDamage(10, {-2, 1, 0});
    rig.frame([](engine::Input& in) { in.keyDown(engine::Key::Space); });
    rig.frames(30);
    // The near enemy lies towards (4, -4), and atan2(4, -4) is 135 degrees.
    EXPECT_NEAR(std::remainder(yaw(*player.root) - 135, 360.0f), 0, 0.5);
    EXPECT_LT(near.health->currentHealth, 100000) << "and shoots it";
    EXPECT_EQ(far.health->currentHealth, 100000);
}
