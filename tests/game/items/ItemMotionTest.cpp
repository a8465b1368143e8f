// Items that move: a moving obstacle running toward the runner, a coin pulled
// in by the magnet, and an item hidden or parked by its reset.
#include <gtest/gtest.h>

#include "tests/game/runner/RunnerRig.h"

using namespace runrig;
using game::Item;
using Kind = Item::TypeItem;

namespace {
const Vec3 kParking(-100, -100, -100);
const float kDtf = static_cast<float>(kDt);
}  // namespace

TEST(MovingItem, RunsAlongItsOwnBackwardAxisAndHaltsWhilePaused) {
    struct Case {
        float yaw;
        Vec3 step;  // per frame at speedMove 3
    } cases[] = {{0, {0, 0, -3 * kDtf}}, {180, {0, 0, 3 * kDtf}}, {90, {-3 * kDtf, 0, 0}}};
    for (const Case& c : cases) {
        RunRig rig;
        Item& item = rig.addItem(Kind::Moving_Obstacle, {0, 1, 30});
        item.object().setEulerAngles({0, c.yaw, 0});
        item.speedMove = 3;
        rig.frame();
        Vec3 at = item.object().position();
        item.UseMovingItem();
        // It moves in the frame it is started, then every frame.
        Vec3 expected = at + c.step;
        EXPECT_NEAR(glm::distance(item.object().position(), expected), 0, 1e-4f) << "yaw " << c.yaw;
        rig.frames(3);
        expected += 3.0f * c.step;
        EXPECT_NEAR(glm::distance(item.object().position(), expected), 0, 1e-4f) << "yaw " << c.yaw;

        rig.state->pause = true;
        at = item.object().position();
        rig.frames(5);
        EXPECT_EQ(item.object().position(), at) << "halted while paused";
        rig.state->pause = false;
        rig.frames(2);
        EXPECT_NEAR(glm::distance(item.object().position(), at + 2.0f * c.step), 0, 1e-4f)
            << "and resumes";

        // Given back to its pool (or reset), it stops for good.
        item.itemActive = false;
        rig.frame();
        item.itemActive = true;
        at = item.object().position();
        rig.frames(3);
        EXPECT_EQ(item.object().position(), at) << "the routine ended";
    }
}

TEST(UseAbsorb, PullsTheCoinAndCollectsItWithinPoint6OfTheTarget) {
    RunRig rig;
    Object& target = rig.w().createObject("MagnetTarget");
    target.setPosition({20, 1, 40});  // far from any collider of the runner
    Item& coin = rig.addItem(Kind::Coin, {24, 1, 40});
    coin.scoreAdd = 1;
    rig.frame();
    coin.startRoutine("UseAbsorb", coin.UseAbsorb(&target));
    EXPECT_TRUE(coin.useAbsorb);

    float distance = glm::distance(coin.object().position(), target.position());
    int frames = 0;
    while (rig.state->coin == 0 && frames < 120) {
        const float before = distance;
        rig.frame();
        ++frames;
        distance = glm::distance(coin.object().position(), target.position());
        // The pull closes speed x 2 x smoothed frame time of the gap each frame.
        const float factor = rig.state->speed * 2 * rig.w().time().smoothDeltaTime;
        EXPECT_NEAR(distance, before * (1 - factor), 1e-3f) << "frame " << frames;
        if (rig.state->coin == 0) {
            EXPECT_GE(distance, 0.6f);
        }
    }
    ASSERT_EQ(rig.state->coin, 1) << "collected without touching the runner";
    EXPECT_LT(distance, 0.6f);
    EXPECT_EQ(rig.played("GetCoin"), 1u);
    EXPECT_TRUE(coin.useAbsorb) << "still pulling in the frame of the catch, so not hidden";
    EXPECT_NE(coin.object().position(), kParking);

    // The frame after: the coin is reset and parked.
    rig.frame();
    EXPECT_FALSE(coin.useAbsorb);
    EXPECT_FALSE(coin.itemActive);
    EXPECT_EQ(coin.object().position(), kParking);
    rig.frames(5);
    EXPECT_EQ(rig.state->coin, 1) << "once";
    EXPECT_EQ(rig.played("GetCoin"), 1u);
}

TEST(ItemReset, ParksTheItemAndClearsItsFlags) {
    RunRig rig;
    Object& floor = rig.w().createObject("Floor");
    floor.setPosition({0, 0, 64});
    Item& item = rig.addItem(Kind::Coin, {1.8f, 1, 70});
    item.object().setParent(&floor, true);
    item.useAbsorb = true;
    item.Reset();
    EXPECT_FALSE(item.itemActive);
    EXPECT_FALSE(item.useAbsorb);
    EXPECT_EQ(item.object().parent(), nullptr);
    EXPECT_EQ(item.object().position(), kParking);
}

TEST(HideObj, TakesTheItemOffTheRoadUnlessAMagnetPullsIt) {
    for (bool pulled : {false, true}) {
        RunRig rig;
        Object& floor = rig.w().createObject("Floor");
        Item& item = rig.addItem(Kind::Coin, {1.8f, 1, 70});
        item.object().setParent(&floor, true);
        item.useAbsorb = pulled;
        item.HideObj();
        EXPECT_EQ(item.object().parent() == nullptr, !pulled);
        EXPECT_EQ(item.object().position() == kParking, !pulled);
        EXPECT_TRUE(item.itemActive) << "hiding keeps it counted on its floor";
    }
}
