/*
 * Polls the linked player health each frame rather than waiting for a death call; with that handle
 * or the Animator empty, nothing fires.
 */
#include "game/shooter/GameOver.h"

#include "game/shooter/PlayerScripHealth.h"

namespace game {

void GameOver::awake() {
    anim = getComponent<engine::Animator>();
}

void GameOver::update() {
    const PlayerScripHealth* health = playerHealth.get();
    if (health && health->currentHealth <= 0)
        if (engine::Animator* a = anim.get()) a->setTrigger("GameOver");
}

void GameOver::reflect(engine::TypeBuilder<GameOver>& b) {
    b.field("playerHealth", &GameOver::playerHealth).field("anim", &GameOver::anim);
}

}  // namespace game
