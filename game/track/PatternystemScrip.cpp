/*
 * Builds a strip of floors from authored patterns and keeps it going by moving the front floor to
 * the far end. Control passes along a chain of routines, each starting the next: CalAmountItem and
 * CalAmountBuilding size the pools, InitBuilding fills them over many frames, SetPosStarter lays
 * the first strip, then WaitCheckFloor, SetPosFloor and AddBuilding repeat. They share queneFloor,
 * whose front is the next floor to recycle, and floorOutOfQueue_, which holds the floor being
 * furnished. Free items wait in per-kind lists, while free buildings are told by a flag. Reseted
 * empties the floors, stops the routines and re-enters the chain at SetPosStarter.
 */
#include "game/track/PatternystemScrip.h"
#include "game/track/PatternFormat.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/SceneLoader.h"
#include "game/track/BuildingScrip.h"
#include "game/track/ColliderSpawnScrip.h"
#include "game/track/Item.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

// The five item columns differ only in the data they use.
struct PatternystemScrip::ItemColumn {
    // What a pattern asks of this column: x is the kind number and y the height added to the
    // cell's position.
    std::vector<Vec2> SetItem::*cells;
    // Where each cell sits relative to its floor; index s here belongs to index s in cells and in
    // occupancy.
    std::vector<Vec3> PatternystemScrip::*positions;
    // Which cells of one floor are taken. It is a member of FloorItemSlot, so it has to be applied
    // to the floor at hand and not to the generator.
    std::vector<bool> FloorItemSlot::*occupancy;
    // One running count per kind, which bounds how many entries of a free list addItemWithType
    // looks at.
    std::vector<int> PatternystemScrip::*counter;
    // The three strings serve the failure messages; the two field names must match those given in
    // the reflect functions, as they form the path to the bad value.
    const char* name;
    const char* cellsField;
    const char* positionsField;
};

// In placement order.
const PatternystemScrip::ItemColumn PatternystemScrip::kColumns[5] = {
    {&SetItem::itemType_Left, &PatternystemScrip::defaultPosItem_Left,
     &FloorItemSlot::floor_Slot_Left, &PatternystemScrip::amount_Item_Pattern_Left, "Left",
     "itemType_Left", "defaultPosItem_Left"},
    {&SetItem::itemType_SubLeft, &PatternystemScrip::defaultPosItem_SubLeft,
     &FloorItemSlot::floor_Slot_SubLeft, &PatternystemScrip::amount_Item_Pattern_SubLeft, "SubLeft",
     "itemType_SubLeft", "defaultPosItem_SubLeft"},
    {&SetItem::itemType_Middle, &PatternystemScrip::defaultPosItem_Middle,
     &FloorItemSlot::floor_Slot_Middle, &PatternystemScrip::amount_Item_Pattern_Middle, "Middle",
     "itemType_Middle", "defaultPosItem_Middle"},
    {&SetItem::itemType_SubRight, &PatternystemScrip::defaultPosItem_SubRight,
     &FloorItemSlot::floor_Slot_SubRight, &PatternystemScrip::amount_Item_Pattern_SubRight,
     "SubRight", "itemType_SubRight", "defaultPosItem_SubRight"},
    {&SetItem::itemType_Right, &PatternystemScrip::defaultPosItem_Right,
     &FloorItemSlot::floor_Slot_Right, &PatternystemScrip::amount_Item_Pattern_Right, "Right",
     "itemType_Right", "defaultPosItem_Right"},
};

namespace {

// Cells run from z = 15 down to z = -15 in steps of one, which makes 31.
constexpr int kItemCellsPerColumn = 31;
constexpr int kBuildingSlotsPerSide = 8;
const engine::Quat kNoRotation(1, 0, 0, 0);

// Kind numbers start at 1 while lists start at 0, so a cell of 3 is index 2 and a cell of 0
// matches no kind. The comparison is exact: 2.5 matches nothing.
bool isKind(float cellX, size_t k) {
    return cellX == static_cast<float>(k + 1);
}

// The prefix brings its own opening bracket: "Building[" with 2 and 5 gives "Building[2][5]".
std::string indexed(const char* prefix, size_t m, size_t i) {
    return prefix + std::to_string(m) + "][" + std::to_string(i) + "]";
}

// Turns an unset reference into an exception that names the field, before anything dereferences
// it.
const engine::Template& templateOf(const engine::TemplateRef& t, const std::string& field) {
    if (!t) throw std::runtime_error("PatternystemScrip: " + field + " names no template");
    return *t;
}

// Every template must carry the component its pool holds.
template <class C>
void checkCarries(engine::World& world, const engine::TemplateRef& t, const std::string& path,
                  const char* component, bool orChild) {
    // Tested first because the trial build below dereferences the reference.
    if (!t)
        throw engine::CheckFailure{path,
                                   std::string("no template (it must carry a ") + component + ")"};
    // A template's components are looked up on a trial object built from it. The unique_ptr
    // destroys that object when the function ends, also when the check throws.
    std::unique_ptr<engine::Object> trial = engine::buildTemplate(world, *t);
    const bool found = orChild ? trial->getComponentInChildren<C>() != nullptr
                               : trial->getComponent<C>() != nullptr;
    if (!found)
        throw engine::CheckFailure{path, "template \"" + t->name + "\" carries no " + component +
                                             (orChild ? " on itself or a child" : "")};
}

}  // namespace

// Shapes every floor relies on: cells index slots and positions directly.
void PatternystemScrip::checkShapes(const PatternystemScrip& g) {
    using engine::CheckFailure;
    // SetPosFloor takes the front of the queue without asking whether there is one, so a strip of
    // zero floors cannot run.
    if (g.amountFloorSpawn < 1)
        throw CheckFailure{"amountFloorSpawn", "at least one floor is needed, found " +
                                                   std::to_string(g.amountFloorSpawn)};
    // The clearing loops walk both building rows with one index bounded by the left row's size. A
    // shorter right row would be overrun and a longer one would keep slots marked as taken.
    const size_t slots = g.defaultPosBuilding_Left.size();
    if (g.defaultPosBuilding_Right.size() != slots)
        throw CheckFailure{"defaultPosBuilding_Right",
                           std::to_string(g.defaultPosBuilding_Right.size()) +
                               " positions but defaultPosBuilding_Left has " +
                               std::to_string(slots) + ": both building rows need one per slot"};
    // The same holds for the item columns: one index, bounded by the Left column, clears all five
    // occupancy lists.
    const size_t cells = g.defaultPosItem_Left.size();
    for (const ItemColumn& column : kColumns) {
        const size_t n = (g.*column.positions).size();
        if (n != cells)
            throw CheckFailure{column.positionsField,
                               std::to_string(n) + " positions but defaultPosItem_Left has " +
                                   std::to_string(cells) +
                                   ": all five item columns need the same cells"};
    }

    // drawPatterns picks an index within the list and the result is used directly, so both pattern
    // lists need at least one entry.
    if (g.patternBuilding.empty())
        throw CheckFailure{"patternBuilding",
                           "no building pattern (an all-zero one lays floors without buildings)"};
    if (g.patternItem.empty())
        throw CheckFailure{"patternItem",
                           "no item pattern (an all-zero one lays floors without items)"};
    // A pattern may have fewer cells than there are positions, and the remaining slots then stay
    // empty. More cells would index past the positions, so 9 cells against 8 positions are
    // refused.
    for (size_t p = 0; p < g.patternBuilding.size(); ++p) {
        const auto& pattern = g.patternBuilding[p];
        for (const auto& side : {std::pair{"Left", &pattern.stateBuilding_Left},
                                 std::pair{"Right", &pattern.stateBuilding_Right}})
            if (side.second->size() > slots)
                throw CheckFailure{
                    "patternBuilding/" + std::to_string(p) + "/stateBuilding_" + side.first,
                    "building pattern " + std::to_string(p) + ", side " + side.first + ": " +
                        std::to_string(side.second->size()) + " cells but only " +
                        std::to_string(slots) + " positions"};
    }
    // Each column is measured against its own position list. The path in the failure leads to the
    // exact list, for example patternItem/2/itemType_Middle.
    for (size_t p = 0; p < g.patternItem.size(); ++p)
        for (const auto& column : kColumns) {
            const auto& c = g.patternItem[p].*column.cells;
            const size_t positions = (g.*column.positions).size();
            if (c.size() > positions)
                throw CheckFailure{"patternItem/" + std::to_string(p) + "/" + column.cellsField,
                                   "item pattern " + std::to_string(p) + ", column " + column.name +
                                       ": " + std::to_string(c.size()) + " cells but only " +
                                       std::to_string(positions) + " positions"};
        }
}

// ---------------------------------------------------------------- records

void PatternystemScrip::SetBuilding::reflect(engine::RecordBuilder<SetBuilding>& b) {
    // Here and in the records below, the strings are the names under which data files and failure
    // paths address the members, so renaming one breaks the data that uses it.
    b.field("stateBuilding_Left", &SetBuilding::stateBuilding_Left)
        .field("stateBuilding_Right", &SetBuilding::stateBuilding_Right);
}
void PatternystemScrip::SetItem::reflect(engine::RecordBuilder<SetItem>& b) {
    // These five names are repeated as cellsField in kColumns; change both together.
    b.field("itemType_Left", &SetItem::itemType_Left)
        .field("itemType_SubLeft", &SetItem::itemType_SubLeft)
        .field("itemType_Middle", &SetItem::itemType_Middle)
        .field("itemType_SubRight", &SetItem::itemType_SubRight)
        .field("itemType_Right", &SetItem::itemType_Right);
}
void PatternystemScrip::Floor::reflect(engine::RecordBuilder<Floor>& b) {
    b.field("floor_Slot_Left", &Floor::floor_Slot_Left)
        .field("floor_Slot_Right", &Floor::floor_Slot_Right);
}
void PatternystemScrip::FloorItemSlot::reflect(engine::RecordBuilder<FloorItemSlot>& b) {
    b.field("floor_Slot_Left", &FloorItemSlot::floor_Slot_Left)
        .field("floor_Slot_SubLeft", &FloorItemSlot::floor_Slot_SubLeft)
        .field("floor_Slot_Middle", &FloorItemSlot::floor_Slot_Middle)
        .field("floor_Slot_SubRight", &FloorItemSlot::floor_Slot_SubRight)
        .field("floor_Slot_Right", &FloorItemSlot::floor_Slot_Right);
}
void PatternystemScrip::QueueFloor::reflect(engine::RecordBuilder<QueueFloor>& b) {
    // floorClass and floorItemSlotClass are the same shared objects that floor_Slot and
    // floor_item_Slot list, so a change made through one is seen through the other.
    b.field("floorClass", &QueueFloor::floorClass)
        .field("floorItemSlotClass", &QueueFloor::floorItemSlotClass)
        .field("floorObj", &QueueFloor::floorObj)
        .field("getBuilding", &QueueFloor::getBuilding)
        .field("getItem", &QueueFloor::getItem);
}
void PatternystemScrip::Item_Type::reflect(engine::RecordBuilder<Item_Type>& b) {
    b.field("itemList", &Item_Type::itemList);
}
void PatternystemScrip::SetFloatItemType::reflect(engine::RecordBuilder<SetFloatItemType>& b) {
    b.field("item", &SetFloatItemType::item);
}
void PatternystemScrip::SetBuildingAmount::reflect(engine::RecordBuilder<SetBuildingAmount>& b) {
    b.field("stateBuilding_Left", &SetBuildingAmount::stateBuilding_Left)
        .field("stateBuilding_Right", &SetBuildingAmount::stateBuilding_Right);
}
void PatternystemScrip::LevelItem::reflect(engine::RecordBuilder<LevelItem>& b) {
    b.field("level", &LevelItem::level).field("patternItem", &LevelItem::patternItem);
}

// ---------------------------------------------------------------- set-up

PatternystemScrip::PatternystemScrip() {
    // Defaults go in at construction, so a generator that is given no lists of its own still has
    // matching positions and one pattern of each sort to draw.
    SettingVariableFirst();
}

void PatternystemScrip::SettingVariableFirst() {
    // A list that already has entries is left as it is, so calling this again neither doubles the
    // defaults nor overwrites authored positions.
    auto fill = [](std::vector<Vec3>& list, int count, auto entry) {
        if (!list.empty()) return;
        for (int j = 0; j < count; ++j) list.push_back(entry(j));
    };
    // The two rows are staggered by one step of 4: the left runs from z = 12 (j = 0) to -16 (j =
    // 7), the right from 16 to -12.
    fill(defaultPosBuilding_Left, kBuildingSlotsPerSide,
         [](int j) { return Vec3(-3, 0, 12 - 4 * j); });
    fill(defaultPosBuilding_Right, kBuildingSlotsPerSide,
         [](int j) { return Vec3(3, 0, 16 - 4 * j); });
    // Cell 0 is the far end: s = 0 gives z = 15, s = 15 gives 0 and s = 30 gives -15. The five
    // columns differ in x alone, 0.9 apart.
    fill(defaultPosItem_Left, kItemCellsPerColumn, [](int s) { return Vec3(-1.8f, 0, 15 - s); });
    fill(defaultPosItem_SubLeft, kItemCellsPerColumn, [](int s) { return Vec3(-0.9f, 0, 15 - s); });
    fill(defaultPosItem_Middle, kItemCellsPerColumn, [](int s) { return Vec3(0, 0, 15 - s); });
    fill(defaultPosItem_SubRight, kItemCellsPerColumn, [](int s) { return Vec3(0.9f, 0, 15 - s); });
    fill(defaultPosItem_Right, kItemCellsPerColumn, [](int s) { return Vec3(1.8f, 0, 15 - s); });
    if (patternBuilding.empty()) patternBuilding.emplace_back();
    if (patternItem.empty()) patternItem.emplace_back();
}

void PatternystemScrip::start() {
    instance = this;
    // Data set in code has not been through the load-time check; cells past
    // the position lists would index nothing.
    try {
        // Checked before the first routine starts, so a bad shape stops the track before any pool
        // is built.
        checkShapes(*this);
    } catch (const engine::CheckFailure& failure) {
        // The failure knows just the field; the object's name is added so that the message tells
        // which generator is at fault.
        throw std::invalid_argument("PatternystemScrip on \"" + object().name() +
                                    "\": " + failure.path + ": " + failure.fault);
    }
    // Loading runs as routines from here on, so start returns long before the track is ready;
    // loadingComplete tells when it is.
    startRoutine("CalAmountItem", CalAmountItem());
}

// ---------------------------------------------------------------- pool sizes

void PatternystemScrip::ConvertPatternToItemTpyeSet() {
    // One zeroed tally per pattern, with one count per item kind. Entries are appended, so index p
    // matches patternItem only if _itemType was empty before the call.
    for (size_t p = 0; p < patternItem.size(); ++p)
        _itemType.push_back({std::vector<int>(item_Pref.size(), 0)});
    // Only the three lanes enter the pool sizes; SubLeft and SubRight cells
    // take what is left over.
    for (size_t p = 0; p < patternItem.size(); ++p) {
        // Example: a pattern with two cells of kind 2 in Left and one in Middle ends with item[1]
        // = 3. Cells of 0, or with a number beyond the templates, add nothing.
        const SetItem& pattern = patternItem[p];
        for (const auto* column :
             {&pattern.itemType_Left, &pattern.itemType_Middle, &pattern.itemType_Right})
            for (const Vec2& cell : *column)
                for (size_t k = 0; k < item_Pref.size(); ++k)
                    if (isKind(cell.x, k)) ++_itemType[p].item[k];
    }
}

void PatternystemScrip::ConvertPatternToBuildingTpyeSet() {
    // Appended like the item tallies, so _buildingType has to be empty beforehand for index p to
    // match patternBuilding.
    for (size_t p = 0; p < patternBuilding.size(); ++p)
        _buildingType.push_back({std::vector<int>(building_Pref.size(), 0)});
    for (size_t p = 0; p < patternBuilding.size(); ++p) {
        // Both sides add to one tally, because left and right slots draw from the same pool of
        // copies.
        const SetBuilding& pattern = patternBuilding[p];
        for (const auto* side : {&pattern.stateBuilding_Left, &pattern.stateBuilding_Right})
            for (int cell : *side)
                for (size_t k = 0; k < building_Pref.size(); ++k)
                    if (cell == static_cast<int>(k) + 1) ++_buildingType[p].item[k];
    }
}

namespace {
// Per kind: the most cells one pattern asks for, times the floors, plus one.
void sizePools(const std::vector<PatternystemScrip::SetFloatItemType>& perPattern,
               PatternystemScrip::SetFloatItemType& max, std::vector<int>& amount, size_t kinds,
               int floors, float& loadingPercent, float before, float after) {
    // Example: two patterns ask for 3 and 5 of a kind and there are 4 floors, so the pool gets 5 *
    // 4 + 1 = 21 copies. That covers every floor drawing the hungriest pattern at once. A kind no
    // counted cell asks for still gets one copy.
    max = {};
    max.item.assign(kinds, 0);
    loadingPercent = before;
    // The second bound guards against a tally that is shorter than the number of kinds.
    for (const auto& counts : perPattern)
        for (size_t k = 0; k < kinds && k < counts.item.size(); ++k)
            if (counts.item[k] > max.item[k]) max.item[k] = counts.item[k];
    loadingPercent = after;
    // Whatever the amount list held before is replaced, so authored pool sizes have no effect.
    amount.assign(kinds, 0);
    for (size_t k = 0; k < kinds; ++k) amount[k] = max.item[k] * floors + 1;
}
}  // namespace

engine::Routine PatternystemScrip::CalAmountItem() {
    // The tallies must exist before sizePools reads them, and the amounts must be set before
    // InitBuilding indexes them by kind.
    ConvertPatternToItemTpyeSet();
    sizePools(_itemType, itemTypeMax, amountItemSpawn, item_Pref.size(), amountFloorSpawn,
              loadingPercent, 1, 3);
    co_await engine::nextFrame();
    loadingPercent = 5;
    startRoutine("CalAmountBuilding", CalAmountBuilding());
}

engine::Routine PatternystemScrip::CalAmountBuilding() {
    // Same order as for items: tally, size, give up a frame, then start the next stage.
    ConvertPatternToBuildingTpyeSet();
    sizePools(_buildingType, buildTypeMax, amountBuildingSpawn, building_Pref.size(),
              amountFloorSpawn, loadingPercent, 7, 9);
    co_await engine::nextFrame();
    loadingPercent = 10;
    startRoutine("InitBuilding", InitBuilding());
}

// ---------------------------------------------------------------- pools

engine::Routine PatternystemScrip::InitBuilding() {
    engine::World& w = world();

    // Buildings: one copy a frame, one frame more after each template.
    for (size_t m = 0; m < building_Pref.size(); ++m) {
        // Throws for an unset template, which can reach this point when the generator was set up
        // in code.
        const engine::Template& t =
            templateOf(building_Pref[m], "building_Pref/" + std::to_string(m));
        for (int i = 0; i < amountBuildingSpawn[m]; ++i) {
            // Copies are made at posStart, the parking place to which released buildings and items
            // also return.
            engine::Object& copy = w.instantiate(t, posStart, kNoRotation);
            copy.setName(indexed("Building[", m, static_cast<size_t>(i)));
            building_Obj.push_back(&copy);
            // The component has to sit on the copy itself; a child's does not count here.
            BuildingScrip* building = copy.getComponent<BuildingScrip>();
            if (!building)
                throw std::runtime_error("PatternystemScrip: building template \"" + t.name +
                                         "\" carries no BuildingScrip");
            // Zero-based, unlike the cells: a copy with buildIndex 2 fits a cell of 3.
            building->buildIndex = static_cast<int>(m);
            building_Script.push_back(building);
            co_await engine::nextFrame();
        }
        co_await engine::nextFrame();
    }
    loadingPercent = 30;

    // Items, into per-kind free lists in creation order.
    for (size_t m = 0; m < item_Pref.size(); ++m) {
        // Item lists are indexed by kind, so one list is added per template, in template order,
        // even if it ends up empty.
        const engine::Template& t = templateOf(item_Pref[m], "item_Pref/" + std::to_string(m));
        item_Type_Script.emplace_back();
        // An item is either in its list or on a floor, so the list does not outgrow the count it
        // starts with and giving items back needs no new memory.
        item_Type_Script.back().itemList.reserve(static_cast<size_t>(amountItemSpawn[m]));
        // Each column gets one counter per kind. CheckTypeItemFormAdd loops over the counter's
        // size, so a kind without an entry would not be counted.
        for (auto* counter :
             {&amount_Item_Pattern_Left, &amount_Item_Pattern_SubLeft, &amount_Item_Pattern_Middle,
              &amount_Item_Pattern_SubRight, &amount_Item_Pattern_Right})
            counter->push_back(0);
        for (int i = 0; i < amountItemSpawn[m]; ++i) {
            engine::Object& copy = w.instantiate(t, posStart, kNoRotation);
            copy.setName(indexed("Item[", m, static_cast<size_t>(i)));
            item_Obj.push_back(&copy);
            Item* item = copy.getComponent<Item>();
            if (!item)
                throw std::runtime_error("PatternystemScrip: item template \"" + t.name +
                                         "\" carries no Item");
            // Being in this list is what makes an item free; setPosItem takes it out and
            // ReturnItem puts it back.
            item_Type_Script[m].itemList.push_back(item);
            // One-based to match the cells, in contrast to buildIndex above.
            item->itemID = static_cast<int>(m) + 1;
            // Off stage while parked; setPosItem switches it on when it gets a cell.
            item->setOnStage(false);
            co_await engine::nextFrame();
        }
        co_await engine::nextFrame();
    }
    loadingPercent = 70;

    // Floors. The lists a recycle fills get their full capacity now, so
    // recycling never grows them.
    size_t cellsPerFloor = 0;
    // A floor holds at most one item per cell, and no more than exist in total. With the default
    // positions that is 5 * 31 = 155 cells and 8 + 8 = 16 building slots.
    for (const ItemColumn& column : kColumns) cellsPerFloor += (this->*column.positions).size();
    const size_t itemsPerFloor = std::min(cellsPerFloor, item_Obj.size());
    const size_t buildingsPerFloor = std::min(
        defaultPosBuilding_Left.size() + defaultPosBuilding_Right.size(), building_Obj.size());
    // Room for all floors is set aside once. A recycle takes one out before it puts one back, so
    // the queue stays within it.
    queneFloor.reserve(static_cast<size_t>(amountFloorSpawn));
    // One place is enough, since a single recycle runs at a time.
    floorOutOfQueue_.reserve(1);
    const engine::Template& floorTemplate = templateOf(floor_Pref, "floor_Pref");
    for (int m = 0; m < amountFloorSpawn; ++m) {
        engine::Object& copy = w.instantiate(floorTemplate, posStart, kNoRotation);
        copy.setName("Floor[" + std::to_string(m) + "]");
        floor_Obj.push_back(&copy);

        // Shared between floor_Slot and the queue entry, so the flags stay with the floor however
        // the entry moves between the lists.
        auto slots = std::make_shared<Floor>();
        slots->floor_Slot_Left.assign(defaultPosBuilding_Left.size(), false);
        slots->floor_Slot_Right.assign(defaultPosBuilding_Right.size(), false);
        floor_Slot.push_back(slots);

        auto cells = std::make_shared<FloorItemSlot>();
        for (const ItemColumn& column : kColumns)
            ((*cells).*column.occupancy).assign((this->*column.positions).size(), false);
        floor_item_Slot.push_back(cells);

        // Built completely before it is queued. Moving the entry hands over the vectors' storage,
        // so the capacity reserved here is kept.
        QueueFloor floor;
        floor.floorClass = slots;
        floor.floorItemSlotClass = cells;
        floor.floorObj = &copy;
        floor.getBuilding.reserve(buildingsPerFloor);
        floor.getItem.reserve(itemsPerFloor);
        queneFloor.push_back(std::move(floor));
        co_await engine::nextFrame();
    }
    // All pools are full now, but loadingComplete waits until the first strip is laid.
    loadingPercent = 100;

    // The spawn marker.
    engine::Object& marker =
        w.instantiate(templateOf(spawnObj_Pref, "spawnObj_Pref"), posStart, kNoRotation);
    spawnObj_Obj = &marker;
    // The collider may sit on a child of the marker. Moves therefore go through headParent, the
    // marker's root, and take the collider along.
    ColliderSpawnScrip* check = marker.getComponentInChildren<ColliderSpawnScrip>();
    if (!check)
        throw std::runtime_error("PatternystemScrip: spawn marker template \"" +
                                 spawnObj_Pref->name + "\" carries no ColliderSpawnScrip");
    // Once this is set, Reseted stops returning early. It must come after all floors are queued,
    // since a reset relies on the whole queue.
    colSpawnCheck = check;
    colSpawnCheck->headParent = spawnObj_Obj;
    startRoutine("SetPosStarter", SetPosStarter());
}

engine::Routine PatternystemScrip::SetPosStarter() {
    // With nextPosFloor 32 and 4 floors, the floors land at z = 32, 64, 96 and 128, and pos ends
    // at 160, the place for the first recycled floor.
    Vec3 pos(0, 0, nextPosFloor);
    for (size_t i = 0; i < floor_Obj.size(); ++i) {
        // Furnished first: what it holds moves with it.
        QueueFloor& floor = queneFloor.at(i);
        AddBuildingToFloor(floor);
        floor.floorObj->setPosition(pos);
        pos.z += nextPosFloor;
        co_await engine::nextFrame();
    }
    // The next free place at the far end; AddBuilding puts a floor there and then advances it.
    posFloorLast = pos;
    // The marker starts level with the second floor, so the first recycle is triggered there and
    // not at the front floor.
    colSpawnCheck->headParent->setPosition(Vec3(0, 0, 2 * nextPosFloor));
    // Reaching the marker where it stood before (parked during loading, or
    // ahead before a reset) says nothing about this layout.
    colSpawnCheck->isCollision = false;
    co_await engine::seconds(1);
    // Set after the last floor stands and a second has passed, so whoever waits on it finds a
    // finished strip.
    loadingComplete = true;
    startRoutine("WaitCheckFloor", WaitCheckFloor());
    co_await engine::nextFrame();
}

// ---------------------------------------------------------------- the cycle

engine::Routine PatternystemScrip::WaitCheckFloor() {
    // Looks at the flag once a frame. The wait ends when a recycle starts and AddBuilding starts a
    // new one at its end, which keeps two recycles from running side by side.
    for (;;) {
        if (colSpawnCheck->isCollision) {
            // Cleared before the recycle starts, so one touch moves one floor.
            colSpawnCheck->isCollision = false;
            startRoutine("SetPosFloor", SetPosFloor());
            co_return;
        }
        co_await engine::nextFrame();
    }
}

engine::Routine PatternystemScrip::SetPosFloor() {
    // The front floor stays queued while it is emptied; nothing else changes
    // the queue meanwhile (a reset stops this routine first).
    QueueFloor& q = queneFloor.front();

    // The marker goes ahead before the slow emptying begins, from z = 64 to 96 with a spacing of
    // 32, so that the next touch belongs to the next floor.
    engine::Object& head = *colSpawnCheck->headParent;
    head.setPosition(Vec3(0, 0, head.position().z + nextPosFloor));
    // Keeps the collider's own record in step with the marker; Reseted does the same.
    colSpawnCheck->nextPos = head.position().z;

    // The work is spread out: one slot index, one cell index, one item or one
    // building a frame.
    Floor& slots = *q.floorClass;
    for (size_t j = 0; j < slots.floor_Slot_Left.size(); ++j) {
        slots.floor_Slot_Left[j] = false;
        slots.floor_Slot_Right[j] = false;
        co_await engine::nextFrame();
    }
    FloorItemSlot& cells = *q.floorItemSlotClass;
    // The Left column's size stands for all five, as checkShapes requires.
    for (size_t j = 0; j < cells.floor_Slot_Left.size(); ++j) {
        for (const ItemColumn& column : kColumns) (cells.*column.occupancy)[j] = false;
        co_await engine::nextFrame();
    }
    // Taken before the loop because the list shrinks with each pass.
    const size_t items = q.getItem.size();
    for (size_t n = 0; n < items; ++n) {
        // Release and removal happen in the same frame. If a reset stops the routine between
        // frames, the list holds exactly what is still to be released, and no item enters its free
        // list twice. An entry whose item is gone is just dropped.
        if (Item* item = q.getItem.front().get()) releaseItem(*item);
        q.getItem.erase(q.getItem.begin());
        co_await engine::nextFrame();
    }
    const size_t buildings = q.getBuilding.size();
    for (size_t n = 0; n < buildings; ++n) {
        // Same rule as for the items: released and struck off together, so a reset can carry on
        // from here.
        if (BuildingScrip* building = q.getBuilding.front().get()) releaseBuilding(*building);
        q.getBuilding.erase(q.getBuilding.begin());
        co_await engine::nextFrame();
    }
    // The floor is empty now. The reference q must not be used after this, because AddBuilding
    // moves the entry out of the queue.
    startRoutine("AddBuilding", AddBuilding());
    co_await engine::nextFrame();
}

engine::Routine PatternystemScrip::AddBuilding() {
    // Out of the queue while furnished; a reset finds it here.
    floorOutOfQueue_.push_back(std::move(queneFloor.front()));
    // The moved-from entry is removed at once, so the queue holds only complete floors while this
    // one is away.
    queneFloor.erase(queneFloor.begin());
    // Refers to the entry in its temporary place, where it stays until it is queued again below.
    QueueFloor& q = floorOutOfQueue_.back();

    // Drawn once for the whole floor. The indices stay in randomPattern and randomItem across the
    // frame break, which is why setRefusal blocks pattern changes meanwhile.
    drawPatterns();
    placeBuildings(q);
    co_await engine::nextFrame();

    CheckTypeItemFormAdd(q, 0);
    co_await engine::nextFrame();

    // Moved last, with buildings and items already attached, so the floor arrives furnished. With
    // a spacing of 32 and 4 floors, the first one goes to 160 and posFloorLast becomes 192.
    q.floorObj->setPosition(posFloorLast);
    posFloorLast.z += nextPosFloor;
    // Joining at the back keeps the queue in the order of the strip, so the front is again the
    // next to go.
    queneFloor.push_back(std::move(q));
    floorOutOfQueue_.pop_back();
    startRoutine("WaitCheckFloor", WaitCheckFloor());
    co_await engine::nextFrame();
}

void PatternystemScrip::drawPatterns() {
    // Buildings and items are drawn independently, so any building pattern can meet any item
    // pattern.
    engine::Random& random = world().random();
    randomPattern = random.range(0, static_cast<int>(patternBuilding.size()));
    randomItem = random.range(0, static_cast<int>(patternItem.size()));
}

void PatternystemScrip::AddBuildingToFloor(QueueFloor& floor) {
    // The same steps as in AddBuilding but without a frame between them, so a floor of the first
    // strip is furnished in one go.
    drawPatterns();
    placeBuildings(floor);
    CheckTypeItemFormAdd(floor, 0);
}

// ---------------------------------------------------------------- buildings

void PatternystemScrip::placeBuildings(QueueFloor& floor) {
    // Copies are tried in pool order and each takes the first free slot of its kind, left row
    // before right. With a left row of {2, 0, 1}, the first kind 1 copy takes slot 2 and the first
    // kind 2 copy takes slot 0; the next kind 1 copy finds slot 2 taken and tries the right row.
    const SetBuilding& pattern = patternBuilding[static_cast<size_t>(randomPattern)];
    const int left = static_cast<int>(pattern.stateBuilding_Left.size());
    const int right = static_cast<int>(pattern.stateBuilding_Right.size());
    for (int i = 0; i < static_cast<int>(building_Script.size()); ++i) {
        // A building that stands somewhere (or was just placed) fits no slot,
        // so the checks are skipped for it; the result is the same.
        const BuildingScrip* building = building_Script[static_cast<size_t>(i)].get();
        if (!building || building->buildingActive) continue;
        // CheckAddBuilding_Left sets buildingActive when it places the copy, which ends this loop
        // and also keeps the right row from taking the same copy.
        for (int j = 0; j < left && !building->buildingActive; ++j)
            CheckAddBuilding_Left(i, j, floor);
        for (int j = 0; j < right && !building->buildingActive; ++j)
            CheckAddBuilding_Right(i, j, floor);
    }
}

void PatternystemScrip::CheckAddBuilding_Left(int i, int j, QueueFloor& floor) {
    // The copy is placed when three things agree: the cell names its kind, the slot is free and
    // the copy is unused. A cell of 3 needs buildIndex 2; a cell of 0 or above the number of
    // templates fits nothing.
    const int cell = patternBuilding[static_cast<size_t>(randomPattern)]
                         .stateBuilding_Left[static_cast<size_t>(j)];
    const BuildingScrip* building = building_Script[static_cast<size_t>(i)].get();
    for (int k = 0; k < static_cast<int>(building_Pref.size()); ++k)
        if (cell == k + 1 && !floor.floorClass->floor_Slot_Left[static_cast<size_t>(j)] &&
            building && !building->buildingActive && building->buildIndex == k) {
            SetPosBuilding_Left(i, j, floor);
            return;
        }
}

void PatternystemScrip::CheckAddBuilding_Right(int i, int j, QueueFloor& floor) {
    // Mirrors the left check with the right row's cells and slot flags.
    const int cell = patternBuilding[static_cast<size_t>(randomPattern)]
                         .stateBuilding_Right[static_cast<size_t>(j)];
    const BuildingScrip* building = building_Script[static_cast<size_t>(i)].get();
    for (int k = 0; k < static_cast<int>(building_Pref.size()); ++k)
        if (cell == k + 1 && !floor.floorClass->floor_Slot_Right[static_cast<size_t>(j)] &&
            building && !building->buildingActive && building->buildIndex == k) {
            SetPosBuilding_Right(i, j, floor);
            return;
        }
}

void PatternystemScrip::SetPosBuilding_Left(int i, int j, QueueFloor& floor) {
    // Attached before it is positioned, because the slot position is an offset from the floor.
    const engine::Ref<BuildingScrip>& ref = building_Script[static_cast<size_t>(i)];
    engine::Object& o = ref->object();
    o.setParent(floor.floorObj.get());
    o.setLocalPosition(defaultPosBuilding_Left[static_cast<size_t>(j)]);
    o.setEulerAngles(angleLeft);
    // Flag, slot and list change together: the flag keeps the copy from being placed twice, the
    // slot keeps others out, and the list lets the recycle find it again.
    ref->buildingActive = true;
    floor.floorClass->floor_Slot_Left[static_cast<size_t>(j)] = true;
    floor.getBuilding.push_back(ref);
}

void PatternystemScrip::SetPosBuilding_Right(int i, int j, QueueFloor& floor) {
    // As on the left, with the right row's positions, angle and slot flags.
    const engine::Ref<BuildingScrip>& ref = building_Script[static_cast<size_t>(i)];
    engine::Object& o = ref->object();
    o.setParent(floor.floorObj.get());
    o.setLocalPosition(defaultPosBuilding_Right[static_cast<size_t>(j)]);
    o.setEulerAngles(angleRight);
    ref->buildingActive = true;
    floor.floorClass->floor_Slot_Right[static_cast<size_t>(j)] = true;
    floor.getBuilding.push_back(ref);
}

// ---------------------------------------------------------------- items

void PatternystemScrip::CheckTypeItemFormAdd(QueueFloor& floor, int i) {
    // Counts what the drawn pattern asks for, then places it. The argument i is the cell at which
    // counting starts in the Left column; the other columns count from 0, and placement covers all
    // cells regardless.
    const SetItem& pattern = patternItem[static_cast<size_t>(randomItem)];

    // Counting first: every kind a column asks for gets a counter of at
    // least 1, so placement always tries the front of its free list.
    for (const ItemColumn& column : kColumns) {
        // Counters add up until an item is given back. While the first strip is laid, a pattern
        // with three of a kind in a column brings its counter to 3 on the first floor and 6 on the
        // second. They limit a search, so a larger value does no harm.
        const std::vector<Vec2>& cells = pattern.*column.cells;
        std::vector<int>& counter = this->*column.counter;
        // A negative start is raised to 0 before the conversion, which would otherwise turn it
        // into a huge index.
        const size_t first =
            column.cells == &SetItem::itemType_Left ? static_cast<size_t>(std::max(i, 0)) : 0;
        for (size_t s = first; s < cells.size(); ++s)
            for (size_t k = 0; k < counter.size(); ++k)
                if (isKind(cells[s].x, k)) ++counter[k];
    }

    // Placement: column by column, each from its far end.
    const int kinds = static_cast<int>(amountItemSpawn.size());
    // Earlier columns are served first, in the order of kColumns. When a kind runs short, the
    // cells further down that order stay empty.
    for (const ItemColumn& column : kColumns) {
        const int cells = static_cast<int>((pattern.*column.cells).size());
        for (int s = 0; s < cells; ++s)
            for (int type = 1; type <= kinds; ++type) addItemWithType(column, floor, s, type);
    }
}

void PatternystemScrip::addItemWithType(const ItemColumn& column, QueueFloor& floor, int slotIndex,
                                        int type) {
    // Requires a type between 1 and the number of kinds, and a slot index within the pattern's
    // column; neither is checked here.
    const Vec2 cell = (patternItem[static_cast<size_t>(randomItem)].*
                       column.cells)[static_cast<size_t>(slotIndex)];
    if (cell.x != static_cast<float>(type)) return;
    const size_t k = static_cast<size_t>(type - 1);
    const std::vector<engine::Ref<Item>>& list = item_Type_Script[k].itemList;
    // A reference, so the loop below sees the mark that setPosItem makes and places no second item
    // in the cell.
    const std::vector<bool>& occupied = (*floor.floorItemSlotClass).*column.occupancy;
    for (int c = 0; c < (this->*column.counter)[k]; ++c) {
        // The counter can exceed what is left in the list. With an empty list each turn ends here
        // and the cell stays empty.
        if (static_cast<size_t>(c) >= list.size()) continue;
        const Item* candidate = list[static_cast<size_t>(c)].get();
        if (candidate && !candidate->itemActive && !occupied[static_cast<size_t>(slotIndex)]) {
            setPosItem(column, slotIndex, static_cast<int>(k), c, floor, cell.y);
            // The erase has shifted the list, so old indices no longer hold. The cell is occupied
            // by now, so the remaining turns place nothing.
            c = 0;
        }
    }
}

void PatternystemScrip::setPosItem(const ItemColumn& column, int i, int j, int countItem,
                                   QueueFloor& floor, float height) {
    // Here i is the cell, j the zero-based kind and countItem the place in that kind's free list,
    // which must be within the list.
    std::vector<engine::Ref<Item>>& list = item_Type_Script[static_cast<size_t>(j)].itemList;
    const auto entry = list.begin() + countItem;
    Item& item = **entry;
    engine::Object& o = item.object();
    o.setParent(floor.floorObj.get());
    // The height is added to the cell's own y: position (-1.8, 0, 15) with height 1.2 gives (-1.8,
    // 1.2, 15).
    const Vec3& pos = (this->*column.positions)[static_cast<size_t>(i)];
    o.setLocalPosition(Vec3(pos.x, pos.y + height, pos.z));
    item.itemActive = true;
    item.setOnStage(true);
    ((*floor.floorItemSlotClass).*column.occupancy)[static_cast<size_t>(i)] = true;
    // The floor's list takes the reference before the erase below, which invalidates the iterator.
    // Removing from the free list comes last for that reason.
    floor.getItem.push_back(*entry);
    list.erase(entry);
}

// The functions below tie one column each to the shared code by its index in kColumns, so
// reordering that table would redirect them.
void PatternystemScrip::AddItemWihtType_Left(QueueFloor& floor, int slotIndex, int type) {
    addItemWithType(kColumns[0], floor, slotIndex, type);
}
void PatternystemScrip::AddItemWihtType_SubLeft(QueueFloor& floor, int slotIndex, int type) {
    addItemWithType(kColumns[1], floor, slotIndex, type);
}
void PatternystemScrip::AddItemWihtType_Middle(QueueFloor& floor, int slotIndex, int type) {
    addItemWithType(kColumns[2], floor, slotIndex, type);
}
void PatternystemScrip::AddItemWihtType_SubRight(QueueFloor& floor, int slotIndex, int type) {
    addItemWithType(kColumns[3], floor, slotIndex, type);
}
void PatternystemScrip::AddItemWihtType_Right(QueueFloor& floor, int slotIndex, int type) {
    addItemWithType(kColumns[4], floor, slotIndex, type);
}

// As above, one per column. They skip the checks of addItemWithType, so the caller must make sure
// that the cell and the item are free.
void PatternystemScrip::SetPosItem_Left_For_Type(int i, int j, int countItem, QueueFloor& floor,
                                                 float height) {
    setPosItem(kColumns[0], i, j, countItem, floor, height);
}
void PatternystemScrip::SetPosItem_SubLeft_For_Type(int i, int j, int countItem, QueueFloor& floor,
                                                    float height) {
    setPosItem(kColumns[1], i, j, countItem, floor, height);
}
void PatternystemScrip::SetPosItem_Middle_For_Type(int i, int j, int countItem, QueueFloor& floor,
                                                   float height) {
    setPosItem(kColumns[2], i, j, countItem, floor, height);
}
void PatternystemScrip::SetPosItem_SubRight_For_Type(int i, int j, int countItem, QueueFloor& floor,
                                                     float height) {
    setPosItem(kColumns[3], i, j, countItem, floor, height);
}
void PatternystemScrip::SetPosItem_Right_For_Type(int i, int j, int countItem, QueueFloor& floor,
                                                  float height) {
    setPosItem(kColumns[4], i, j, countItem, floor, height);
}

void PatternystemScrip::ReturnItemWithType(Item& _item) {
    // Tries each kind number in turn; ReturnItem acts on the one that equals the item's own, so
    // the item is put back once. An itemID outside the range is put back nowhere.
    for (int id = 1; id <= static_cast<int>(amountItemSpawn.size()); ++id) ReturnItem(_item, id);
    // Giving back any item resets the counts of all kinds and columns, so the next floor counts
    // from 0 again.
    for (size_t k = 0; k < amount_Item_Pattern_Right.size(); ++k)
        for (const ItemColumn& column : kColumns) (this->*column.counter)[k] = 0;
}

void PatternystemScrip::ReturnItem(Item& _item, int itemID) {
    if (_item.itemID != itemID) return;
    // Goes to the back while placement takes from the front, so the item that has been free
    // longest is used first. The item must not be in the list already, or it would be there twice.
    item_Type_Script[static_cast<size_t>(itemID - 1)].itemList.push_back(&_item);
}

// ---------------------------------------------------------------- give-back and reset

void PatternystemScrip::releaseItem(Item& item) {
    // Cleared before the item joins its free list, since addItemWithType passes over entries that
    // are still active.
    item.itemActive = false;
    // Detached before it is parked, so it no longer follows the floor when that moves.
    item.object().setParent(nullptr);
    item.object().setPosition(posStart);
    item.setOnStage(false);
    ReturnItemWithType(item);
}

// Buildings have no free list: they stay in building_Script, and clearing buildingActive is what
// makes one available again.
void PatternystemScrip::releaseBuilding(BuildingScrip& building) {
    building.object().setParent(nullptr);
    building.object().setPosition(posStart);
    building.buildingActive = false;
}

// Does the emptying of SetPosFloor within one call, for a reset. It also suits a floor that is
// half emptied or half furnished, because the lists name just what the floor still holds.
void PatternystemScrip::emptyFloorNow(QueueFloor& floor) {
    Floor& slots = *floor.floorClass;
    for (size_t j = 0; j < slots.floor_Slot_Left.size(); ++j) {
        slots.floor_Slot_Left[j] = false;
        slots.floor_Slot_Right[j] = false;
    }
    // Releasing does not touch the floor's own list, so it can be walked here and cleared
    // afterwards. Clearing keeps the capacity that InitBuilding reserved.
    for (const engine::Ref<Item>& ref : floor.getItem)
        if (Item* item = ref.get()) releaseItem(*item);
    floor.getItem.clear();
    for (const engine::Ref<BuildingScrip>& ref : floor.getBuilding)
        if (BuildingScrip* building = ref.get()) releaseBuilding(*building);
    floor.getBuilding.clear();
    FloorItemSlot& cells = *floor.floorItemSlotClass;
    for (size_t j = 0; j < cells.floor_Slot_Left.size(); ++j)
        for (const ItemColumn& column : kColumns) (cells.*column.occupancy)[j] = false;
}

void PatternystemScrip::Reseted() {
    if (!colSpawnCheck) return;  // still loading: nothing placed yet

    // The spacing may be changed while the track runs, so a reset puts it back to 32 before the
    // new strip is laid out.
    nextPosFloor = 32;
    engine::Object& head = *colSpawnCheck->headParent;
    // A provisional place: SetPosStarter moves the marker on to twice the spacing, z = 64, once
    // the floors are laid.
    head.setPosition(Vec3(0, 0, 32));
    colSpawnCheck->nextPos = head.position().z;

    for (QueueFloor& floor : queneFloor) emptyFloorNow(floor);
    // A recycle may be holding a floor out of the queue while it furnishes
    // it; the stopped routine would never put it back.
    if (!floorOutOfQueue_.empty()) {
        emptyFloorNow(floorOutOfQueue_.back());
        // With this floor back, the queue again has as many entries as floor_Obj, which
        // SetPosStarter relies on when it walks the queue by that count.
        queneFloor.push_back(std::move(floorOutOfQueue_.back()));
        floorOutOfQueue_.pop_back();
    }

    // The old routines have to go before the new one starts; a leftover wait or recycle would work
    // on the queue at the same time as SetPosStarter.
    stopAllRoutines();
    startRoutine("SetPosStarter", SetPosStarter());
}

// ---------------------------------------------------------------- registry

void PatternystemScrip::checkAuthoredData(PatternystemScrip& g) {
    // Sizes come first, as they need no objects; the checks after them build a trial copy of each
    // template.
    checkShapes(g);
    engine::World& w = g.world();
    // Floors need just a template, since InitBuilding asks them for no component.
    if (!g.floor_Pref) throw engine::CheckFailure{"floor_Pref", "no floor template"};
    // The last argument follows the lookups in InitBuilding: the marker may carry its component on
    // a child, buildings and items must have theirs on the object itself.
    checkCarries<ColliderSpawnScrip>(w, g.spawnObj_Pref, "spawnObj_Pref", "ColliderSpawnScrip",
                                     true);
    for (size_t m = 0; m < g.building_Pref.size(); ++m)
        checkCarries<BuildingScrip>(w, g.building_Pref[m], "building_Pref/" + std::to_string(m),
                                    "BuildingScrip", false);
    for (size_t m = 0; m < g.item_Pref.size(); ++m)
        checkCarries<Item>(w, g.item_Pref[m], "item_Pref/" + std::to_string(m), "Item", false);
}

// Returns the reason a field may not be set, or an empty string if it may.
std::string PatternystemScrip::setRefusal(const PatternystemScrip& g, std::string_view field) {
    // Before the start nothing has been built from the fields, so any of them may change.
    if (!g.started()) return {};
    // Read afresh for every floor; the rest sized the pools or is their bookkeeping.
    static constexpr std::string_view kLive[] = {"patternBuilding", "patternItem",   "nextPosFloor",
                                                 "posStart",        "angleLeft",     "angleRight",
                                                 "loadingComplete", "loadingPercent"};
    // Pools are sized once. A pattern set later that asks for more copies than exist simply leaves
    // cells empty.
    if (std::find(std::begin(kLive), std::end(kLive), field) == std::end(kLive))
        return "the track builds its pools and floors from it, so it cannot change once the "
               "track has started";
    // The furnishing routine holds the patterns it drew across frames.
    if ((field == "patternBuilding" || field == "patternItem") && !g.floorOutOfQueue_.empty())
        return "a floor is being furnished from the patterns drawn; set it in another frame";
    return {};
}

void PatternystemScrip::reflect(engine::TypeBuilder<PatternystemScrip>& b) {
    using P = PatternystemScrip;
    // kLive in setRefusal is compared with these names, so a field renamed here must be renamed
    // there too or it can no longer be set while the track runs.
    b.field("defaultPosBuilding_Left", &P::defaultPosBuilding_Left)
        .field("defaultPosBuilding_Right", &P::defaultPosBuilding_Right)
        .field("defaultPosItem_Left", &P::defaultPosItem_Left)
        .field("defaultPosItem_SubLeft", &P::defaultPosItem_SubLeft)
        .field("defaultPosItem_Middle", &P::defaultPosItem_Middle)
        .field("defaultPosItem_SubRight", &P::defaultPosItem_SubRight)
        .field("defaultPosItem_Right", &P::defaultPosItem_Right)
        .field("building_Pref", &P::building_Pref)
        .field("item_Pref", &P::item_Pref)
        .field("spawnObj_Pref", &P::spawnObj_Pref)
        .field("floor_Pref", &P::floor_Pref)
        .field("patternBuilding", &P::patternBuilding)
        .field("patternItem", &P::patternItem)
        .field("amountBuildingSpawn", &P::amountBuildingSpawn)
        .field("amountItemSpawn", &P::amountItemSpawn)
        .field("amountFloorSpawn", &P::amountFloorSpawn)
        .field("nextPosFloor", &P::nextPosFloor)
        .field("loadingComplete", &P::loadingComplete)
        .field("loadingPercent", &P::loadingPercent)
        .field("building_Obj", &P::building_Obj)
        .field("item_Obj", &P::item_Obj)
        .field("floor_Obj", &P::floor_Obj)
        .field("building_Script", &P::building_Script)
        .field("maxAmountBuilding", &P::maxAmountBuilding)
        .field("item_Type_Script", &P::item_Type_Script)
        .field("amount_Item_Pattern_Left", &P::amount_Item_Pattern_Left)
        .field("amount_Item_Pattern_SubLeft", &P::amount_Item_Pattern_SubLeft)
        .field("amount_Item_Pattern_Middle", &P::amount_Item_Pattern_Middle)
        .field("amount_Item_Pattern_SubRight", &P::amount_Item_Pattern_SubRight)
        .field("amount_Item_Pattern_Right", &P::amount_Item_Pattern_Right)
        .field("floor_Slot", &P::floor_Slot)
        .field("floor_item_Slot", &P::floor_item_Slot)
        .field("queneFloor", &P::queneFloor)
        .field("spawnObj_Obj", &P::spawnObj_Obj)
        .field("colSpawnCheck", &P::colSpawnCheck)
        .field("randomPattern", &P::randomPattern)
        .field("randomItem", &P::randomItem)
        .field("posFloorLast", &P::posFloorLast)
        .field("posStart", &P::posStart)
        .field("angleLeft", &P::angleLeft)
        .field("angleRight", &P::angleRight)
        .field("_itemType", &P::_itemType)
        .field("itemTypeMax", &P::itemTypeMax)
        .field("_buildingType", &P::_buildingType)
        .field("buildTypeMax", &P::buildTypeMax)
        .field("floorOutOfQueue", &P::floorOutOfQueue_);
    b.op("Reseted", &P::Reseted);
    b.check([](P& g) { checkAuthoredData(g); });
    // Passes the field's registered name on, so the decision rests on the strings above and not on
    // the members.
    b.refuseSet([](P& g, const engine::FieldInfo& f) { return setRefusal(g, f.name); });
}

}  // namespace game
