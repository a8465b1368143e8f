#pragma once
// An arena enemy's health. A hit plays the hurt sound and the hit particles
// at the hit point; at 0 the enemy dies once: its capsule becomes a trigger
// (it no longer blocks anyone), the "Dead" trigger fires, the death sound
// plays and the kill adds scoreValue to the score. Its death clip's event
// calls StartSinking: the enemy stops walking, sinks at sinkSpeed and is
// destroyed 2 seconds later.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/AssetRef.h"

namespace game {

class EnemyHealthClasse : public engine::Component {
public:
    static constexpr double kSinkSeconds = 2;  // from StartSinking to the destroy

    int startingHealth = 100;
    int currentHealth = 0;
    float sinkSpeed = 2.5f;  // metres a second
    int scoreValue = 10;
    engine::AssetRef<engine::AudioClip> deathClip;

    void awake() override;
    void update() override;

    // Ignored once dead.
    void TakeDamage(int amount, engine::Vec3 hitPoint);
    // The same, hit at the enemy's own position (for bindings and scripts).
    void TakeDamage(int amount);
    void StartSinking();

    bool dead() const { return isDead; }
    bool sinking() const { return isSinking; }

    static void reflect(engine::TypeBuilder<EnemyHealthClasse>& b);

private:
    void Death();

    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::AudioSource> enemyAudio;
    engine::Ref<engine::ParticleSystem> hitParticles;
    engine::Ref<engine::CapsuleCollider> capsuleCollider;
    bool isDead = false;
    bool isSinking = false;
};

}  // namespace game
