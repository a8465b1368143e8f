/*
 * Looks up the tagged runner, then compares its z with this object's on each update; the test can
 * set the flag but not clear it.
 */
#include "game/track/ColliderSpawnScrip.h"

#include "engine/core/World.h"

namespace game {

void ColliderSpawnScrip::update() {
    if (!player) {
        player = world().findWithTag("Player");
        return;
    }
    // At or past, so a step from 9.8 to 10.3 still trips a marker at 10.
    if (player->position().z >= object().position().z) isCollision = true;
}

void ColliderSpawnScrip::reflect(engine::TypeBuilder<ColliderSpawnScrip>& b) {
    b.field("isCollision", &ColliderSpawnScrip::isCollision)
        .field("headParent", &ColliderSpawnScrip::headParent)
        .field("nameColliderHit", &ColliderSpawnScrip::nameColliderHit)
        .field("checkByName", &ColliderSpawnScrip::checkByName)
        .field("checkByTag", &ColliderSpawnScrip::checkByTag)
        .field("nextPos", &ColliderSpawnScrip::nextPos)
        .field("player", &ColliderSpawnScrip::player);
}

}  // namespace game
