/*
 * Runs Spawn on a repeating timer set up in start; each call decides afresh whether an enemy can
 * appear.
 */
#include "game/shooter/EnemyManagerClasse.h"

#include "engine/core/World.h"
#include "game/shooter/PlayerScripHealth.h"

namespace game {

void EnemyManagerClasse::start() {
    invokeRepeating("Spawn", spawnTime, spawnTime);
}

void EnemyManagerClasse::Spawn() {
    const PlayerScripHealth* player = playerHealth.get();
    // A dead player only skips this turn; the timer goes on, so spawning resumes if the health
    // rises above 0.
    if (!player || player->currentHealth <= 0) return;
    if (!enemy || spawnPoints.empty()) return;
    // The check for an empty list above keeps this range from being 0 to 0.
    const int index = world().random().range(0, int(spawnPoints.size()));
    const engine::Object* point = spawnPoints[size_t(index)].get();
    if (!point) return;
    world().instantiate(*enemy, point->position(), point->rotation());
}

void EnemyManagerClasse::reflect(engine::TypeBuilder<EnemyManagerClasse>& b) {
    b.field("playerHealth", &EnemyManagerClasse::playerHealth)
        .field("enemy", &EnemyManagerClasse::enemy)
        .field("spawnTime", &EnemyManagerClasse::spawnTime)
        .field("spawnPoints", &EnemyManagerClasse::spawnPoints)
        .op("Spawn", &EnemyManagerClasse::Spawn)
        .check([](EnemyManagerClasse& m) {
            // Written as a negation so that NaN fails too; spawnTime <= 0 would let it through.
            if (!(m.spawnTime > 0))
                throw engine::CheckFailure{"spawnTime",
                                           "the time between spawns is more than 0 seconds"};
        });
}

}  // namespace game
