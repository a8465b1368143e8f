// The small components of item and effect templates: the coin's spin clip,
// the constant spin, the timed self-destruction and the running counter.
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/TypeRegistry.h"
#include "game/track/AlphaScrip.h"
#include "game/track/ClasseEffectScrip.h"
#include "game/track/ItemScrip.h"
#include "game/track/RotateUP.h"
#include "tests/game/runner/RunnerRig.h"

using namespace runrig;

// Each test puts one component on a fresh object, runs the rig's frames and compares the outcome
// with the rate or time that was set. The spin and the counter already act in their first frame,
// so the number of frames is the number of steps: ten frames at speedFade 3 give 10 x 3 / 60 =
// 0.5.
TEST(RotateUP, SpinsFiftyDegreesASecondAboutItsOwnAxis) {
    struct Case {
        bool rotateZ;
        Vec3 axis;
    } cases[] = {{true, {0, 0, 1}}, {false, {0, 1, 0}}};
    for (const Case& c : cases) {
        RunRig rig;
        Object& o = rig.w().createObject("Spinner");
        o.setEulerAngles({0, 90, 0});  // its own axes differ from the world's
        const engine::Quat start = o.rotation();
        o.addComponent<game::RotateUP>().rotateZ = c.rotateZ;
        rig.frames(60);  // one second: it starts and spins in the first
        // Multiplying on the right turns about the object's own axis. After the 90 degree yaw its
        // z axis points along the world's x, so the z case tells the two apart.
        const engine::Quat expected = start * glm::angleAxis(glm::radians(50.0f), c.axis);
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(o.rotation(), expected)), 1, 1e-5f)
            << (c.rotateZ ? "z" : "y");
    }
}

TEST(ClasseEffectScrip, DestroysItsObjectAfterItsTime) {
    RunRig rig;
    Object& effect = rig.w().createObject("Effect");
    effect.addComponent<game::ClasseEffectScrip>().time = 0.5f;
    // The Ref turns false once the object is destroyed, which a plain reference could not tell.
    engine::Ref<Object> ref(&effect);
    rig.frame();
    const double began = rig.w().time().time;
    while (ref && rig.w().time().time < began + 2) rig.frame();
    EXPECT_FALSE(ref);
    // Destruction falls on a frame boundary, so it may be one frame away from 0.5 s.
    EXPECT_NEAR(rig.w().time().time - began, 0.5, kDt + 1e-6);
}

TEST(AlphaScrip, CountsUpBySpeedFadeAFrame) {
    RunRig rig;
    auto& a = rig.w().createObject("Fade").addComponent<game::AlphaScrip>();
    a.speedFade = 3;
    rig.frames(10);  // it starts and counts in the first
    // The counter is read by its registered field name through the type information, so renaming
    // the field breaks this test.
    const engine::TypeInfo& t = a.type();
    EXPECT_NEAR(t.field("count")->dump(t.self(a)).get<float>(), 10 * 3 * kDt, 1e-5);
}

TEST(ItemScrip, PlayCoinPlaysTheCoinClipAndResetStopsIt) {
    RunRig rig;
    Object& part = rig.w().createObject("Coin");
    auto& player = part.addComponent<engine::Animation>();
    const std::string path = "anim/CoinAnimation.clip.json";
    player.clips.push_back({&rig.assets->get<engine::AnimationClip>(path), path});
    player.playAutomatically = false;
    auto& spin = part.addComponent<game::ItemScrip>();
    rig.frame();
    EXPECT_FALSE(player.isPlaying("CoinAnimation"));
    spin.PlayCoin();
    rig.frames(3);
    EXPECT_TRUE(player.isPlaying("CoinAnimation"));
    spin.Reset();
    EXPECT_FALSE(player.isPlaying());
}
