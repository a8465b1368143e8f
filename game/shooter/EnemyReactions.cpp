/*
 * Polls the neighbouring components each frame instead of being called by them. Death is checked
 * first and latches stopped_, after which update returns at once; until then a change in the
 * melee's hit count becomes one "Attack" trigger.
 */
#include "game/shooter/EnemyReactions.h"

#include "game/shooter/EnemyHealthClasse.h"
#include "game/shooter/EnemyMoveScrip.h"
#include "game/shooter/EnemyScripAttack.h"

namespace game {

void EnemyReactions::awake() {
    health_ = getComponent<EnemyHealthClasse>();
    attack_ = getComponent<EnemyScripAttack>();
    move_ = getComponent<EnemyMoveScrip>();
    agent_ = getComponent<engine::NavMeshAgent>();
    anim_ = getComponent<engine::Animator>();
}

void EnemyReactions::update() {
    if (stopped_) return;
    const EnemyHealthClasse* health = health_.get();
    if (health && health->dead()) {
        stopped_ = true;
        if (EnemyScripAttack* a = attack_.get()) a->setEnabled(false);
        if (EnemyMoveScrip* m = move_.get()) m->setEnabled(false);
        if (engine::NavMeshAgent* n = agent_.get()) n->setEnabled(false);
        return;
    }
    // Only a difference is looked for, so several hits since the last update give one swing.
    if (const EnemyScripAttack* a = attack_.get(); a && a->hitsLanded() != hitsSeen_) {
        hitsSeen_ = a->hitsLanded();
        if (engine::Animator* anim = anim_.get()) anim->setTrigger("Attack");
    }
}

}  // namespace game
