#include "game/menu/DataGame.h"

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
    return store().getInt("Coin", 0);
}

}  // namespace game
