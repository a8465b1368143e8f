/*
 * Passes RestartLevel, exposed by name through reflection, on to the linked player health, and
 * does nothing if that handle is empty.
 */
#include "game/shooter/GameOverRestart.h"

#include "game/shooter/PlayerScripHealth.h"

namespace game {

void GameOverRestart::RestartLevel() {
    if (PlayerScripHealth* health = playerHealth.get()) health->RestartLevel();
}

void GameOverRestart::reflect(engine::TypeBuilder<GameOverRestart>& b) {
    b.field("playerHealth", &GameOverRestart::playerHealth)
        .op("RestartLevel", &GameOverRestart::RestartLevel);
}

}  // namespace game
