#pragma once
// The coin's spin: drives the clip player of the item part it sits on.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class ItemScrip : public engine::Component {
public:
    // Plays "CoinAnimation" on this object's clip player.
    void PlayCoin();
    // Stops the clip player.
    void Reset();

    static void reflect(engine::TypeBuilder<ItemScrip>& b);
};

}  // namespace game
