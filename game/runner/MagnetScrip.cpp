/*
 * Narrows what enters the zone to tagged coins and starts UseAbsorb on the item itself, so the
 * runner's contact can stop it there.
 */
#include "game/runner/MagnetScrip.h"

#include "engine/core/Object.h"
#include "game/track/Item.h"

namespace game {

void MagnetScrip::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("Item")) return;
    Item* item = other.object().getComponent<Item>();
    if (item && item->typeItem == Item::TypeItem::Coin)
        item->startRoutine("UseAbsorb", item->UseAbsorb(&object()));
}

}  // namespace game
