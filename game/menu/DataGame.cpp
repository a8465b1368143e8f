#include "game/menu/DataGame.h"

#include <algorithm>
#include <cassert>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"

namespace game {

namespace {
engine::PrefStore& store() {
    engine::World* w = engine::World::current();
    assert(w && "the coin balance needs a running world");
    return w->prefs();
}
}  // namespace

void DataGame::SaveCoin(int coin) {
    store().setInt("Coin", coin);
}

int DataGame::LoadCoin() {
    // A balance below 0 was never written by the game; it must not cost the player.
    return std::max(store().getInt("Coin", 0), 0);
}

}  // namespace game
