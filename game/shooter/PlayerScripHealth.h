#pragma once
// The arena player's health: the HUD's health slider follows it, a hit
// flashes the full-screen damage image in flashColour, which then fades out
// at flashSpeed. At 0 the player dies once: the "Die" trigger, the death
// sound, and PlayerMovement disabled. RestartLevel is for authored bindings
// (the game-over panel), never called from code.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetRef.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

namespace game {

class PlayerMovement;

class PlayerScripHealth : public engine::Component {
public:
    int startingHealth = 100;
    int currentHealth = 0;
    engine::Ref<engine::Slider> healthSlider;
    engine::Ref<engine::Image> damageImage;
    engine::AssetRef<engine::AudioClip> deathClip;
    float flashSpeed = 5;
    engine::Color flashColour{1, 0, 0, 0.1f};

    void awake() override;
    void update() override;

    void TakeDamage(int amount);
    // Loads the build's first scene (index 0).
    void RestartLevel();

    bool dead() const { return isDead; }

    static void reflect(engine::TypeBuilder<PlayerScripHealth>& b);

private:
    void Death();

    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::AudioSource> playerAudio;
    engine::Ref<PlayerMovement> playerMovement;
    bool isDead = false;
    bool damaged = false;
};

}  // namespace game
