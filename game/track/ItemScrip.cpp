/*
 * Starts or stops the clip on the Animation beside it on the same object; without one, both calls
 * do nothing.
 */
#include "game/track/ItemScrip.h"

#include "engine/anim/Animation.h"

namespace game {

void ItemScrip::PlayCoin() {
    if (auto* player = getComponent<engine::Animation>()) player->play("CoinAnimation");
}

void ItemScrip::Reset() {
    if (auto* player = getComponent<engine::Animation>()) player->stop();
}

void ItemScrip::reflect(engine::TypeBuilder<ItemScrip>& b) {
    b.op("PlayCoin", &ItemScrip::PlayCoin).op("Reset", &ItemScrip::Reset);
}

}  // namespace game
