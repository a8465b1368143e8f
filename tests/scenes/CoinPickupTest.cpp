// What a coin pickup leaves on the screen: its sparkle shows at the runner's
// feet while coins are taken, and nothing of it stays once they stop. Two runs
// of the real "GamePlay" files from one seed, one taking coins and one not,
// must draw the same picture a second after the last pickup.
#include <gtest/gtest.h>

#include "SceneShot.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "game/run/GameAttribute.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/Item.h"
#include "support/RequireGl.h"

using namespace sceneshot;

namespace {

struct Shots {
    Picture during, after;
};

// Coins are taken through the item's own pickup, from the far end of the
// track, where hiding them changes nothing on the screen.
Shots runFor(bool takeCoins, std::string* why) {
    RunScene scene(Profile::Core33, 270, 480);
    if (!scene.unavailable().empty()) {
        *why = scene.unavailable();
        return {};
    }
    engine::World& world = scene.world();
    EXPECT_TRUE(scene.stepUntil([] { return bool(game::ControlleScrip::instace); }, 3000));
    game::GameAttribute::gameAttribute->ageless = true;
    scene.step(40);
    const float far = game::ControlleScrip::instace->object().position().z + 125;
    std::vector<engine::Object*> items;
    world.findAllWithTag("Item", items);
    std::vector<game::Item*> coins;
    for (engine::Object* o : items)
        if (auto* item = o->getComponent<game::Item>();
            item && item->typeItem == game::Item::TypeItem::Coin && o->position().z > far)
            coins.push_back(item);
    EXPECT_GE(coins.size(), 8u) << "too few coins at the far end of the track";
    // The head-up display counts the coins: it is not what is looked at here.
    if (engine::Object* ui = world.find("UI")) ui->setActive(false);
    Shots s;
    for (size_t i = 0; i < 8 && i < coins.size(); ++i) {
        if (takeCoins) coins[i]->HitCoin();
        scene.step(4);
    }
    s.during = scene.draw();
    scene.step(30);  // a second after the last pickup
    s.after = scene.draw();
    return s;
}

}  // namespace

TEST(CoinPickup, TheSparkleShowsWhileCoinsAreTakenAndLeavesNothingBehind) {
    std::string why;
    const Shots taken = runFor(true, &why);
    if (!why.empty()) LR_NO_GL(why);
    const Shots plain = runFor(false, &why);
    taken.during.write(shotPath("coin-pickup-during.png"));
    taken.after.write(shotPath("coin-pickup-after.png"));
    EXPECT_GT(changedCount(taken.during, plain.during, taken.during.whole(), nullptr, 8), 20)
        << "the pickup shows nothing";
    EXPECT_EQ(changedCount(taken.after, plain.after, taken.after.whole(), nullptr, 8), 0)
        << "the pickup left something on the screen";
}
