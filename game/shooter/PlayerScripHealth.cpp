/*
 * Keeps the player's health and its feedback. TakeDamage lowers the value and raises the damaged
 * flag at once, while update turns that flag into the screen flash on its next run and fades it on
 * later ones. Within this class Death is reached only from TakeDamage, so lowering currentHealth
 * in another way does not by itself run it.
 */
#include "game/shooter/PlayerScripHealth.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/shooter/PlayerMovement.h"

namespace game {

void PlayerScripHealth::awake() {
    anim = getComponent<engine::Animator>();
    playerAudio = getComponent<engine::AudioSource>();
    playerMovement = getComponent<PlayerMovement>();
    currentHealth = startingHealth;
}

void PlayerScripHealth::update() {
    if (engine::Image* image = damageImage.get()) {
        if (damaged) {
            image->color = flashColour;
        } else {
            // Toward fully transparent black.
            const float t = flashSpeed * world().time().deltaTime;
            // At flashSpeed 5 and a 0.02 second frame, t is 0.1, so an alpha of 0.1 drops to 0.09,
            // and the next steps shrink in turn.
            engine::Color& c = image->color;
            c = {engine::lerp(c.r, 0, t), engine::lerp(c.g, 0, t), engine::lerp(c.b, 0, t),
                 engine::lerp(c.a, 0, t)};
        }
    }
    // Cleared after use, so several hits between two updates make one flash.
    damaged = false;
}

void PlayerScripHealth::TakeDamage(int amount) {
    damaged = true;
    currentHealth -= amount;
    if (engine::Slider* slider = healthSlider.get()) slider->setValue(float(currentHealth));
    if (engine::AudioSource* audio = playerAudio.get()) audio->play();
    // Health is not held at 0: 10 less 25 gives -15, and later hits lower it further, so isDead
    // keeps Death from running again.
    if (currentHealth <= 0 && !isDead) Death();
}

void PlayerScripHealth::Death() {
    isDead = true;
    if (engine::Animator* a = anim.get()) a->setTrigger("Die");
    if (engine::AudioSource* audio = playerAudio.get()) {
        // TakeDamage has just played this same source, so the clip is swapped before it is played
        // again.
        audio->clip = deathClip;
        audio->play();
    }
    if (PlayerMovement* movement = playerMovement.get()) movement->setEnabled(false);
}

void PlayerScripHealth::RestartLevel() {
    world().loadSceneAt(0);
}

void PlayerScripHealth::reflect(engine::TypeBuilder<PlayerScripHealth>& b) {
    b.field("startingHealth", &PlayerScripHealth::startingHealth)
        .field("currentHealth", &PlayerScripHealth::currentHealth)
        .field("healthSlider", &PlayerScripHealth::healthSlider)
        .field("damageImage", &PlayerScripHealth::damageImage)
        .field("deathClip", &PlayerScripHealth::deathClip)
        .field("flashSpeed", &PlayerScripHealth::flashSpeed)
        .field("flashColour", &PlayerScripHealth::flashColour)
        .field("anim", &PlayerScripHealth::anim)
        .field("playerAudio", &PlayerScripHealth::playerAudio)
        .field("playerMovement", &PlayerScripHealth::playerMovement)
        .field("isDead", &PlayerScripHealth::isDead)
        .field("damaged", &PlayerScripHealth::damaged)
        .op("TakeDamage", &PlayerScripHealth::TakeDamage)
        .op("RestartLevel", &PlayerScripHealth::RestartLevel);
}

}  // namespace game
