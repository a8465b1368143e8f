// The player's health on small worlds: what a hit shows and plays, the flash
// fading, dying once.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "tests/game/shooter/ShooterRig.h"

using shooterrig::ShooterRig;

namespace {

// The tests link a slider and a damage image to the rig's player, call TakeDamage, and compare
// what changes inside the call with what needs a frame. The health, slider, death trigger and
// movement switch are checked straight after the call. The flash colour and the sounds are checked
// once a frame has run.
struct Hud {
    engine::Slider* slider = nullptr;
    engine::Image* damage = nullptr;
};

// The image starts red with alpha 0, so the colour seen after a hit comes from the flash. The
// widgets belong to the rig's world, and the returned pointers are good only while it lives.
Hud hud(ShooterRig& rig, game::PlayerScripHealth& health) {
    engine::Object& canvas = rig.w().createObject("HUD");
    canvas.addComponent<engine::Canvas>();
    Hud h;
    h.slider = &rig.w().createObject("HealthSlider", &canvas).addComponent<engine::Slider>();
    h.slider->setMaxValue(100);
    h.slider->setValueWithoutNotify(100);
    h.damage = &rig.w().createObject("DamageImage", &canvas).addComponent<engine::Image>();
    h.damage->color = {1, 0, 0, 0};
    health.healthSlider = h.slider;
    health.damageImage = h.damage;
    return h;
}

}  // namespace

TEST(PlayerScripHealth, AHitSetsTheSliderFlashesAndPlaysTheHurtSoundThenTheFlashFades) {
    ShooterRig rig;
    auto player = rig.player();
    Hud h = hud(rig, *player.health);
    rig.frame();
    EXPECT_EQ(player.health->currentHealth, 100);

    player.health->TakeDamage(30);
    EXPECT_EQ(player.health->currentHealth, 70);
    EXPECT_EQ(h.slider->value(), 70);
    rig.frame();
    EXPECT_EQ(rig.played("PlayerHurt"), 1u);
    EXPECT_EQ(h.damage->color, player.health->flashColour) << "the frame of the hit";
    EXPECT_EQ(h.damage->color, (engine::Color{1, 0, 0, 0.1f}));

    // Each frame closes flashSpeed x dt of the way to clear: (1 - 5/60)^n.
    rig.frames(12);
    // 11/12 to the power 12 is about 0.352, so alpha falls from 0.1 to about 0.035 and red from 1
    // to about 0.352.
    const double left = std::pow(1 - 5.0 / 60, 12);
    EXPECT_NEAR(h.damage->color.a, 0.1 * left, 1e-4);
    EXPECT_NEAR(h.damage->color.r, 1 * left, 1e-3);
    EXPECT_FALSE(player.animator->getTrigger("Die"));
    EXPECT_TRUE(player.movement->enabled());
}

TEST(PlayerScripHealth, ReachingZeroDiesOnceWithTheDeathClipAndMovementDisabled) {
    ShooterRig rig;
    auto player = rig.player({0, 0, 0}, 25);
    rig.frame();
    player.health->TakeDamage(10);
    rig.frame();
    EXPECT_FALSE(player.animator->getTrigger("Die"));

    // 25 - 10 left 15, so this hit lands on zero itself, the edge at which the player must already
    // count as dead.
    player.health->TakeDamage(15);  // exactly 0
    EXPECT_TRUE(player.animator->getTrigger("Die"));
    EXPECT_FALSE(player.movement->enabled());
    engine::AudioSource* voice = player.root->getComponent<engine::AudioSource>();
    EXPECT_EQ(voice->clip.path, "audio/PlayerDeath.wav");
    rig.frame();
    EXPECT_EQ(rig.played("PlayerDeath"), 1u);

    // Dead already: a later hit counts down and sounds, but dies no more.
    player.animator->resetTrigger("Die");
    // Both marks of the first death are undone here, so that a second death would show as a set
    // trigger or a disabled movement.
    player.movement->setEnabled(true);
    player.health->TakeDamage(10);
    rig.frame();
    EXPECT_EQ(player.health->currentHealth, -10);
    EXPECT_FALSE(player.animator->getTrigger("Die"));
    EXPECT_TRUE(player.movement->enabled());
    EXPECT_EQ(rig.played("PlayerDeath"), 2u) << "the source's clip is the death clip now";
}
