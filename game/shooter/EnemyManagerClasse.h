#pragma once
// Spawns copies of one enemy template every spawnTime seconds of game time,
// the first spawnTime seconds after the scene starts, each at a spawn point
// drawn at random (position and rotation), as long as the player lives.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TemplateRef.h"

namespace game {

class PlayerScripHealth;

class EnemyManagerClasse : public engine::Component {
public:
    engine::Ref<PlayerScripHealth> playerHealth;
    engine::TemplateRef enemy;
    float spawnTime = 3;  // seconds
    std::vector<engine::Ref<engine::Object>> spawnPoints;

    void start() override;

    // One enemy, unless the player is dead (or missing) or there is nowhere to put it.
    void Spawn();

    static void reflect(engine::TypeBuilder<EnemyManagerClasse>& b);
};

}  // namespace game
