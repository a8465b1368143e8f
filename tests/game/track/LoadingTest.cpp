// Loading: progress values and their frames, one copy a frame in template
// order, names, kind numbers, the starter floors and the one-second wait.
#include <gtest/gtest.h>

#include "tests/game/track/TrackFixture.h"

using namespace tracktest;

namespace {

// Per frame: loadingPercent after the frame and the names of the objects it created.
struct FrameLog {
    float percent;
    std::string created;
    bool operator==(const FrameLog&) const = default;
};
void PrintTo(const FrameLog& f, std::ostream* os) {
    *os << f.percent << " [" << f.created << "]";
}

// Steps the world and records what each frame added. New objects are recognised by their place
// past the previous count, which requires that creation appends to the world's list and that
// nothing is destroyed meanwhile. Several names in one frame are joined by commas, as in
// "Marker(Clone),Check".
std::vector<FrameLog> logFrames(TrackWorld& t, int frames) {
    std::vector<FrameLog> log;
    size_t seen = t.world.objects().size();
    for (int i = 0; i < frames; ++i) {
        t.step();
        std::string created;
        const auto& all = t.world.objects();
        for (size_t k = seen; k < all.size(); ++k)
            created += (created.empty() ? "" : ",") + all[k]->name();
        seen = all.size();
        log.push_back({t.gen->loadingPercent, created});
    }
    return log;
}

// Buildings of 5 and 9 copies, one item kind of 1 copy, 4 floors.
TrackWorld& fiveAndNine(TrackWorld& t) {
    // One cell of kind 1 and two of kind 2 on four floors, plus one spare copy each: 4 * 1 + 1 = 5
    // and 4 * 2 + 1 = 9. Has to run before the first step, when loading reads the patterns.
    t.gen->patternBuilding = {buildingPattern({1, 2, 2}, {})};
    return t;
}

}  // namespace

TEST(Loading, ProgressAndCreationFollowEachOtherFrameByFrame) {
    TrackWorld t(2, 1);
    fiveAndNine(t);
    const std::vector<FrameLog> log = logFrames(t, 30);

    // The list has 30 entries: 2 before the first copy, 5 + 1 and 9 + 1 for the buildings, 1 + 1
    // for the item, 4 floors, 1 for the marker and 5 at the end. Each kind is followed by a frame
    // that creates nothing.
    std::vector<FrameLog> expected = {{3, ""}, {9, ""}};
    for (int i = 0; i < 5; ++i) expected.push_back({10, "Building[0][" + std::to_string(i) + "]"});
    expected.push_back({10, ""});
    for (int i = 0; i < 9; ++i) expected.push_back({10, "Building[1][" + std::to_string(i) + "]"});
    expected.push_back({10, ""});
    expected.push_back({30, "Item[0][0]"});
    expected.push_back({30, ""});
    for (int m = 0; m < 4; ++m) expected.push_back({70, "Floor[" + std::to_string(m) + "]"});
    expected.push_back({100, "Marker(Clone),Check"});
    for (int m = 0; m < 5; ++m) expected.push_back({100, ""});  // starter floors, then the wait
    EXPECT_EQ(log, expected);
    // 100 percent is reached with the marker, well before loadingComplete; code that waits for the
    // generator has to test the flag.
    EXPECT_FALSE(t.gen->loadingComplete);
}

TEST(Loading, CopiesAreParkedAndKnowTheirKind) {
    TrackWorld t(2, 2);
    fiveAndNine(t);
    t.gen->patternItem = {itemPattern({{Col::Left, 0, 2}})};
    // Late enough for the pools and the starter floors, but still inside the one-second wait, so
    // no recycle has moved any copy.
    t.step(40);
    ASSERT_EQ(t.gen->building_Script.size(), 14u);
    for (size_t i = 0; i < 14; ++i) {
        // buildIndex counts from 0, while itemID below and the pattern cells count from 1.
        EXPECT_EQ(t.gen->building_Script[i]->buildIndex, i < 5 ? 0 : 1);
        // building_Script and building_Obj run in parallel: the same index means the same copy.
        EXPECT_EQ(&t.gen->building_Script[i]->object(), t.gen->building_Obj[i].get());
    }
    // An item kind that no pattern uses still gets one copy.
    ASSERT_EQ(t.gen->amountItemSpawn, (std::vector<int>{1, 5}));
    EXPECT_EQ(itemNames(t.gen->item_Type_Script[0].itemList),
              std::vector<std::string>{"Item[0][0]"});
    EXPECT_EQ(t.gen->item_Type_Script[0].itemList[0]->itemID, 1);
    // rfind with position 0 can match only at the start of the name, so this picks the copies of
    // the second kind.
    for (const auto& obj : t.gen->item_Obj)
        if (obj->name().rfind("Item[1]", 0) == 0) {
            EXPECT_EQ(obj->getComponent<game::Item>()->itemID, 2);
        }
    EXPECT_EQ(t.gen->amount_Item_Pattern_Left.size(), 2u);
    EXPECT_EQ(t.gen->amount_Item_Pattern_SubRight.size(), 2u);
    // Still parked: the first building on no floor, unrotated.
    const engine::Object& b = *t.gen->building_Obj[13];
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_EQ(b.position(), t.gen->posStart);
    EXPECT_EQ(b.rotation(), engine::Quat(1, 0, 0, 0));
}

TEST(Loading, StarterFloorsStandInFrontOfTheStartFurnished) {
    TrackWorld t(2, 2);
    fiveAndNine(t);
    t.gen->patternItem = {itemPattern({{Col::Middle, 0, 1}, {Col::Right, 3, 2}})};
    ASSERT_GT(t.load(), 0);

    ASSERT_EQ(t.gen->queneFloor.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const Gen::QueueFloor& f = t.gen->queneFloor[static_cast<size_t>(i)];
        EXPECT_EQ(f.floorObj->name(), "Floor[" + std::to_string(i) + "]");
        // A queue entry shares its objects with the pool lists instead of holding copies. Right
        // after loading, queue position and pool index are still the same; recycling changes that.
        EXPECT_EQ(f.floorObj.get(), t.gen->floor_Obj[static_cast<size_t>(i)].get());
        EXPECT_EQ(f.floorClass, t.gen->floor_Slot[static_cast<size_t>(i)]);
        EXPECT_EQ(f.floorItemSlotClass, t.gen->floor_item_Slot[static_cast<size_t>(i)]);
        EXPECT_EQ(f.floorObj->position(), Vec3(0, 0, 32.0f * static_cast<float>(i + 1)));
        EXPECT_EQ(f.getBuilding.size(), 3u);
        EXPECT_EQ(f.getItem.size(), 2u);
        for (const auto& b : f.getBuilding) EXPECT_EQ(b->object().parent(), f.floorObj.get());
        for (const auto& item : f.getItem) EXPECT_EQ(item->object().parent(), f.floorObj.get());
    }
    // The fourth floor's far Middle item sits on it at z = 128 + 15.
    EXPECT_EQ(t.gen->queneFloor[3].getItem[0]->object().position(), Vec3(0, 0, 143));
    EXPECT_EQ(t.gen->posFloorLast, Vec3(0, 0, 160));
    // The marker stands at the second floor's position, so the first floor is recycled when the
    // runner has reached the next one.
    EXPECT_EQ(t.marker().position(), Vec3(0, 0, 64));
    EXPECT_EQ(t.gen->colSpawnCheck->headParent.get(), t.gen->spawnObj_Obj.get());
    EXPECT_EQ(&t.gen->colSpawnCheck->object(), t.marker().findChild("Check"));
    EXPECT_EQ(game::PatternystemScrip::instance.get(), t.gen);
    EXPECT_EQ(poolFault(*t.gen), "");
    EXPECT_EQ(queueOrderFault(*t.gen), "");
}

TEST(Loading, CompletesOneFramePlusOneSecondAfterTheLastStarterFloor) {
    TrackWorld t(1, 1);
    // Waiting at the marker from the start: the cycle may only run once loading is complete.
    t.player->setPosition(Vec3(0, 0, 64));
    // The size test comes first so that floor_Obj[3] is not read before loading has created it.
    const int laid = t.stepUntil(
        [&] { return t.gen->floor_Obj.size() == 4 && t.gen->floor_Obj[3]->position().z == 128; });
    ASSERT_GT(laid, 0);
    // Frame 1 moves the marker and the next 60 frames are the wait, so the flag turns true on
    // frame 61. The runner stands at the marker all this time, and a cycle that ignored the flag
    // would have moved it.
    for (int frame = 1; frame <= 60; ++frame) {
        t.step();
        ASSERT_FALSE(t.gen->loadingComplete) << "frame " << frame << " after the last floor";
        ASSERT_EQ(t.marker().position().z, 64) << "frame " << frame;
    }
    t.step();
    EXPECT_TRUE(t.gen->loadingComplete);
    EXPECT_EQ(t.marker().position().z, 96) << "the waiting runner's recycle starts at once";
}

TEST(Loading, AResetBeforeThePoolsExistChangesNothing) {
    TrackWorld t(1, 1);
    // With one copy of each kind, five frames cover the building and the item; floors and marker
    // do not exist yet.
    t.step(5);
    t.gen->Reseted();
    ASSERT_GT(t.load(), 0);
    // Loading has to go on where it was. If the reset had started it over, there would be a second
    // copy here.
    EXPECT_EQ(t.gen->building_Obj.size(), 1u);
    EXPECT_EQ(queueOrderFault(*t.gen), "");
    EXPECT_EQ(t.gen->queneFloor.front().floorObj->position().z, 32);
}
