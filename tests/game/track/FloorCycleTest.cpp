// Floor recycling: when it starts, how its work is spread over frames, where
// floors and the marker go, building placement, and the run reset.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/game/track/TrackFixture.h"

using namespace tracktest;

namespace {

// Every floor gets 5 buildings (3 of kind 1, 2 of kind 2) and 3 items.
void furnishEveryFloorAlike(TrackWorld& t) {
    // Cells hold kind numbers counted from 1, and 0 leaves a slot empty, so the left row fills
    // slots 0, 1 and 3 and the right row slots 0 and 1. Call this before the first frame, since
    // loading sizes the pools from the patterns.
    t.gen->patternBuilding = {buildingPattern({1, 1, 0, 2}, {1, 2})};
    // Each triple is column, cell index and kind. Two cells ask for kind 1 and one for kind 2,
    // which the reset test relies on when it adds up the free lists.
    t.gen->patternItem = {
        itemPattern({{Col::Left, 0, 1}, {Col::Middle, 4, 2}, {Col::Right, 10, 1}})};
}

// Searches allFloors rather than queneFloor because the recycle test also reads Floor[0] in the
// frames where it is out of the queue. An unknown name gives null. Look the floor up again after
// each step, as a recycle moves it from one container to another.
const Gen::QueueFloor* floorNamed(const Gen& g, const std::string& name) {
    for (const Gen::QueueFloor* f : allFloors(g))
        if (f->floorObj->name() == name) return f;
    return nullptr;
}

// Lists the queue from front to back as name and z, so that one comparison covers order and
// position together. The cast to int suits floors laid at multiples of 32: a floor at z = 64 reads
// "Floor[1]@64".
std::vector<std::string> floorsByQueue(const Gen& g) {
    std::vector<std::string> out;
    for (const auto& f : g.queneFloor)
        out.push_back(f.floorObj->name() + "@" +
                      std::to_string(static_cast<int>(f.floorObj->position().z)));
    return out;
}

int occupied(const std::vector<bool>& v) {
    return static_cast<int>(std::count(v.begin(), v.end(), true));
}

}  // namespace

TEST(FloorCycle, StandingStillNeverRecyclesAndOneCrossingRecyclesOnce) {
    TrackWorld t;
    furnishEveryFloorAlike(t);
    ASSERT_GT(t.load(), 0);
    const auto layout = floorsByQueue(*t.gen);
    // Half a unit short of the marker at 64, so none of the 900 frames may count as a crossing.
    t.player->setPosition(Vec3(0, 0, 63.5f));
    t.step(900);
    EXPECT_EQ(floorsByQueue(*t.gen), layout);
    EXPECT_EQ(t.marker().position().z, 64);

    // Standing exactly at the marker's z counts as a crossing. The marker then jumps to 96, ahead
    // of the runner who stays at 64, so the rest of the 900 frames must not start a second
    // recycle.
    t.player->setPosition(Vec3(0, 0, 64));
    int moves = 0;
    float z = t.marker().position().z;
    for (int i = 0; i < 900; ++i) {
        t.step();
        // Compares with the previous frame instead of the start value, so a marker that moved
        // twice would be counted twice even if it came back.
        if (t.marker().position().z != z) ++moves;
        z = t.marker().position().z;
    }
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(z, 96);
    // Floor[0] went from the front at 32 to the back at 160, one floor length past Floor[3]; the
    // other three did not move.
    EXPECT_EQ(floorsByQueue(*t.gen), (std::vector<std::string>{"Floor[1]@64", "Floor[2]@96",
                                                               "Floor[3]@128", "Floor[0]@160"}));
}

TEST(FloorCycle, ARecycleSpreadsItsWorkOneStepAFrame) {
    TrackWorld t;
    furnishEveryFloorAlike(t);
    ASSERT_GT(t.load(), 0);
    t.player->setPosition(Vec3(0, 0, 64));
    t.step();  // the recycle starts in this frame (k = 0)
    ASSERT_EQ(t.marker().position().z, 96);
    // The check already waits for the new marker position, and its collision flag is cleared in
    // the same frame. A flag left set would count as another crossing.
    EXPECT_EQ(t.gen->colSpawnCheck->nextPos, 96);
    EXPECT_FALSE(t.gen->colSpawnCheck->isCollision);

    // Building slots clear one index a frame, then item cells, then one item
    // and one building go back a frame: 8 + 31 + 3 + 5 frames before the
    // floor leaves the queue; it takes its buildings at once, its items a
    // frame later, and is queued again the frame after that.
    struct State {
        int slots, cells, items, buildings, queued;
        bool operator==(const State&) const = default;
    };
    // Takes a snapshot of Floor[0] through floorNamed on each call, because the floor is in the
    // queue up to k = 46, out of it at 47 and 48, and back at 49.
    auto stateOf = [&] {
        const Gen::QueueFloor& f = *floorNamed(*t.gen, "Floor[0]");
        const Gen::FloorItemSlot& c = *f.floorItemSlotClass;
        return State{
            occupied(f.floorClass->floor_Slot_Left) + occupied(f.floorClass->floor_Slot_Right),
            occupied(c.floor_Slot_Left) + occupied(c.floor_Slot_SubLeft) +
                occupied(c.floor_Slot_Middle) + occupied(c.floor_Slot_SubRight) +
                occupied(c.floor_Slot_Right),
            static_cast<int>(f.getItem.size()), static_cast<int>(f.getBuilding.size()),
            static_cast<int>(t.gen->queneFloor.size())};
    };
    auto expectedAt = [](int k) {
        // Occupied slots: left 0, 1, 3 and right 0, 1 (index j frees at k = j);
        // cells: Left 0, Middle 4, Right 10 (index j frees at k = 8 + j).
        State s{};
        // Index 0 of both sides is already free at k = 0, which leaves left 1, right 1 and left 3.
        // So the count is 3 at k = 0, 1 at k = 1 and 2, and 0 from k = 3 on.
        s.slots = (k < 1 ? 2 : 0) + (k < 3 ? 1 : 0);
        // Cell clearing starts after the 8 building slots. Left 0 goes at k = 8, Middle 4 at k =
        // 12 and Right 10 at k = 18; the sweep still runs through all 31 indices, up to k = 38.
        s.cells = (k < 8 ? 1 : 0) + (k < 12 ? 1 : 0) + (k < 18 ? 1 : 0);
        // The first item goes back at k = 39, the frame after the last cell index: 2 remain at 39,
        // 1 at 40 and 0 at 41.
        s.items = k < 39 ? 3 : std::max(0, 3 - (k - 38));
        // Buildings follow once the items are gone: 4 remain at k = 42 and 0 at k = 46. The max
        // keeps the formula at 0 for later frames.
        s.buildings = k < 42 ? 5 : std::max(0, 5 - (k - 41));
        s.queued = 4;
        // From k = 47 the refill replaces the formulas above. The floor has left the queue, so 3
        // are queued, and its 5 buildings and 5 slots are back while items and cells are still 0.
        if (k == 47) s = {5, 0, 0, 5, 3};
        if (k == 48) s = {5, 3, 3, 5, 3};
        if (k == 49) s = {5, 3, 3, 5, 4};
        return s;
    };
    for (int k = 0; k <= 49; ++k) {
        // Frame k = 0 has already run above, where the recycle started, so the first pass compares
        // without stepping.
        if (k > 0) t.step();
        const State got = stateOf();
        const State want = expectedAt(k);
        // The message spells out each field because State has no printer, and GoogleTest would
        // show it as raw bytes. The assert stops at the first wrong frame, as the later ones would
        // mostly repeat the same shift.
        ASSERT_EQ(got, want) << "frame k = " << k << ": slots " << got.slots << " cells "
                             << got.cells << " items " << got.items << " buildings "
                             << got.buildings << " queued " << got.queued;
    }
    EXPECT_EQ(floorNamed(*t.gen, "Floor[0]")->floorObj->position().z, 160);
    // posFloorLast is the position for the next floor, not that of the last one laid: 160 + 32 =
    // 192.
    EXPECT_EQ(t.gen->posFloorLast, Vec3(0, 0, 192));
    EXPECT_EQ(poolFault(*t.gen), "");
}

TEST(FloorCycle, TheNthRecycleSendsTheFloorAt32nTo32nPlus4) {
    TrackWorld t;
    furnishEveryFloorAlike(t);
    ASSERT_GT(t.load(), 0);
    // Six recycles with four floors bring Floor[0] and Floor[1] round a second time, so floors
    // that were already refilled once are emptied again. For n = 1 the front floor stands at 32,
    // the runner crosses at 64, the floor goes to 160 and the marker to 96.
    for (int n = 1; n <= 6; ++n) {
        const float from = 32.0f * static_cast<float>(n);
        // The name is copied before the crossing, because afterwards front() is a different floor.
        const std::string moved = t.gen->queneFloor.front().floorObj->name();
        ASSERT_EQ(t.gen->queneFloor.front().floorObj->position().z, from) << "recycle " << n;
        ASSERT_GT(t.crossTo(32.0f * static_cast<float>(n + 1)), 0) << "recycle " << n;
        EXPECT_EQ(t.gen->queneFloor.back().floorObj->name(), moved) << "recycle " << n;
        EXPECT_EQ(t.gen->queneFloor.back().floorObj->position(),
                  Vec3(0, 0, 32.0f * static_cast<float>(n + 4)));
        EXPECT_EQ(t.marker().position(), Vec3(0, 0, 32.0f * static_cast<float>(n + 2)))
            << "recycle " << n;
        EXPECT_EQ(t.gen->queneFloor.front().floorObj->position().z,
                  32.0f * static_cast<float>(n + 1));
        EXPECT_EQ(queueOrderFault(*t.gen), "") << "recycle " << n;
        EXPECT_EQ(poolFault(*t.gen), "") << "recycle " << n;
    }
}

TEST(FloorCycle, TheMarkerLandsOnTheRoadAxis) {
    TrackWorld t;
    furnishEveryFloorAlike(t);
    ASSERT_GT(t.load(), 0);
    // Pushes the marker off the axis in x and y but leaves z at 64, so the crossing still happens
    // there. The new position must not carry over the 5 and the 3.
    t.marker().setPosition(Vec3(5, 3, 64));
    ASSERT_GT(t.crossTo(64), 0);
    EXPECT_EQ(t.marker().position(), Vec3(0, 0, 96));
}

TEST(FloorCycle, ARunnerAheadOfTheTrackDelaysRecyclesButLosesNone) {
    TrackWorld t;
    furnishEveryFloorAlike(t);
    ASSERT_GT(t.load(), 0);
    // 200 lies beyond the marker positions 64 to 192, so each finished recycle finds the next
    // marker already passed. The chain stops at 224, the first one ahead of the runner.
    t.player->setPosition(Vec3(0, 0, 200));
    std::vector<float> marks;
    float z = t.marker().position().z;
    for (int i = 0; i < 2000; ++i) {
        t.step();
        if (t.marker().position().z != z) marks.push_back(t.marker().position().z);
        z = t.marker().position().z;
    }
    EXPECT_EQ(marks, (std::vector<float>{96, 128, 160, 192, 224}));
    EXPECT_EQ(queueOrderFault(*t.gen), "");
    // Five recycles move the back of the queue from 128 by 5 * 32 to 288.
    EXPECT_EQ(t.gen->queneFloor.back().floorObj->position().z, 288);
}

// ---- building placement on the first starter floor

namespace {

// One expected slot on the first floor. The building name serves both for the occupancy flag and
// for finding the child on the floor; an empty name means the flag must be false and there is no
// child to look at.
struct Slot {
    const char* side;  // "L" or "R"
    int index;
    std::string building;  // "" = empty
};

struct PlacementCase {
    const char* what;
    int kinds;
    std::vector<int> left, right;
    std::vector<int> pool;                // empty: the pool the rule gives
    std::vector<std::string> firstFloor;  // getBuilding of Floor[0], in placement order
    std::vector<Slot> slots;
    std::vector<std::string> secondFloor;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as its type. Failures then show the case's label instead of a byte dump.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.what;
}

// Pattern value 1 stands for Building[0], 2 for Building[1]. Placement runs through the pool by
// kind, not slot by slot: in the first case Building[0][2] on R0 is listed before Building[1][0]
// on L3. Within kind 1 the left slots 0 and 1 are filled before R0, and the second floor continues
// with copy 3. With a pool of 2 for three slots, R0 and the whole second floor stay empty. With
// one kind, the values 2, -3 and 7 match nothing and are skipped like 0.
const PlacementCase kPlacementCases[] = {
    {"left slots before right ones, lower pool index first",
     2,
     {1, 1, 0, 2},
     {1},
     {},
     {"Building[0][0]", "Building[0][1]", "Building[0][2]", "Building[1][0]"},
     {{"L", 0, "Building[0][0]"},
      {"L", 1, "Building[0][1]"},
      {"L", 2, ""},
      {"L", 3, "Building[1][0]"},
      {"R", 0, "Building[0][2]"},
      {"R", 1, ""}},
     {"Building[0][3]", "Building[0][4]", "Building[0][5]", "Building[1][1]"}},
    {"a kind that runs dry leaves its remaining slots empty",
     1,
     {1, 1},
     {1},
     {2},
     {"Building[0][0]", "Building[0][1]"},
     {{"L", 0, "Building[0][0]"}, {"L", 1, "Building[0][1]"}, {"R", 0, ""}},
     {}},
    {"a cell naming no kind leaves its slot empty",
     1,
     {2, 1, -3},
     {0, 7},
     {},
     {"Building[0][0]"},
     {{"L", 0, ""}, {"L", 1, "Building[0][0]"}, {"L", 2, ""}, {"R", 1, ""}},
     {"Building[0][1]"}},
};

}  // namespace

class BuildingPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(BuildingPlacement, FillsSlotsFromThePool) {
    const PlacementCase& c = GetParam();
    TrackWorld t(c.kinds, 1);
    // The pattern and the reduced pool have to be in place before load(), which creates the copies
    // and furnishes the starter floors.
    t.gen->patternBuilding = {buildingPattern(c.left, c.right)};
    if (!c.pool.empty()) t.shrinkPools(c.pool, {});
    ASSERT_GT(t.load(), 0);

    const Gen::QueueFloor& first = t.gen->queneFloor[0];
    EXPECT_EQ(buildingNames(first.getBuilding), c.firstFloor);
    EXPECT_EQ(buildingNames(t.gen->queneFloor[1].getBuilding), c.secondFloor);
    for (const Slot& s : c.slots) {
        const bool left = std::string(s.side) == "L";
        const auto& occupancy =
            left ? first.floorClass->floor_Slot_Left : first.floorClass->floor_Slot_Right;
        EXPECT_EQ(occupancy[static_cast<size_t>(s.index)], !s.building.empty())
            << s.side << s.index;
        if (s.building.empty()) continue;
        // Looking the building up under the floor object also proves that placement made it a
        // child of the floor; the slot positions are local to that floor.
        const engine::Object* b = first.floorObj->findChild(s.building);
        ASSERT_NE(b, nullptr) << s.building;
        const Vec3 pos = left ? t.gen->defaultPosBuilding_Left[static_cast<size_t>(s.index)]
                              : t.gen->defaultPosBuilding_Right[static_cast<size_t>(s.index)];
        EXPECT_EQ(b->localPosition(), pos) << s.building;
        // Rotates the forward axis to see where the building faces: left ones point to -z, right
        // ones to +z. The tolerance allows for rounding in the quaternion product.
        const Vec3 turn = b->rotation() * Vec3(0, 0, 1);
        EXPECT_NEAR(turn.z, left ? -1.0f : 1.0f, 1e-5f) << s.building << " faces the road";
        EXPECT_TRUE(b->getComponent<game::BuildingScrip>()->buildingActive);
    }
    EXPECT_EQ(poolFault(*t.gen), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildingPlacement, ::testing::ValuesIn(kPlacementCases));

// ---- the run reset

TEST(RunReset, PutsEverythingBackFirstThenLaysTheStarterFloors) {
    TrackWorld t;
    furnishEveryFloorAlike(t);
    ASSERT_GT(t.load(), 0);
    ASSERT_GT(t.crossTo(64), 0);
    ASSERT_GT(t.crossTo(96), 0);
    t.player->setPosition(Vec3(0, 0, 128));
    // The recycle starts in the first of these frames, so the last is k = 19: the slot and cell
    // flags of Floor[2] are already cleared, but its 3 items and 5 buildings are still on it. The
    // reset has to go by the lists, not by the flags.
    t.step(20);  // a third recycle is emptying its floor
    ASSERT_EQ(t.marker().position().z, 160);

    t.gen->Reseted();
    // The reset is not expected to move the runner. Left at 128, he would be past the marker once
    // it stands at 64.
    t.player->setPosition(Vec3(0, 0, 0));

    // The starter routine has laid its first floor at once, from pools that
    // were whole again: it holds the lowest copies of every kind, the other
    // floors hold nothing yet.
    ASSERT_EQ(t.gen->queneFloor.size(), 4u);
    // The queue order survives the reset. Two finished recycles had put Floor[0] and Floor[1]
    // behind the others, and Floor[2] was still at the front, as a floor leaves the queue only
    // after it is empty.
    const std::vector<std::string> order = {"Floor[2]", "Floor[3]", "Floor[0]", "Floor[1]"};
    const Gen::QueueFloor& first = t.gen->queneFloor[0];
    EXPECT_EQ(first.floorObj->name(), order[0]);
    EXPECT_EQ(first.floorObj->position(), Vec3(0, 0, 32));
    EXPECT_EQ(buildingNames(first.getBuilding),
              (std::vector<std::string>{"Building[0][0]", "Building[0][1]", "Building[0][2]",
                                        "Building[1][0]", "Building[1][1]"}));
    // Items are counted, not named, because their free lists are first-in first-out and the copy
    // at the front depends on the order of earlier returns.
    EXPECT_EQ(itemNames(first.getItem).size(), 3u);
    for (size_t i = 1; i < 4; ++i) {
        const Gen::QueueFloor& f = t.gen->queneFloor[i];
        EXPECT_TRUE(f.getItem.empty() && f.getBuilding.empty()) << f.floorObj->name();
        EXPECT_EQ(
            occupied(f.floorClass->floor_Slot_Left) + occupied(f.floorClass->floor_Slot_Right), 0);
        EXPECT_EQ(occupied(f.floorItemSlotClass->floor_Slot_Left) +
                      occupied(f.floorItemSlotClass->floor_Slot_Middle) +
                      occupied(f.floorItemSlotClass->floor_Slot_Right),
                  0);
    }
    // Kind 1 fills Left 0 and Right 10 of the first floor, so 2 of its copies are out; kind 2
    // fills Middle 4, so 1 is out. Free copies plus these must give the full pool.
    for (size_t k = 0; k < t.gen->item_Type_Script.size(); ++k)
        EXPECT_EQ(t.gen->item_Type_Script[k].itemList.size() + (k == 0 ? 2 : 1),
                  static_cast<size_t>(t.gen->amountItemSpawn[k]));
    EXPECT_EQ(poolFault(*t.gen), "");
    EXPECT_EQ(t.marker().position(), Vec3(0, 0, 32));
    EXPECT_EQ(t.gen->colSpawnCheck->nextPos, 32);
    EXPECT_EQ(t.gen->nextPosFloor, 32);

    // The other starter floors, one a frame, in queue order; the marker the frame after.
    for (size_t i = 1; i < 4; ++i) {
        t.step();
        EXPECT_EQ(t.gen->queneFloor[i].floorObj->name(), order[i]);
        EXPECT_EQ(t.gen->queneFloor[i].floorObj->position(),
                  Vec3(0, 0, 32.0f * static_cast<float>(i + 1)));
        EXPECT_EQ(t.gen->queneFloor[i].getBuilding.size(), 5u);
        EXPECT_EQ(t.gen->queneFloor[i].getItem.size(), 3u);
        // A reset does not go back to loading: the flag stays true while the floors are laid.
        EXPECT_TRUE(t.gen->loadingComplete);
    }
    EXPECT_EQ(t.marker().position(), Vec3(0, 0, 32));
    t.step();
    EXPECT_EQ(t.marker().position(), Vec3(0, 0, 64));
    // The last starter floor stands at 4 * 32 = 128, so the next one belongs at 160.
    EXPECT_EQ(t.gen->posFloorLast, Vec3(0, 0, 160));
    EXPECT_EQ(queueOrderFault(*t.gen), "");
    EXPECT_EQ(poolFault(*t.gen), "");

    // The cycle resumes one second later.
    t.player->setPosition(Vec3(0, 0, 64));
    // The runner already stands at the marker during the wait. 59 frames must pass without a
    // recycle, and the 60th starts it.
    t.step(59);
    EXPECT_EQ(t.marker().position().z, 64);
    t.step();
    EXPECT_EQ(t.marker().position().z, 96);
}

TEST(RunReset, ForgetsACrossingOfTheOldMarker) {
    TrackWorld t;
    furnishEveryFloorAlike(t);
    ASSERT_GT(t.load(), 0);
    t.player->setPosition(Vec3(0, 0, 64));
    t.step();  // a recycle starts; the marker moves to 96
    t.player->setPosition(Vec3(0, 0, 100));
    t.step();  // crossed again while the recycle still runs: latched
    ASSERT_TRUE(t.gen->colSpawnCheck->isCollision);
    t.gen->Reseted();
    t.player->setPosition(Vec3(0, 0, 0));
    // Three floors, one marker frame and the wait of 60 frames make 64, so 80 frames reach well
    // into the running cycle. A latch that survived the reset would have moved the marker to 96 by
    // then.
    t.step(80);
    EXPECT_EQ(t.marker().position().z, 64) << "no recycle without a new crossing";
    EXPECT_EQ(t.gen->queneFloor.front().floorObj->position().z, 32);
}

namespace {
// The two frames in which a recycled floor is in no queue, k = 47 and k = 48 of the recycle test.
// A reset that went through queneFloor alone would miss this floor and the copies on it.
struct HeldCase {
    const char* what;
    int framesIntoAddBuilding;
    size_t itemsOnHeldFloor;
};
void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << c.what;
}
const HeldCase kHeldCases[] = {
    {"buildings placed, items not yet", 0, 0},
    {"buildings and items placed", 1, 3},
};
}  // namespace

class ResetWhileAFloorIsOutOfTheQueue : public ::testing::TestWithParam<HeldCase> {};

TEST_P(ResetWhileAFloorIsOutOfTheQueue, EmptiesItAndQueuesItAgain) {
    const HeldCase& c = GetParam();
    TrackWorld t;
    furnishEveryFloorAlike(t);
    ASSERT_GT(t.load(), 0);
    t.player->setPosition(Vec3(0, 0, 64));
    // The floor leaves the queue on the 48th step after the crossing, so 200 frames leave ample
    // room.
    ASSERT_GT(t.stepUntil([&] { return !t.gen->floorOutOfQueue().empty(); }, 200), 0);
    t.step(c.framesIntoAddBuilding);
    ASSERT_EQ(t.gen->floorOutOfQueue().size(), 1u);
    ASSERT_EQ(t.gen->floorOutOfQueue()[0].getBuilding.size(), 5u);
    ASSERT_EQ(t.gen->floorOutOfQueue()[0].getItem.size(), c.itemsOnHeldFloor);
    ASSERT_EQ(t.gen->queneFloor.size(), 3u);

    t.gen->Reseted();
    t.player->setPosition(Vec3(0, 0, 0));
    EXPECT_TRUE(t.gen->floorOutOfQueue().empty());
    ASSERT_EQ(t.gen->queneFloor.size(), 4u);
    // The held floor joins at the back, behind the three that were still queued, so the starter
    // floors are laid as 1, 2, 3, 0.
    EXPECT_EQ(t.gen->queneFloor.back().floorObj->name(), "Floor[0]");
    EXPECT_TRUE(t.gen->queneFloor.back().getItem.empty() &&
                t.gen->queneFloor.back().getBuilding.empty());
    EXPECT_EQ(poolFault(*t.gen), "");

    // Three steps lay the remaining floors and the fourth moves the marker. Four full floors need
    // 12 copies of building kind 1, so copies lost with the held floor could show up here as a
    // short count.
    t.step(4);
    EXPECT_EQ(floorsByQueue(*t.gen), (std::vector<std::string>{"Floor[1]@32", "Floor[2]@64",
                                                               "Floor[3]@96", "Floor[0]@128"}));
    for (const auto& f : t.gen->queneFloor) {
        EXPECT_EQ(f.getBuilding.size(), 5u) << f.floorObj->name();
        EXPECT_EQ(f.getItem.size(), 3u) << f.floorObj->name();
    }
    EXPECT_EQ(poolFault(*t.gen), "");
    EXPECT_EQ(queueOrderFault(*t.gen), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetWhileAFloorIsOutOfTheQueue, ::testing::ValuesIn(kHeldCases));
