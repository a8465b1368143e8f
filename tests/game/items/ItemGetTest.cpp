// What an item does when the runner takes or hits it: coins, the three
// obstacle kinds, the four power-ups, and the switches that turn contacts off.
#include <gtest/gtest.h>

#include "tests/game/runner/RunnerRig.h"

using namespace runrig;
using game::Item;
using Kind = Item::TypeItem;

namespace {

// Calls ItemGet by hand on one item standing on a floor and reads the outcome off the rig: score,
// life, timers, sounds, camera shake and the item's place. No frame is stepped after the call, so
// the effects must be there when it returns. Each case builds its own RunRig, which keeps timers
// and counts from leaking into the next. An item that is taken ends at kParking; one that is
// ignored stays at kOnTheRoad.
const Vec3 kOnTheRoad(0.9f, 1, 12);
// Compared exactly, so it must equal the spot to which the game moves hidden items.
const Vec3 kParking(-100, -100, -100);

// The hit effects copied onto the runner so far.
int effectsOnRunner(RunRig& rig) {
    int n = 0;
    for (size_t i = 0; i < rig.runnerObj->childCount(); ++i) {
        const Object& c = rig.runnerObj->child(i);
        // placed() names the template Effect, and a copy of it carries the added (Clone).
        if (c.name() == "Effect(Clone)") {
            EXPECT_EQ(c.localPosition(), Vec3(0, 0.5f, 0)) << "raised half a unit on the runner";
            ++n;
        }
    }
    return n;
}

// Readies an item for ItemGet: on a floor, with a hit effect, and one frame old. The reference is
// good only as long as the rig lives.
Item& placed(RunRig& rig, Kind kind) {
    Object& floor = rig.w().createObject("Floor");
    floor.setPosition({0, 0, 10});
    Item& item = rig.addItem(kind, kOnTheRoad);
    // Passing true keeps the world position, so the item stays at z 12 (2 units from its floor at
    // z 10) and can be compared with kOnTheRoad.
    item.object().setParent(&floor, true);
    item.effectHit = rig.templ("Effect");
    rig.frame();
    return item;
}

}  // namespace

TEST(ItemGet, ACoinAddsItsScoreTimesTheActiveMultiplier) {
    struct Case {
        bool multiplying;
        float multiplyValue;
        float scoreAdd;
        // scoreAdd times multiplyValue while multiplying, as in 3 x 0.5 = 1.5, and plain scoreAdd
        // otherwise. The last case has a multiplier of 0 that must be ignored because it is not
        // active.
        float added;
    } cases[] = {{false, 2, 1, 1}, {true, 2, 1, 2}, {true, 0.5f, 3, 1.5f}, {false, 0, 2, 2}};
    for (const Case& c : cases) {
        RunRig rig;
        Item& coin = placed(rig, Kind::Coin);
        coin.scoreAdd = c.scoreAdd;
        // Starting from 4 shows that the coin adds to the score and does not replace it.
        rig.state->coin = 4;
        rig.state->multiplyValue = c.multiplyValue;
        rig.runner->isMultiply = c.multiplying;
        coin.ItemGet();
        EXPECT_FLOAT_EQ(rig.state->coin, 4 + c.added)
            << "multiplier " << c.multiplying << " x" << c.multiplyValue;
        EXPECT_EQ(rig.played("GetCoin"), 1u);
        EXPECT_EQ(rig.playedTotal(), 1u);
        EXPECT_EQ(coin.object().position(), kParking) << "taken off the road";
        EXPECT_EQ(coin.object().parent(), nullptr);
        EXPECT_TRUE(coin.itemActive) << "still counted on its floor until the floor is emptied";
        EXPECT_EQ(effectsOnRunner(rig), 1);
    }
}

// Rolling spares the runner from Obstacle_Roll alone, and then nothing happens at all, not even
// the sound. Sprinting saves the life but still shakes the camera and hides the obstacle. Being
// ageless leaves just the sound, and it wins over sprinting when both are on, as the last case
// shows.
TEST(ItemGet, ObstaclesCostLifeAndShakeUnlessRolledUnderSprintedOrAgeless) {
    struct Case {
        const char* what;
        Kind kind;
        bool rolling, sprinting, ageless;
        float lifeLost;
        bool hitSound, shake, hidden;
    } cases[] = {
        {"obstacle", Kind::Obstacle, false, false, false, 2, true, true, false},
        {"moving obstacle", Kind::Moving_Obstacle, false, false, false, 2, true, true, false},
        {"roll-under, standing", Kind::Obstacle_Roll, false, false, false, 2, true, true, false},
        {"roll-under, rolling", Kind::Obstacle_Roll, true, false, false, 0, false, false, false},
        {"obstacle, rolling", Kind::Obstacle, true, false, false, 2, true, true, false},
        {"obstacle, sprinting", Kind::Obstacle, false, true, false, 0, true, true, true},
        {"roll-under, standing, sprinting", Kind::Obstacle_Roll, false, true, false, 0, true, true,
         true},
        {"obstacle, ageless", Kind::Obstacle, false, false, true, 0, true, false, false},
        {"moving obstacle, ageless and sprinting", Kind::Moving_Obstacle, false, true, true, 0,
         true, false, false},
    };
    for (const Case& c : cases) {
        RunRig rig;
        Item& item = placed(rig, c.kind);
        item.decreaseLife = 2;
        // With 3 lives and a loss of 2, a full hit leaves 1, so life does not reach zero in any
        // case.
        rig.state->life = 3;
        rig.state->ageless = c.ageless;
        rig.runner->isRoll = c.rolling;
        // Sprinting is told by the time left on its timer, so setting the timer is enough and no
        // power-up has to be taken first.
        rig.runner->timeSprint = c.sprinting ? 4 : 0;
        item.ItemGet();
        EXPECT_EQ(rig.state->life, 3 - c.lifeLost) << c.what;
        EXPECT_EQ(rig.played("HitOBJ"), c.hitSound ? 1u : 0u) << c.what;
        EXPECT_EQ(rig.playedTotal(), c.hitSound ? 1u : 0u) << c.what;
        EXPECT_EQ(rig.shaking(), c.shake) << c.what;
        EXPECT_EQ(item.object().position() == kParking, c.hidden) << c.what;
        EXPECT_EQ(effectsOnRunner(rig), 0) << c.what << ": obstacles make no effect";
    }
}

TEST(ItemGet, PowerUpsStartTheRunnersPowerUpThenHideAndMakeTheirEffect) {
    struct Case {
        Kind kind;
        // A pointer to member names the timer that this kind must start, so one loop can read a
        // different field for each case.
        float ControlleScrip::*timer;
    } cases[] = {{Kind::ItemJump, &ControlleScrip::timeJump},
                 {Kind::ItemSprint, &ControlleScrip::timeSprint},
                 {Kind::ItemMagnet, &ControlleScrip::timeMagnet},
                 {Kind::ItemMultiply, &ControlleScrip::timeMultiply}};
    for (const Case& c : cases) {
        RunRig rig;
        rig.addDriver();
        Item& item = placed(rig, c.kind);
        item.duration = 10;
        item.itemEffectValue = 3;
        item.ItemGet();
        const int k = static_cast<int>(c.kind);
        // The countdown took its first step at once.
        EXPECT_FLOAT_EQ(rig.runner->*c.timer, 10 - static_cast<float>(kDt)) << k;
        EXPECT_EQ(rig.runner->isDoubleJump, c.kind == Kind::ItemJump) << k;
        EXPECT_EQ(rig.magnetZone->activeSelf(), c.kind == Kind::ItemMagnet) << k;
        EXPECT_EQ(rig.runner->isMultiply, c.kind == Kind::ItemMultiply) << k;
        // Sprinting puts itemEffectValue in place of the usual speed of 5 and does not add to it;
        // the other kinds leave the 5 alone.
        EXPECT_EQ(rig.state->speed, c.kind == Kind::ItemSprint ? 3 : 5)
            << k << ": the sprint speed";
        // The same itemEffectValue of 3 lands here for the multiplier, and must not do so for the
        // other three kinds.
        EXPECT_EQ(rig.state->multiplyValue, c.kind == Kind::ItemMultiply ? 3 : 0) << k;
        EXPECT_EQ(rig.played("GetItem"), 1u) << k;
        EXPECT_EQ(rig.playedTotal(), 1u) << k;
        EXPECT_EQ(item.object().position(), kParking) << k;
        EXPECT_EQ(effectsOnRunner(rig), 1) << k;
    }
}

TEST(ItemGet, DeleyDetectIgnoresEveryContact) {
    // 1 to 8 are the eight real kinds and 0 is no kind.
    for (int k = 0; k <= 8; ++k) {
        RunRig rig;
        Item& item = placed(rig, static_cast<Kind>(k));
        // Score, loss, duration and effect value are all set above zero, so any contact that got
        // through would change something checked below.
        item.scoreAdd = 1;
        item.decreaseLife = 1;
        item.duration = 5;
        item.itemEffectValue = 9;
        rig.state->life = 3;
        rig.state->deleyDetect = true;
        item.ItemGet();
        EXPECT_EQ(rig.state->coin, 0) << k;
        EXPECT_EQ(rig.state->life, 3) << k;
        EXPECT_EQ(rig.state->speed, 5) << k;
        EXPECT_EQ(rig.state->multiplyValue, 0) << k;
        EXPECT_EQ(rig.runner->timeJump + rig.runner->timeSprint + rig.runner->timeMagnet +
                      rig.runner->timeMultiply,
                  0)
            << k;
        EXPECT_EQ(rig.playedTotal(), 0u) << k;
        EXPECT_FALSE(rig.shaking()) << k;
        EXPECT_EQ(item.object().position(), kOnTheRoad) << k;
        EXPECT_EQ(effectsOnRunner(rig), 0) << k;
    }
}

TEST(ItemGet, AnItemOfNoKindDoesNothing) {
    // One value below the real kinds, one above and a negative one: each must leave score, life,
    // sound and position untouched.
    for (int k : {0, 9, -1}) {
        RunRig rig;
        Item& item = placed(rig, static_cast<Kind>(k));
        item.scoreAdd = 1;
        item.decreaseLife = 1;
        item.ItemGet();
        EXPECT_EQ(rig.state->coin, 0) << k;
        EXPECT_EQ(rig.state->life, 1) << k;
        EXPECT_EQ(rig.playedTotal(), 0u) << k;
        EXPECT_EQ(item.object().position(), kOnTheRoad) << k;
    }
}

// Shows that shaking() is false at first and that the run state's call alone turns it on, which
// gives the shake checks on obstacles their meaning.
TEST(ItemGet, TheObstacleHitGoesThroughTheRunStatesShake) {
    RunRig rig;
    ASSERT_FALSE(rig.shaking());
    rig.state->ActiveShakeCamera();
    EXPECT_TRUE(rig.shaking());
}
