/*
 * Sends the nav agent after the tagged player, renewing the destination on every update.
 */
#include "game/shooter/EnemyMoveScrip.h"

#include "engine/core/World.h"

namespace game {

void EnemyMoveScrip::awake() {
    // Looked up once, so a player created later is not searched for again.
    player = world().findWithTag("Player");
    nav = getComponent<engine::NavMeshAgent>();
}

void EnemyMoveScrip::update() {
    const engine::Object* p = player.get();
    engine::NavMeshAgent* agent = nav.get();
    if (p && agent) agent->SetDestination(p->position());
}

void EnemyMoveScrip::reflect(engine::TypeBuilder<EnemyMoveScrip>& b) {
    b.field("player", &EnemyMoveScrip::player).field("nav", &EnemyMoveScrip::nav);
}

}  // namespace game
