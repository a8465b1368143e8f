#pragma once
// What an arena enemy does beyond its health, walk and melee, for the player
// watching it: it swings (the Animator's "Attack" trigger) with each hit its
// EnemyScripAttack lands, and once its EnemyHealthClasse is dead it stops
// where it fell: its walk, melee and navigation agent are switched off, so a
// dying enemy neither slides after the player nor hurts it.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"

namespace game {

class EnemyHealthClasse;
class EnemyScripAttack;
class EnemyMoveScrip;

class EnemyReactions : public engine::Component {
public:
    void awake() override;
    void update() override;

    static void reflect(engine::TypeBuilder<EnemyReactions>&) {}

private:
    engine::Ref<EnemyHealthClasse> health_;
    engine::Ref<EnemyScripAttack> attack_;
    engine::Ref<EnemyMoveScrip> move_;
    engine::Ref<engine::NavMeshAgent> agent_;
    engine::Ref<engine::Animator> anim_;
    int hitsSeen_ = 0;
    bool stopped_ = false;
};

}  // namespace game
