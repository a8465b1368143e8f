/*
 * Wakes tagged items as they come into range: coin spin depends on itemRotate being set, movement
 * on the item's type, and one item may get both.
 */
#include "game/runner/RotationScripCoin.h"

#include "engine/core/Object.h"
#include "game/track/Item.h"
#include "game/track/ItemScrip.h"

namespace game {

void RotationScripCoin::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("Item")) return;
    Item* item = other.object().getComponent<Item>();
    if (!item) return;
    if (item->itemRotate) item->itemRotate->PlayCoin();
    if (item->typeItem == Item::TypeItem::Moving_Obstacle) item->UseMovingItem();
}

}  // namespace game
