#pragma once
// The saved coin balance "Coin", for the game-over screen and the shop.
#include "engine/core/Component.h"

namespace game {

class DataGame : public engine::Component {
public:
    static void SaveCoin(int coin);
    // "Coin", default 0; a negative saved balance reads as 0.
    static int LoadCoin();
};

}  // namespace game
