// The runner's three trigger volumes meeting items through real contacts: its
// own collider takes items, the magnet zone pulls coins in, and the forward
// trigger starts coin spins and moving obstacles.
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "game/track/ItemScrip.h"
#include "tests/game/runner/RunnerRig.h"

using namespace runrig;
using game::Item;
using Kind = Item::TypeItem;

namespace {

// Sets items along the road, starts the runner and steps frames, so whatever happens to an item
// comes from contacts along the way and not from a direct call. Items at x 0 stand in the runner's
// path and meet its own collider. Those set to the side are out of its reach and can only be
// touched by the wider magnet zone or forward trigger. Untagged items are placed among the tagged
// ones to show that the tag decides in all three volumes.
const Vec3 kParking(-100, -100, -100);

// Runs until the runner's z has passed `z` (it runs at 5 units a second).
void runPast(RunRig& rig, float z) {
    // The cap of 600 frames is ten seconds, or 50 units of road, so a runner that never moves
    // makes the later checks fail instead of hanging the test.
    for (int i = 0; i < 600 && rig.runnerObj->position().z < z; ++i) rig.frame();
}

// A spinner part under the item, as item templates carry it.
game::ItemScrip& addSpinner(RunRig& rig, Item& item) {
    Object& part = rig.w().createObject("Coin", &item.object());
    auto& player = part.addComponent<engine::Animation>();
    const std::string path = "anim/CoinAnimation.clip.json";
    player.clips.push_back({&rig.assets->get<engine::AnimationClip>(path), path});
    // Without this the clip could play by itself, and spinning() would no longer prove that the
    // trigger started it.
    player.playAutomatically = false;
    auto& spin = part.addComponent<game::ItemScrip>();
    item.itemRotate = &spin;
    return spin;
}

// Follows itemRotate and the Animation unchecked, so the item must have been through addSpinner
// first.
bool spinning(Item& item) {
    return item.itemRotate->getComponent<engine::Animation>()->isPlaying("CoinAnimation");
}

}  // namespace

TEST(RunnerContact, TakesTaggedItemsAndIgnoresUntaggedOnes) {
    RunRig rig;
    Item& coin = rig.addItem(Kind::Coin, {0, 1, 3});
    coin.scoreAdd = 1;
    Item& stray = rig.addItem(Kind::Coin, {0, 1, 5}, "Untagged");
    stray.scoreAdd = 1;
    Item& wall = rig.addItem(Kind::Obstacle, {0, 1, 7}, "Untagged");
    wall.decreaseLife = 1;
    rig.startRunning();
    // Two units beyond the last item at z 7, so the runner has met all three.
    runPast(rig, 9);
    EXPECT_EQ(rig.state->coin, 1);
    EXPECT_EQ(rig.played("GetCoin"), 1u);
    EXPECT_EQ(coin.object().position(), kParking);
    EXPECT_EQ(stray.object().position(), Vec3(0, 1, 5)) << "untagged: not taken";
    EXPECT_EQ(rig.state->life, 1) << "untagged: no harm";
    EXPECT_EQ(rig.played("HitOBJ"), 0u);
}

TEST(RunnerContact, APulledCoinReachingTheRunnerIsCollectedOnce) {
    RunRig rig;
    // Beside the lane: inside the magnet's reach as the runner comes by.
    Item& coin = rig.addItem(Kind::Coin, {1.8f, 1, 4});
    coin.scoreAdd = 1;
    rig.startRunning();
    // Ten seconds of magnet outlast the 120 frames (2 s) of the loop, so the pull cannot end by
    // running out.
    rig.runner->Magnet(10);
    bool pulled = false;
    for (int i = 0; i < 120 && rig.state->coin == 0; ++i) {
        rig.frame();
        // Remembered frame by frame, because the contact that collects the coin clears useAbsorb
        // and a look after the loop would find it false.
        pulled = pulled || coin.useAbsorb;
    }
    ASSERT_TRUE(pulled) << "the magnet zone started the pull";
    EXPECT_EQ(rig.state->coin, 1);
    // The contact ended the pull before taking it, so it was hidden as usual.
    EXPECT_FALSE(coin.useAbsorb);
    EXPECT_EQ(coin.object().position(), kParking);
    // Half a second more gives a leftover pull the time to move the coin or collect it again.
    rig.frames(30);
    EXPECT_EQ(rig.state->coin, 1) << "collected once";
    EXPECT_EQ(rig.played("GetCoin"), 1u);
    EXPECT_EQ(coin.object().position(), kParking) << "the stopped pull never moves it again";
}

TEST(MagnetZone, PullsOnlyTaggedCoins) {
    struct Case {
        Kind kind;
        const char* tag;
        bool pulled;
    } cases[] = {{Kind::Coin, "Item", true},         {Kind::Coin, "Untagged", false},
                 {Kind::Obstacle, "Item", false},    {Kind::Moving_Obstacle, "Item", false},
                 {Kind::ItemSprint, "Item", false},  {Kind::ItemMagnet, "Item", false},
                 {Kind::ItemMultiply, "Item", false}};
    for (const Case& c : cases) {
        RunRig rig;
        const Vec3 at(1.7f, 1, 4);
        Item& item = rig.addItem(c.kind, at, c.tag);
        rig.startRunning();
        rig.runner->Magnet(10);
        bool pulled = false;
        // One second carries the runner about 5 units, past the item at z 4.
        for (int i = 0; i < 60; ++i) {
            rig.frame();
            pulled = pulled || item.useAbsorb;
        }
        const int k = static_cast<int>(c.kind);
        EXPECT_EQ(pulled, c.pulled) << k << " " << c.tag;
        // A pulled coin moves by design, so only the others are held to their exact starting
        // place.
        if (!c.pulled) {
            EXPECT_EQ(item.object().position(), at) << k << " " << c.tag;
        }
    }
}

TEST(MagnetZone, CatchesNothingWhileTheMagnetIsOff) {
    RunRig rig;
    // The same spot from which the test above has a coin pulled, so the magnet is the difference.
    // The score staying at 0 also shows that x 1.7 is beyond the runner's own collider.
    Item& coin = rig.addItem(Kind::Coin, {1.7f, 1, 4});
    rig.startRunning();
    runPast(rig, 8);
    EXPECT_FALSE(coin.useAbsorb);
    EXPECT_EQ(coin.object().position(), Vec3(1.7f, 1, 4));
    EXPECT_EQ(rig.state->coin, 0);
}

TEST(ForwardTrigger, StartsCoinSpinsAndMovingObstaclesAndIgnoresTheRest) {
    RunRig rig;
    // Beside the runner's path, inside the forward trigger's width.
    Item& coin = rig.addItem(Kind::Coin, {2.5f, 1, 14});
    addSpinner(rig, coin);
    Item& mover = rig.addItem(Kind::Moving_Obstacle, {-2.5f, 1, 14});
    mover.speedMove = 3;
    Item& still = rig.addItem(Kind::Obstacle, {2.5f, 1, 16});
    Item& jump = rig.addItem(Kind::ItemJump, {-2.5f, 1, 16});
    Item& strayMover = rig.addItem(Kind::Moving_Obstacle, {2.5f, 1, 18}, "Untagged");
    // Given the same speed as the tagged mover, so if it stands still the missing tag is the
    // reason and not a speed of zero.
    strayMover.speedMove = 3;
    Item& strayCoin = rig.addItem(Kind::Coin, {-2.5f, 1, 18}, "Untagged");
    addSpinner(rig, strayCoin);
    rig.startRunning();
    // At z 6 the first pair is still 8 units ahead, which must be out of the trigger's range; by z
    // 14 the runner is level with where they were placed.
    runPast(rig, 6);
    EXPECT_FALSE(spinning(coin)) << "not yet in range";
    EXPECT_EQ(mover.object().position().z, 14);
    runPast(rig, 14);
    EXPECT_TRUE(spinning(coin));
    EXPECT_LT(mover.object().position().z, 14) << "running toward the runner";
    EXPECT_EQ(still.object().position(), Vec3(2.5f, 1, 16));
    EXPECT_EQ(jump.object().position(), Vec3(-2.5f, 1, 16));
    EXPECT_EQ(strayMover.object().position(), Vec3(2.5f, 1, 18)) << "untagged: not set moving";
    EXPECT_FALSE(spinning(strayCoin)) << "untagged: no spin";
    EXPECT_EQ(rig.playedTotal(), 0u) << "the forward trigger takes nothing";
    EXPECT_EQ(rig.state->coin, 0);
}
