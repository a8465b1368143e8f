// Item placement: column order, cell positions and heights, first-in
// first-out free lists, kinds running dry, and the counter lists.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/game/track/TrackFixture.h"

using namespace tracktest;

namespace {

// Name and floor-local position of one item. The defaulted comparison is exact, also for the
// floats.
struct Placed {
    std::string item;
    Vec3 local;
    bool operator==(const Placed&) const = default;
};
void PrintTo(const Placed& p, std::ostream* os) {
    *os << p.item << " at (" << p.local.x << ", " << p.local.y << ", " << p.local.z << ")";
}

// Keeps the order of getItem, so comparing two lists checks the order of placement as well as the
// positions.
std::vector<Placed> placedOn(const Gen::QueueFloor& f) {
    std::vector<Placed> out;
    for (const auto& ref : f.getItem)
        out.push_back({ref->object().name(), ref->object().localPosition()});
    return out;
}

// What one item pattern puts on the first two floors. The second floor shows whether the free
// lists carried on from where the first one stopped, or had run dry.
struct ItemCase {
    const char* what;
    std::vector<Gen::SetItem> patterns;
    std::vector<int> pool;  // empty: the pool the rule gives
    std::vector<Placed> firstFloor;
    std::vector<Placed> secondFloor;
};
void PrintTo(const ItemCase& c, std::ostream* os) {
    *os << c.what;
}

// Columns lie at x = -1.8, -0.9, 0, 0.9 and 1.8, and cell index j at z = 15 - j. The order in
// which a case lists its cells does not matter: Left 3 comes last, yet it gets Item[0][0] at z =
// 12, before Left 5 at z = 10. Unlike buildings, items are placed column by column, so the kinds
// mix. Pools are sized by Left, Middle and Right alone; a kind used just in SubLeft therefore has
// one copy, and the second floor goes without it. A fraction such as 1.5 names no kind.
const ItemCase kItemCases[] = {
    {"columns Left to Right, each from its far end, at the cell's height",
     {itemPattern({{Col::Right, 0, 1},
                   {Col::Left, 5, 1},
                   {Col::Middle, 10, 2, 1.5f},
                   {Col::SubLeft, 1, 1},
                   {Col::SubRight, 2, 2, 0.5f},
                   {Col::Left, 3, 1}})},
     {},
     {{"Item[0][0]", {-1.8f, 0, 12}},
      {"Item[0][1]", {-1.8f, 0, 10}},
      {"Item[0][2]", {-0.9f, 0, 14}},
      {"Item[1][0]", {0, 1.5f, 5}},
      {"Item[1][1]", {0.9f, 0.5f, 13}},
      {"Item[0][3]", {1.8f, 0, 15}}},
     {{"Item[0][4]", {-1.8f, 0, 12}},
      {"Item[0][5]", {-1.8f, 0, 10}},
      {"Item[0][6]", {-0.9f, 0, 14}},
      {"Item[1][2]", {0, 1.5f, 5}},
      {"Item[1][3]", {0.9f, 0.5f, 13}},
      {"Item[0][7]", {1.8f, 0, 15}}}},
    {"a kind with one free copy fills only its first cell",
     {itemPattern({{Col::Left, 0, 1}, {Col::Left, 1, 1}})},
     {1, 1},
     {{"Item[0][0]", {-1.8f, 0, 15}}},
     {}},
    {"a kind asked for only off the lanes has one copy in all",
     {itemPattern({{Col::SubLeft, 0, 2}, {Col::Middle, 1, 1}})},
     {},
     {{"Item[1][0]", {-0.9f, 0, 15}}, {"Item[0][0]", {0, 0, 14}}},
     {{"Item[0][1]", {0, 0, 14}}}},
    {"cells that name no kind stay empty",
     {itemPattern(
         {{Col::Left, 0, 1.5f}, {Col::Middle, 0, 3}, {Col::Right, 0, -1}, {Col::Right, 1, 2}})},
     {},
     {{"Item[1][0]", {1.8f, 0, 14}}},
     {{"Item[1][1]", {1.8f, 0, 14}}}},
    {"a pattern without items leaves the floors bare", {Gen::SetItem{}}, {}, {}, {}},
};

}  // namespace

class ItemPlacement : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemPlacement, FillsCellsFromTheFreeLists) {
    const ItemCase& c = GetParam();
    TrackWorld t(1, 2);
    t.gen->patternItem = c.patterns;
    // An empty list keeps the pool sizes that loading works out from the pattern.
    if (!c.pool.empty()) t.shrinkPools({}, c.pool);
    ASSERT_GT(t.load(), 0);
    EXPECT_EQ(placedOn(t.gen->queneFloor[0]), c.firstFloor);
    EXPECT_EQ(placedOn(t.gen->queneFloor[1]), c.secondFloor);
    // Occupancy follows the placed items.
    const Gen::FloorItemSlot& cells = *t.gen->queneFloor[0].floorItemSlotClass;
    // A cell is marked only if an item really went there. With one free copy for two cells the
    // count must be 1, although the pattern asks for 2.
    size_t occupied = 0;
    for (const auto* col :
         {&cells.floor_Slot_Left, &cells.floor_Slot_SubLeft, &cells.floor_Slot_Middle,
          &cells.floor_Slot_SubRight, &cells.floor_Slot_Right})
        occupied += static_cast<size_t>(std::count(col->begin(), col->end(), true));
    EXPECT_EQ(occupied, c.firstFloor.size());
    for (const auto& ref : t.gen->queneFloor[0].getItem) EXPECT_TRUE(ref->itemActive);
    EXPECT_EQ(poolFault(*t.gen), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemPlacement, ::testing::ValuesIn(kItemCases));

// Plain TEST cases can share this name with the parameterised class, since those run under the
// suite name Cases/ItemPlacement.
TEST(ItemPlacement, AMiddleCellSitsOnItsFloorAtItsHeight) {
    TrackWorld t(1, 2);
    t.gen->patternItem = {itemPattern({{Col::Middle, 10, 2, 1.5f}})};
    ASSERT_GT(t.load(), 0);
    // The fourth floor stands at 4 * 32 = 128 and cell 10 at local z = 15 - 10 = 5, which gives
    // the world z of 133 below.
    const engine::Object& item = t.gen->queneFloor[3].getItem.at(0)->object();
    EXPECT_EQ(item.parent(), t.gen->queneFloor[3].floorObj.get());
    EXPECT_EQ(item.localPosition(), Vec3(0, 1.5f, 5));
    EXPECT_EQ(item.position(), Vec3(0, 1.5f, 133));
    EXPECT_EQ(item.rotation(), engine::Quat(1, 0, 0, 0)) << "placement leaves the rotation alone";
}

TEST(ItemPlacement, GivenBackItemsQueueBehindTheFreeOnes) {
    TrackWorld t(1, 1);
    t.gen->patternItem = {itemPattern({{Col::Left, 0, 1}})};  // 5 copies, one a floor
    ASSERT_GT(t.load(), 0);
    // A reference to the live list, so each check below sees its state at that moment. The four
    // floors took copies 0 to 3, which leaves copy 4.
    const auto& free = t.gen->item_Type_Script[0].itemList;
    EXPECT_EQ(itemNames(free), std::vector<std::string>{"Item[0][4]"});

    ASSERT_GT(t.crossTo(64), 0);  // Floor[0] gives Item[0][0] back and takes the front copy
    EXPECT_EQ(itemNames(free), std::vector<std::string>{"Item[0][0]"});
    EXPECT_EQ(itemNames(t.gen->queneFloor.back().getItem), std::vector<std::string>{"Item[0][4]"});

    // Floor[1] now returns copy 1 behind copy 0 and takes copy 0. If returned copies went to the
    // front, the floor would get its own copy back each time.
    ASSERT_GT(t.crossTo(96), 0);
    EXPECT_EQ(itemNames(free), std::vector<std::string>{"Item[0][1]"});
    EXPECT_EQ(itemNames(t.gen->queneFloor.back().getItem), std::vector<std::string>{"Item[0][0]"});
    EXPECT_EQ(poolFault(*t.gen), "");
}

TEST(ItemPlacement, CountersGrowWithFurnishingAndReadZeroAfterAnyGiveBack) {
    TrackWorld t(1, 2);
    // The counters have one entry per kind, at kind - 1. They count the cells asked for, not the
    // items placed: kind 2 has 4 * 1 + 1 = 5 copies, as SubRight does not add to the pool, yet
    // four floors ask for 8 and both of its counters reach 4.
    t.gen->patternItem = {itemPattern(
        {{Col::Left, 0, 1}, {Col::Left, 1, 2}, {Col::SubRight, 4, 2}, {Col::Right, 2, 1}})};
    ASSERT_GT(t.load(), 0);
    // Four starter floors counted, nothing given back yet.
    EXPECT_EQ(t.gen->amount_Item_Pattern_Left, (std::vector<int>{4, 4}));
    EXPECT_EQ(t.gen->amount_Item_Pattern_SubRight, (std::vector<int>{0, 4}));
    EXPECT_EQ(t.gen->amount_Item_Pattern_Right, (std::vector<int>{4, 0}));

    const std::vector<int> zero(2, 0);
    auto allZero = [&] {
        return t.gen->amount_Item_Pattern_Left == zero &&
               t.gen->amount_Item_Pattern_SubLeft == zero &&
               t.gen->amount_Item_Pattern_Middle == zero &&
               t.gen->amount_Item_Pattern_SubRight == zero &&
               t.gen->amount_Item_Pattern_Right == zero;
    };
    // The recycle's first give-back comes 8 + 31 frames after it starts.
    t.player->setPosition(Vec3(0, 0, 64));
    // These 39 steps are k = 0 to 38, the clearing of slots and cells. The next step returns the
    // first item, and that single return sets all five lists to zero, not just the entry of its
    // kind.
    t.step(39);
    EXPECT_FALSE(allZero());
    t.step();
    EXPECT_TRUE(allZero());
    t.stepUntil(
        [&] {
            // An empty floorOutOfQueue() is also true before the floor leaves the queue, so the
            // item count is needed too. Until then the back is Floor[3], which holds only its 2
            // items of kind 1 because kind 2 had run dry.
            return t.gen->floorOutOfQueue().empty() && t.gen->queneFloor.back().getItem.size() == 4;
        },
        200);
    // Only the recycled floor has been counted since the lists were zeroed.
    EXPECT_EQ(t.gen->amount_Item_Pattern_Left, (std::vector<int>{1, 1}));

    // The reset gives every item back, then counts the first starter floor afresh.
    t.gen->Reseted();
    EXPECT_EQ(t.gen->amount_Item_Pattern_Left, (std::vector<int>{1, 1}));
    EXPECT_EQ(t.gen->amount_Item_Pattern_SubRight, (std::vector<int>{0, 1}));
}

TEST(ItemPlacement, GiveBackGoesToTheItemsOwnKindOnce) {
    TrackWorld t(1, 3);
    t.gen->patternItem = {itemPattern({{Col::Left, 0, 3}})};
    ASSERT_GT(t.load(), 0);
    game::Item& item = *t.gen->queneFloor[0].getItem.at(0);
    // itemID counts from 1 like the pattern cells, so kind 3 belongs to item_Type_Script[2].
    ASSERT_EQ(item.itemID, 3);
    const size_t before = t.gen->item_Type_Script[2].itemList.size();
    t.gen->ReturnItemWithType(item);
    EXPECT_EQ(t.gen->item_Type_Script[2].itemList.size(), before + 1);
    EXPECT_EQ(t.gen->item_Type_Script[2].itemList.back().get(), &item);
    // No pattern asks for kinds 1 and 2, so each has its single copy, still free.
    EXPECT_EQ(t.gen->item_Type_Script[0].itemList.size(), 1u);
    EXPECT_EQ(t.gen->item_Type_Script[1].itemList.size(), 1u);
    // The second argument is a kind number. It differs from the item's own kind 3, so the item
    // must not end up in the list of kind 1.
    t.gen->ReturnItem(item, 1);  // not its kind: nothing happens
    EXPECT_EQ(t.gen->item_Type_Script[0].itemList.size(), 1u);
}
