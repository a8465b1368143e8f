#pragma once
// The track generator of the run scene. On start it sizes its pools from the
// authored patterns, creates every floor, building and item copy (one per
// frame, reporting loadingPercent), lays the starter floors and raises
// loadingComplete. From then on it recycles the floor furthest behind to the
// front whenever the runner reaches the spawn marker, furnishing it anew from a
// building and an item pattern drawn at random. Nothing of the track is created
// or destroyed after loading: copies only move between the parking position
// posStart and the floors.
//
// Coordinates: +z is the running direction, x across the road, y up. Slot and
// cell positions are local to their floor, whose origin is its centre.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TemplateRef.h"

namespace game {

class BuildingScrip;
class ColliderSpawnScrip;
class Item;

class PatternystemScrip : public engine::Component {
public:
    // ---- records

    // One building pattern: entry j is the cell of building slot j on that
    // side; 0 is no building, k (1 .. building kinds) a copy of building_Pref[k - 1].
    struct SetBuilding {
        std::vector<int> stateBuilding_Left = std::vector<int>(8, 0);
        std::vector<int> stateBuilding_Right = std::vector<int>(8, 0);
        static void reflect(engine::RecordBuilder<SetBuilding>& b);
    };
    // One item pattern: entry s of a column is the cell at item position s,
    // x the kind number (exactly k for item_Pref[k - 1], anything else is
    // empty), y the height added to the position.
    struct SetItem {
        std::vector<engine::Vec2> itemType_Left = std::vector<engine::Vec2>(31, engine::Vec2(0));
        std::vector<engine::Vec2> itemType_SubLeft = std::vector<engine::Vec2>(31, engine::Vec2(0));
        std::vector<engine::Vec2> itemType_Middle = std::vector<engine::Vec2>(31, engine::Vec2(0));
        std::vector<engine::Vec2> itemType_SubRight =
            std::vector<engine::Vec2>(31, engine::Vec2(0));
        std::vector<engine::Vec2> itemType_Right = std::vector<engine::Vec2>(31, engine::Vec2(0));
        static void reflect(engine::RecordBuilder<SetItem>& b);
    };
    // Building-slot occupancy of one floor (true: the slot holds a building).
    struct Floor {
        std::vector<bool> floor_Slot_Left;
        std::vector<bool> floor_Slot_Right;
        static void reflect(engine::RecordBuilder<Floor>& b);
    };
    // Item-cell occupancy of one floor (true: the cell holds an item).
    struct FloorItemSlot {
        std::vector<bool> floor_Slot_Left;
        std::vector<bool> floor_Slot_SubLeft;
        std::vector<bool> floor_Slot_Middle;
        std::vector<bool> floor_Slot_SubRight;
        std::vector<bool> floor_Slot_Right;
        static void reflect(engine::RecordBuilder<FloorItemSlot>& b);
    };
    // One pooled floor with what stands on it, in placement order.
    struct QueueFloor {
        std::shared_ptr<Floor> floorClass;
        std::shared_ptr<FloorItemSlot> floorItemSlotClass;
        engine::Ref<engine::Object> floorObj;
        std::vector<engine::Ref<BuildingScrip>> getBuilding;
        std::vector<engine::Ref<Item>> getItem;
        static void reflect(engine::RecordBuilder<QueueFloor>& b);
    };
    // The free list of one item kind: placement takes from the front,
    // give-back appends at the back.
    struct Item_Type {
        std::vector<engine::Ref<Item>> itemList;
        static void reflect(engine::RecordBuilder<Item_Type>& b);
    };
    // One count per kind.
    struct SetFloatItemType {
        std::vector<int> item;
        static void reflect(engine::RecordBuilder<SetFloatItemType>& b);
    };
    // Declared with the pattern records; nothing holds or reads one.
    struct SetBuildingAmount {
        std::vector<int> stateBuilding_Left = std::vector<int>(4, 0);
        std::vector<int> stateBuilding_Right = std::vector<int>(4, 0);
        static void reflect(engine::RecordBuilder<SetBuildingAmount>& b);
    };
    // Declared with the pattern records; nothing holds or reads one.
    struct LevelItem {
        std::string level = "Pattern";
        std::vector<SetItem> patternItem;
        static void reflect(engine::RecordBuilder<LevelItem>& b);
    };
    // Declared with the pattern records; building cells do not use these values.
    enum class StateBuilding { Build_1 = 0, Build_2 = 1, Build_3 = 2, Build_4 = 3, Null = 4 };

    // ---- fields, authored ones first

    std::vector<engine::Vec3> defaultPosBuilding_Left;
    std::vector<engine::Vec3> defaultPosBuilding_Right;
    std::vector<engine::Vec3> defaultPosItem_Left;
    std::vector<engine::Vec3> defaultPosItem_SubLeft;
    std::vector<engine::Vec3> defaultPosItem_Middle;
    std::vector<engine::Vec3> defaultPosItem_SubRight;
    std::vector<engine::Vec3> defaultPosItem_Right;
    std::vector<engine::TemplateRef>
        building_Pref;                           // kind k + 1 is entry k; each has a BuildingScrip
    std::vector<engine::TemplateRef> item_Pref;  // kind k + 1 is entry k; each has an Item
    engine::TemplateRef spawnObj_Pref;  // carries a ColliderSpawnScrip on itself or a child
    engine::TemplateRef floor_Pref;
    std::vector<SetBuilding> patternBuilding;
    std::vector<SetItem> patternItem;
    std::vector<int> amountBuildingSpawn;  // copies per building kind
    std::vector<int> amountItemSpawn;      // copies per item kind; its length is the kind count
    int amountFloorSpawn = 4;
    float nextPosFloor = 32;  // floor length and spacing along z
    bool loadingComplete = false;
    float loadingPercent = 0;  // 0 .. 100

    inline static engine::Ref<PatternystemScrip> instance;

    std::vector<engine::Ref<engine::Object>> building_Obj;    // creation order
    std::vector<engine::Ref<engine::Object>> item_Obj;        // creation order
    std::vector<engine::Ref<engine::Object>> floor_Obj;       // creation order
    std::vector<engine::Ref<BuildingScrip>> building_Script;  // the building pool
    std::vector<int> maxAmountBuilding;
    std::vector<Item_Type> item_Type_Script;  // free list of kind k + 1 at index k
    // Per column and kind: cells that asked for the kind since the last give-back.
    std::vector<int> amount_Item_Pattern_Left;
    std::vector<int> amount_Item_Pattern_SubLeft;
    std::vector<int> amount_Item_Pattern_Middle;
    std::vector<int> amount_Item_Pattern_SubRight;
    std::vector<int> amount_Item_Pattern_Right;
    std::vector<std::shared_ptr<Floor>> floor_Slot;               // creation order
    std::vector<std::shared_ptr<FloorItemSlot>> floor_item_Slot;  // creation order
    // Front = the floor furthest behind. Outside a recycle: every floor, by z.
    std::vector<QueueFloor> queneFloor;
    engine::Ref<engine::Object> spawnObj_Obj;
    engine::Ref<ColliderSpawnScrip> colSpawnCheck;
    int randomPattern = 0;               // building pattern drawn for the floor being furnished
    int randomItem = 0;                  // item pattern drawn for the floor being furnished
    engine::Vec3 posFloorLast{0, 0, 0};  // where the next recycled floor goes
    engine::Vec3 posStart{-100, -100, -100};      // parking position of every pooled copy
    engine::Vec3 angleLeft{0, 180, 0};            // world Euler angles of a left building
    engine::Vec3 angleRight{0, 0, 0};             // world Euler angles of a right building
    std::vector<SetFloatItemType> _itemType;      // per item pattern: cells per kind
    SetFloatItemType itemTypeMax;                 // per item kind: most cells in one pattern
    std::vector<SetFloatItemType> _buildingType;  // per building pattern: slots per kind
    SetFloatItemType buildTypeMax;                // per building kind: most slots in one pattern

    // ---- operations

    // Fills the default slot and cell positions and one empty pattern of each
    // family; authored values replace them afterwards.
    PatternystemScrip();
    // Before the first frame: publishes itself and starts the loading chain
    // CalAmountItem → CalAmountBuilding → InitBuilding → SetPosStarter → WaitCheckFloor.
    void start() override;

    // Appends the default entries to every empty position list and one empty
    // pattern to each empty pattern list.
    void SettingVariableFirst();
    // Per pattern, how many Left, Middle and Right cells ask for each item kind.
    void ConvertPatternToItemTpyeSet();
    // Per pattern, how many slots of both sides ask for each building kind.
    void ConvertPatternToBuildingTpyeSet();

    // Loading routines; each starts the next as its last act.
    // Pool sizes: (most cells one pattern asks for a kind) × floors + 1.
    engine::Routine CalAmountItem();
    engine::Routine CalAmountBuilding();
    // Every copy, one a frame, at posStart.
    engine::Routine InitBuilding();
    // Furnishes and lays every floor, one a frame, from z = nextPosFloor on;
    // puts the marker two floors ahead (a runner that reached it where it
    // stood before does not count); a second later raises loadingComplete
    // and starts the cycle. Also restarted by the run reset.
    engine::Routine SetPosStarter();
    // The recycling cycle: wait for the marker's latch; empty the front floor
    // one slot index, cell index, item or building a frame; furnish it and
    // lay it after the last one.
    engine::Routine WaitCheckFloor();
    engine::Routine SetPosFloor();
    engine::Routine AddBuilding();

    // Draws both patterns and furnishes the floor at once; it neither moves
    // the floor nor touches the queue.
    void AddBuildingToFloor(QueueFloor& floor);
    // Puts pooled building i into slot j when the drawn pattern asks there for
    // its kind, the slot is free and the building stands nowhere.
    void CheckAddBuilding_Left(int i, int j, QueueFloor& floor);
    void CheckAddBuilding_Right(int i, int j, QueueFloor& floor);
    void SetPosBuilding_Left(int i, int j, QueueFloor& floor);
    void SetPosBuilding_Right(int i, int j, QueueFloor& floor);

    // Places the items of the drawn item pattern on the floor; i is the first
    // counted Left cell.
    void CheckTypeItemFormAdd(QueueFloor& floor, int i);
    // Places one item of kind number `type` in cell slotIndex of the column.
    void AddItemWihtType_Left(QueueFloor& floor, int slotIndex, int type);
    void AddItemWihtType_SubLeft(QueueFloor& floor, int slotIndex, int type);
    void AddItemWihtType_Middle(QueueFloor& floor, int slotIndex, int type);
    void AddItemWihtType_SubRight(QueueFloor& floor, int slotIndex, int type);
    void AddItemWihtType_Right(QueueFloor& floor, int slotIndex, int type);
    // Puts entry countItem of free list j into cell i of the column, raised by height.
    void SetPosItem_Left_For_Type(int i, int j, int countItem, QueueFloor& floor, float height);
    void SetPosItem_SubLeft_For_Type(int i, int j, int countItem, QueueFloor& floor, float height);
    void SetPosItem_Middle_For_Type(int i, int j, int countItem, QueueFloor& floor, float height);
    void SetPosItem_SubRight_For_Type(int i, int j, int countItem, QueueFloor& floor, float height);
    void SetPosItem_Right_For_Type(int i, int j, int countItem, QueueFloor& floor, float height);
    // Back to the free list of its kind; every counter list reads 0 afterwards.
    // The caller has already parked the item and cleared itemActive.
    void ReturnItemWithType(Item& _item);
    void ReturnItem(Item& _item, int itemID);

    // The run reset: gives every item and building back (also those of a floor
    // that a recycle holds out of the queue, which rejoins it), stops the
    // cycle and lays the starter floors anew. Before the pools exist there is
    // nothing to give back and the loading chain lays the floors itself.
    void Reseted();

    // A floor taken out of the queue by AddBuilding while it is furnished
    // (empty outside that recycle step).
    const std::vector<QueueFloor>& floorOutOfQueue() const { return floorOutOfQueue_; }

    // The invariants of authored data; throws engine::CheckFailure naming the field.
    static void checkAuthoredData(PatternystemScrip& g);
    // Why a field cannot be set from outside now, or "".
    static std::string setRefusal(const PatternystemScrip& g, std::string_view field);
    static void reflect(engine::TypeBuilder<PatternystemScrip>& b);

private:
    struct ItemColumn;
    static const ItemColumn kColumns[5];

    // Lengths that cells and slots index by; throws engine::CheckFailure.
    static void checkShapes(const PatternystemScrip& g);

    void addItemWithType(const ItemColumn& column, QueueFloor& floor, int slotIndex, int type);
    void setPosItem(const ItemColumn& column, int i, int j, int countItem, QueueFloor& floor,
                    float height);
    void placeBuildings(QueueFloor& floor);
    void drawPatterns();
    // Parks one item or building and gives it back to its pool.
    void releaseItem(Item& item);
    void releaseBuilding(BuildingScrip& building);
    // Empties a floor at once (the reset's give-back).
    void emptyFloorNow(QueueFloor& floor);

    // Holds at most one floor; capacity for it is kept so holding allocates nothing.
    std::vector<QueueFloor> floorOutOfQueue_;
};

}  // namespace game
