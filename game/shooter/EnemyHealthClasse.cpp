/*
 * Takes an enemy from its first hit to its removal in three stages. TakeDamage lowers the health
 * until Death runs, Death sets isDead and scores the kill, and StartSinking, called from outside,
 * sets isSinking so that update lowers the object until the delayed destroy.
 */
#include "game/shooter/EnemyHealthClasse.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/shooter/ScoreScrip.h"

namespace game {

void EnemyHealthClasse::awake() {
    anim = getComponent<engine::Animator>();
    enemyAudio = getComponent<engine::AudioSource>();
    hitParticles = getComponentInChildren<engine::ParticleSystem>();
    capsuleCollider = getComponent<engine::CapsuleCollider>();
    currentHealth = startingHealth;
}

void EnemyHealthClasse::update() {
    if (!isSinking) return;
    object().setPosition(object().position() -
                         engine::Vec3(0, sinkSpeed * world().time().deltaTime, 0));
}

void EnemyHealthClasse::TakeDamage(int amount, engine::Vec3 hitPoint) {
    // This guard makes death happen once: without it each hit on a dead enemy would call Death and
    // score again.
    if (isDead) return;
    if (engine::AudioSource* audio = enemyAudio.get()) audio->play();
    // Health has no floor: 10 left and a hit of 25 gives -15, so the test below is <= 0 rather
    // than == 0.
    currentHealth -= amount;
    if (engine::ParticleSystem* particles = hitParticles.get()) {
        particles->object().setPosition(hitPoint);
        particles->play();
    }
    if (currentHealth <= 0) Death();
}

void EnemyHealthClasse::TakeDamage(int amount) {
    TakeDamage(amount, object().position());
}

void EnemyHealthClasse::Death() {
    isDead = true;
    if (engine::CapsuleCollider* capsule = capsuleCollider.get()) capsule->isTrigger = true;
    if (engine::Animator* a = anim.get()) a->setTrigger("Dead");
    if (engine::AudioSource* audio = enemyAudio.get()) {
        // The clip can be replaced for good, because TakeDamage returns early from now on and the
        // hurt sound is not played again.
        audio->clip = deathClip;
        audio->play();
    }
    // Nothing else scores: a kill is what the score counts.
    ScoreScrip::score += scoreValue;
}

void EnemyHealthClasse::StartSinking() {
    // With the agent off and the body kinematic, neither steering nor gravity works against the
    // downward steps in update.
    if (auto* nav = getComponent<engine::NavMeshAgent>()) nav->setEnabled(false);
    if (auto* body = getComponent<engine::Rigidbody>()) body->isKinematic = true;
    isSinking = true;
    // At the default sinkSpeed of 2.5 the enemy goes down about 5 metres in these 2 seconds.
    world().destroy(object(), kSinkSeconds);
}

void EnemyHealthClasse::reflect(engine::TypeBuilder<EnemyHealthClasse>& b) {
    b.field("startingHealth", &EnemyHealthClasse::startingHealth)
        .field("currentHealth", &EnemyHealthClasse::currentHealth)
        .field("sinkSpeed", &EnemyHealthClasse::sinkSpeed)
        .field("scoreValue", &EnemyHealthClasse::scoreValue)
        .field("deathClip", &EnemyHealthClasse::deathClip)
        .field("anim", &EnemyHealthClasse::anim)
        .field("enemyAudio", &EnemyHealthClasse::enemyAudio)
        .field("hitParticles", &EnemyHealthClasse::hitParticles)
        .field("capsuleCollider", &EnemyHealthClasse::capsuleCollider)
        .field("isDead", &EnemyHealthClasse::isDead)
        .field("isSinking", &EnemyHealthClasse::isSinking)
        .op("TakeDamage",
            static_cast<void (EnemyHealthClasse::*)(int)>(&EnemyHealthClasse::TakeDamage))
        .op("StartSinking", &EnemyHealthClasse::StartSinking);
}

}  // namespace game
