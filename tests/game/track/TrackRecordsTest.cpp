// Defaults and registry entries of the track components, the building and
// item records, and the spawn marker's runner check.
#include <gtest/gtest.h>

#include "engine/core/ContentError.h"
#include "engine/core/TypeRegistry.h"
#include "tests/game/track/TrackFixture.h"

using namespace tracktest;
using engine::Vec2;

namespace {

// Pins down the starting values, registered names and small behaviours that the track's components
// and records rely on. The default tests build a generator or an item without a world, so what
// they read comes from construction alone. The registry tests go through typeNamed, which throws
// on an unknown type and so fails the test before a null entry is used. The instance and marker
// tests need a world and count its frames, because those components act when stepped and not when
// created.
const engine::TypeInfo& typeNamed(const char* name) {
    const engine::TypeInfo* t = engine::TypeRegistry::global().find(name);
    if (!t) throw std::runtime_error(std::string("type not registered: ") + name);
    return *t;
}

}  // namespace

TEST(PatternystemScripDefaults, FreshGeneratorHoldsDefaultSlotsCellsAndOneEmptyPatternEach) {
    const Gen g;
    // These sizes are asserted, not just expected, because the table below indexes up to slot 7
    // and cell 30.
    ASSERT_EQ(g.defaultPosBuilding_Left.size(), 8u);
    ASSERT_EQ(g.defaultPosBuilding_Right.size(), 8u);
    for (const auto* list :
         {&g.defaultPosItem_Left, &g.defaultPosItem_SubLeft, &g.defaultPosItem_Middle,
          &g.defaultPosItem_SubRight, &g.defaultPosItem_Right})
        ASSERT_EQ(list->size(), 31u);

    // Samples from both ends and the middle of the lists. Item cells run towards lower z one unit
    // at a time, so cell 10 stands at 15 - 10 = 5 and cell 30 at -15. Building slots are four
    // units apart: the left side goes from 12 to 12 - 7 × 4 = -16, while the right side starts one
    // slot further ahead, at 16.
    struct Entry {
        const std::vector<Vec3>* list;
        size_t index;
        Vec3 expected;
    } entries[] = {
        {&g.defaultPosBuilding_Left, 0, {-3, 0, 12}},
        {&g.defaultPosBuilding_Left, 7, {-3, 0, -16}},
        {&g.defaultPosBuilding_Right, 0, {3, 0, 16}},
        {&g.defaultPosBuilding_Right, 7, {3, 0, -12}},
        {&g.defaultPosItem_Left, 0, {-1.8f, 0, 15}},
        {&g.defaultPosItem_SubLeft, 10, {-0.9f, 0, 5}},
        {&g.defaultPosItem_Middle, 30, {0, 0, -15}},
        {&g.defaultPosItem_SubRight, 1, {0.9f, 0, 14}},
        {&g.defaultPosItem_Right, 30, {1.8f, 0, -15}},
    };
    for (const Entry& e : entries) EXPECT_EQ((*e.list)[e.index], e.expected) << e.index;

    ASSERT_EQ(g.patternBuilding.size(), 1u);
    // A blank pattern is full length and all zeros, so tests can set single cells by index without
    // resizing it.
    EXPECT_EQ(g.patternBuilding[0].stateBuilding_Left, std::vector<int>(8, 0));
    EXPECT_EQ(g.patternBuilding[0].stateBuilding_Right, std::vector<int>(8, 0));
    ASSERT_EQ(g.patternItem.size(), 1u);
    for (const auto* c : {&g.patternItem[0].itemType_Left, &g.patternItem[0].itemType_SubLeft,
                          &g.patternItem[0].itemType_Middle, &g.patternItem[0].itemType_SubRight,
                          &g.patternItem[0].itemType_Right})
        EXPECT_EQ(*c, std::vector<Vec2>(31, Vec2(0)));

    EXPECT_EQ(g.amountFloorSpawn, 4);
    EXPECT_EQ(g.nextPosFloor, 32);
    // Copies that stand on no floor are parked here; poolFault compares against this exact
    // position.
    EXPECT_EQ(g.posStart, Vec3(-100, -100, -100));
    EXPECT_EQ(g.angleLeft, Vec3(0, 180, 0));
    EXPECT_EQ(g.angleRight, Vec3(0, 0, 0));
    EXPECT_EQ(g.posFloorLast, Vec3(0));
    EXPECT_FALSE(g.loadingComplete);
    EXPECT_EQ(g.loadingPercent, 0);
    EXPECT_TRUE(g.amountItemSpawn.empty() && g.amountBuildingSpawn.empty() && g.queneFloor.empty());
}

// Emptiness is the only test for filling a list. The one-entry Middle list is kept although it is
// shorter than the default 31, and the pattern added to the default one stays, leaving two. The
// cleared lists get their defaults back, so right slot 1 is again at 16 - 4 = 12.
TEST(PatternystemScripDefaults, SettingVariableFirstOnlyFillsWhatIsEmpty) {
    Gen g;
    g.defaultPosItem_Middle = {Vec3(7, 8, 9)};
    g.defaultPosBuilding_Right.clear();
    g.patternItem.clear();
    g.patternBuilding.push_back(buildingPattern({1}, {}));
    g.SettingVariableFirst();
    EXPECT_EQ(g.defaultPosItem_Middle, std::vector<Vec3>{Vec3(7, 8, 9)});
    ASSERT_EQ(g.defaultPosBuilding_Right.size(), 8u);
    EXPECT_EQ(g.defaultPosBuilding_Right[1], Vec3(3, 0, 12));
    EXPECT_EQ(g.patternItem.size(), 1u);
    EXPECT_EQ(g.patternBuilding.size(), 2u);
}

TEST(PatternystemScripDefaults, SideRecordsStartAsDeclared) {
    const Gen::SetBuildingAmount amount;
    EXPECT_EQ(amount.stateBuilding_Left, std::vector<int>(4, 0));
    EXPECT_EQ(amount.stateBuilding_Right, std::vector<int>(4, 0));
    const Gen::LevelItem level;
    EXPECT_EQ(level.level, "Pattern");
    EXPECT_TRUE(level.patternItem.empty());
    // This numbering starts at 0, whereas a pattern cell of 1 stands for the first template and 0
    // for none, so the two can't be swapped.
    EXPECT_EQ(static_cast<int>(Gen::StateBuilding::Build_1), 0);
    EXPECT_EQ(static_cast<int>(Gen::StateBuilding::Null), 4);
}

// Content refers to fields by these strings, so renaming a member without keeping its registered
// name shows up here. Lookups use EXPECT, which lets one run report all missing names together.
TEST(TrackRegistry, EveryFieldIsRegisteredUnderItsOwnName) {
    struct Case {
        const char* type;
        std::vector<const char*> fields;
    } cases[] = {
        {"PatternystemScrip",
         {"defaultPosBuilding_Left",
          "defaultPosBuilding_Right",
          "defaultPosItem_Left",
          "defaultPosItem_SubLeft",
          "defaultPosItem_Middle",
          "defaultPosItem_SubRight",
          "defaultPosItem_Right",
          "building_Pref",
          "item_Pref",
          "spawnObj_Pref",
          "floor_Pref",
          "patternBuilding",
          "patternItem",
          "amountBuildingSpawn",
          "amountItemSpawn",
          "amountFloorSpawn",
          "nextPosFloor",
          "loadingComplete",
          "loadingPercent",
          "building_Obj",
          "item_Obj",
          "floor_Obj",
          "building_Script",
          "maxAmountBuilding",
          "item_Type_Script",
          "amount_Item_Pattern_Left",
          "amount_Item_Pattern_SubLeft",
          "amount_Item_Pattern_Middle",
          "amount_Item_Pattern_SubRight",
          "amount_Item_Pattern_Right",
          "floor_Slot",
          "floor_item_Slot",
          "queneFloor",
          "spawnObj_Obj",
          "colSpawnCheck",
          "randomPattern",
          "randomItem",
          "posFloorLast",
          "posStart",
          "angleLeft",
          "angleRight",
          "_itemType",
          "itemTypeMax",
          "_buildingType",
          "buildTypeMax"}},
        {"ColliderSpawnScrip",
         {"isCollision", "headParent", "nameColliderHit", "checkByName", "checkByTag", "nextPos",
          "player"}},
        {"BuildingScrip", {"buildingActive", "buildIndex"}},
        {"Item", {"scoreAdd",        "decreaseLife", "itemID",     "speedMove", "duration",
                  "itemEffectValue", "effectHit",    "itemActive", "isEditing", "targetPref",
                  "scenePath",       "colorPattern", "typeItem",   "useAbsorb", "isSelect",
                  "point1",          "point2",       "point3",     "textZ",     "textY",
                  "position1",       "position2",    "position3",  "distanceZ", "distanceY"}},
    };
    for (const Case& c : cases) {
        const engine::TypeInfo& t = typeNamed(c.type);
        for (const char* f : c.fields) EXPECT_NE(t.field(f), nullptr) << c.type << "." << f;
    }
    // Operations are looked up apart from fields, so the two reset calls need their own checks.
    EXPECT_NE(typeNamed("PatternystemScrip").op("Reseted"), nullptr);
    EXPECT_NE(typeNamed("BuildingScrip").op("Reset"), nullptr);
}

TEST(ItemRecord, FreshItemHoldsItsDefaults) {
    const game::Item item;
    EXPECT_EQ(item.colorPattern, (engine::Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(item.distanceZ, 1);
    EXPECT_EQ(item.distanceY, 1);
    EXPECT_EQ(item.typeItem, game::Item::TypeItem::Null);
    EXPECT_EQ(item.scoreAdd, 0);
    EXPECT_EQ(item.decreaseLife, 0);
    EXPECT_EQ(item.itemID, 0);
    EXPECT_EQ(item.speedMove, 0);
    EXPECT_EQ(item.duration, 0);
    EXPECT_EQ(item.itemEffectValue, 0);
    EXPECT_FALSE(item.itemActive || item.isEditing || item.useAbsorb || item.isSelect);
    // This handle is compared by its id with an empty one, while the references below are tested
    // as booleans.
    EXPECT_EQ(item.itemRotate.id(), engine::HandleId{});
    EXPECT_FALSE(item.effectHit || item.targetPref || item.point1 || item.point2 || item.point3 ||
                 item.textZ || item.textY);
    EXPECT_TRUE(item.scenePath.empty());
    EXPECT_EQ(item.position1, Vec3(0));
    EXPECT_EQ(item.position3, Vec3(0));
}

// A kind may be authored as a name or as its number, but it is written back as the name: 7 loads
// as ItemMultiply and is dumped as "ItemMultiply". An unknown name throws ContentError instead of
// falling back to a default.
TEST(ItemRecord, KindsReadAndWriteByNameAndNumber) {
    const engine::TypeInfo& t = typeNamed("Item");
    const engine::FieldInfo* kind = t.field("typeItem");
    ASSERT_NE(kind, nullptr);
    struct Case {
        nlohmann::json authored;
        game::Item::TypeItem expected;
        const char* written;
    } cases[] = {
        {"Coin", game::Item::TypeItem::Coin, "Coin"},
        {"Moving_Obstacle", game::Item::TypeItem::Moving_Obstacle, "Moving_Obstacle"},
        {"Obstacle_Roll", game::Item::TypeItem::Obstacle_Roll, "Obstacle_Roll"},
        {7, game::Item::TypeItem::ItemMultiply, "ItemMultiply"},
    };
    for (const Case& c : cases) {
        // A new item per case keeps a kind loaded earlier from satisfying the next check.
        game::Item item;
        engine::LoadContext ctx("test", nullptr, nullptr);
        kind->load(&item, c.authored, ctx);
        EXPECT_EQ(item.typeItem, c.expected) << c.authored;
        EXPECT_EQ(kind->dump(&item), c.written);
    }
    game::Item item;
    engine::LoadContext ctx("test", nullptr, nullptr);
    EXPECT_THROW(kind->load(&item, "Gem", ctx), engine::ContentError);
}

TEST(TrackInstances, LastCopyToStartIsTheInstance) {
    engine::World w;
    // The instances are static and outlive a single test, so they are cleared first; otherwise the
    // check before the first frame could see a copy left by another test.
    game::Item::instance = nullptr;
    game::BuildingScrip::instance = nullptr;
    w.createObject("a").addComponent<game::Item>();
    auto& b = w.createObject("b").addComponent<game::Item>();
    w.createObject("x").addComponent<game::BuildingScrip>();
    auto& y = w.createObject("y").addComponent<game::BuildingScrip>();
    EXPECT_FALSE(game::Item::instance) << "set before the first frame, not when created";
    w.step(kFrame);
    EXPECT_EQ(game::Item::instance.get(), &b);
    EXPECT_EQ(game::BuildingScrip::instance.get(), &y);
    // A copy added after the world is running takes over as well, once the next frame has started
    // it.
    auto& c = w.createObject("c").addComponent<game::Item>();
    w.step(kFrame);
    EXPECT_EQ(game::Item::instance.get(), &c);
}

// Detaching keeps the world position: floor z 32 plus local z 4 leaves the house at 36. Reset
// therefore doesn't move the building to the generator's parking place.
TEST(BuildingScrip, ResetFreesTheBuildingAndTakesItOffItsFloor) {
    engine::World w;
    engine::Object& floor = w.createObject("floor");
    floor.setPosition(Vec3(0, 0, 32));
    engine::Object& house = w.createObject("house", &floor);
    house.setLocalPosition(Vec3(3, 0, 4));
    auto& b = house.addComponent<game::BuildingScrip>();
    b.buildingActive = true;
    b.Reset();
    EXPECT_FALSE(b.buildingActive);
    EXPECT_EQ(house.parent(), nullptr);
    EXPECT_EQ(house.position(), Vec3(3, 0, 36));
}

TEST(ColliderSpawnScrip, LatchesOnceTheRunnerReachesItsZ) {
    struct Case {
        const char* what;
        float runnerZ;
        bool latched;
    } cases[] = {
        {"behind", 63.9f, false},
        {"level with it", 64, true},
        {"past it", 200, true},
    };
    for (const Case& c : cases) {
        engine::World w;
        engine::Object& root = w.createObject("marker");
        root.setPosition(Vec3(0, 0, 60));
        engine::Object& child = w.createObject("check", &root);
        // The check sits on a child, so its world z is 60 + 4 = 64. Comparing with the local 4 or
        // the root's 60 would wrongly latch for the runner at 63.9.
        child.setLocalPosition(Vec3(0, 0, 4));
        auto& check = child.addComponent<game::ColliderSpawnScrip>();
        engine::Object& runner = w.createObject("runner");
        runner.setTag("Player");
        runner.setPosition(Vec3(0, 0, c.runnerZ));

        w.step(kFrame);  // finds the runner, nothing more
        EXPECT_EQ(check.player.get(), &runner) << c.what;
        EXPECT_FALSE(check.isCollision) << c.what;
        // The comparison starts on the second frame and includes equality, so a runner at exactly
        // 64 latches.
        w.step(kFrame);
        EXPECT_EQ(check.isCollision, c.latched) << c.what;
        // Moving the runner far behind shows that the flag records a past crossing and not the
        // current position.
        runner.setPosition(Vec3(0, 0, -50));
        w.step(kFrame);
        EXPECT_EQ(check.isCollision, c.latched) << c.what << ": the check never clears the latch";
    }
}

TEST(ColliderSpawnScrip, WithoutARunnerNothingLatches) {
    engine::World w;
    auto& check = w.createObject("marker").addComponent<game::ColliderSpawnScrip>();
    // This object is well past the marker but has no "Player" tag, so distance alone must not
    // count. Three frames are enough, as a tagged runner would have latched on the second.
    w.createObject("bystander").setPosition(Vec3(0, 0, 500));
    for (int i = 0; i < 3; ++i) w.step(kFrame);
    EXPECT_FALSE(check.player);
    EXPECT_FALSE(check.isCollision);
}
