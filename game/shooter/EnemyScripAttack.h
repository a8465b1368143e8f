#pragma once
// An arena enemy's melee: while the player is inside the enemy's trigger
// volume, a hit of attackDamage every timeBetweenAttacks seconds, as long as
// the player lives; once the player is dead, the "PlayerDead" trigger fires
// every frame (the enemy's controller goes idle on it).
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace game {

class PlayerScripHealth;

class EnemyScripAttack : public engine::Component {
public:
    float timeBetweenAttacks = 0.5f;  // seconds
    int attackDamage = 10;

    void awake() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    bool inRange() const { return playerInRange; }
    // The hits it has dealt so far (for the swing its clip shows).
    int hitsLanded() const { return hitsLanded_; }

    static void reflect(engine::TypeBuilder<EnemyScripAttack>& b);

private:
    void Attack();

    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Object> player;
    engine::Ref<PlayerScripHealth> playerHealth;
    bool playerInRange = false;
    float timer = 0;
    int hitsLanded_ = 0;
};

}  // namespace game
