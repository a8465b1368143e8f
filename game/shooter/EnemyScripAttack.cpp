/*
 * The trigger callbacks only set or clear playerInRange, and update combines that flag with a
 * running timer to decide when Attack runs. awake looks for the tagged player once, and the search
 * is not repeated later.
 */
#include "game/shooter/EnemyScripAttack.h"

#include "engine/core/World.h"
#include "game/shooter/PlayerScripHealth.h"

namespace game {

void EnemyScripAttack::awake() {
    player = world().findWithTag("Player");
    if (engine::Object* p = player.get()) playerHealth = p->getComponent<PlayerScripHealth>();
    anim = getComponent<engine::Animator>();
}

void EnemyScripAttack::onTriggerEnter(engine::Collider& other) {
    if (player == &other.object()) playerInRange = true;
}

void EnemyScripAttack::onTriggerExit(engine::Collider& other) {
    if (player == &other.object()) playerInRange = false;
}

void EnemyScripAttack::update() {
    timer += world().time().deltaTime;
    // The timer also runs while the player is out of range, so one who walks in after the interval
    // has passed is hit on the next update.
    if (timer >= timeBetweenAttacks && playerInRange) Attack();
    const PlayerScripHealth* health = playerHealth.get();
    if (health && health->currentHealth <= 0)
        if (engine::Animator* a = anim.get()) a->setTrigger("PlayerDead");
}

void EnemyScripAttack::Attack() {
    timer = 0;
    PlayerScripHealth* health = playerHealth.get();
    // A dead player adds nothing to hitsLanded_, though the timer has already restarted.
    if (health && health->currentHealth > 0) {
        health->TakeDamage(attackDamage);
        ++hitsLanded_;
    }
}

void EnemyScripAttack::reflect(engine::TypeBuilder<EnemyScripAttack>& b) {
    b.field("timeBetweenAttacks", &EnemyScripAttack::timeBetweenAttacks)
        .field("attackDamage", &EnemyScripAttack::attackDamage)
        .field("anim", &EnemyScripAttack::anim)
        .field("player", &EnemyScripAttack::player)
        .field("playerHealth", &EnemyScripAttack::playerHealth)
        .field("playerInRange", &EnemyScripAttack::playerInRange)
        .field("timer", &EnemyScripAttack::timer);
}

}  // namespace game
