// The generator's check of authored data: lengths that cells index by, and
// templates that carry what their pools hold. Faults name the field.
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/ContentError.h"
#include "engine/core/TypeRegistry.h"
#include "tests/game/track/TrackFixture.h"

using namespace tracktest;

namespace {

// A change to a valid generator and the fault it must cause. The path leads from the component to
// the field, with list indices in between, as in patternItem/3/itemType_SubLeft; an empty path
// means that the check must not throw.
struct CheckCase {
    const char* what;
    std::function<void(TrackWorld&)> change;
    std::string path;  // "" = passes
    std::string fault;
};
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.what;
}

// Cells of kind 0 at height 0. They place nothing, which shows that the check goes by the length
// of a column, not by its content.
std::vector<engine::Vec2> cells(size_t n) {
    return std::vector<engine::Vec2>(n, engine::Vec2(0));
}

// Each case breaks one thing in an otherwise valid world, so the fault cannot come from elsewhere.
// The first case proves that the starting point passes. Indices in paths count from 0: the fixture
// has two building templates, so the one pushed behind them is building_Pref/2. Position lists are
// also compared with each other, since a slot or cell index must exist in all rows or columns
// alike.
const CheckCase kCheckCases[] = {
    {"the defaults pass", [](TrackWorld&) {}, "", ""},
    {"an item column longer than its positions",
     [](TrackWorld& t) {
         // The added patterns have the default 31 cells per column, so the 32nd cell in SubLeft of
         // pattern 3 is the sole fault.
         t.gen->patternItem.resize(4);
         t.gen->patternItem[3].itemType_SubLeft = cells(32);
     },
     "patternItem/3/itemType_SubLeft",
     "item pattern 3, column SubLeft: 32 cells but only 31 positions"},
    {"a building side longer than its positions",
     [](TrackWorld& t) {
         // Nine cells need nine positions, even though all of them are 0 and would place nothing.
         t.gen->patternBuilding.resize(2);
         t.gen->patternBuilding[1].stateBuilding_Right.assign(9, 0);
     },
     "patternBuilding/1/stateBuilding_Right",
     "building pattern 1, side Right: 9 cells but only 8 positions"},
    {"shorter pattern arrays are fine",
     [](TrackWorld& t) {
         // Cells missing at the end of a row or column are allowed, as no index then runs past the
         // positions.
         t.gen->patternItem[0].itemType_Right = cells(3);
         t.gen->patternBuilding[0].stateBuilding_Left = {1};
     },
     "", ""},
    {"short position lists bound the patterns",
     [](TrackWorld& t) {
         // All five lists shrink together, because different lengths would be reported as a fault
         // of their own. The default pattern with 31 cells is then too long in each column, and
         // the check names the first, Left.
         for (auto* list : {&t.gen->defaultPosItem_Left, &t.gen->defaultPosItem_SubLeft,
                            &t.gen->defaultPosItem_Middle, &t.gen->defaultPosItem_SubRight,
                            &t.gen->defaultPosItem_Right})
             list->resize(20);
         t.gen->patternItem = {Gen::SetItem{}};
     },
     "patternItem/0/itemType_Left", "item pattern 0, column Left: 31 cells but only 20 positions"},
    {"building rows of different lengths",
     [](TrackWorld& t) { t.gen->defaultPosBuilding_Right.pop_back(); }, "defaultPosBuilding_Right",
     "7 positions but defaultPosBuilding_Left has 8: both building rows need one per slot"},
    {"item columns of different lengths",
     [](TrackWorld& t) { t.gen->defaultPosItem_Middle.pop_back(); }, "defaultPosItem_Middle",
     "30 positions but defaultPosItem_Left has 31: all five item columns need the same cells"},
    {"no item pattern", [](TrackWorld& t) { t.gen->patternItem.clear(); }, "patternItem",
     "no item pattern (an all-zero one lays floors without items)"},
    {"no floors", [](TrackWorld& t) { t.gen->amountFloorSpawn = 0; }, "amountFloorSpawn",
     "at least one floor is needed, found 0"},
    {"a building template without its component",
     [](TrackWorld& t) { t.gen->building_Pref.push_back(t.templ("track/Floor")); },
     "building_Pref/2", "template \"track/Floor\" carries no BuildingScrip"},
    {"an item template without its component",
     [](TrackWorld& t) { t.gen->item_Pref[0] = t.templ("track/Building0"); }, "item_Pref/0",
     "template \"track/Building0\" carries no Item"},
    {"a spawn marker without its check",
     [](TrackWorld& t) { t.gen->spawnObj_Pref = t.templ("track/Floor"); }, "spawnObj_Pref",
     "template \"track/Floor\" carries no ColliderSpawnScrip on itself or a child"},
    {"no floor template", [](TrackWorld& t) { t.gen->floor_Pref = {}; }, "floor_Pref",
     "no floor template"},
};

}  // namespace

class AuthoredDataCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(AuthoredDataCheck, NamesTheFieldAndTheFault) {
    const CheckCase& c = GetParam();
    TrackWorld t;
    c.change(t);
    // Runs the check as registered for the type, without loading a scene or starting the
    // component.
    const engine::TypeInfo* type = engine::TypeRegistry::global().find("PatternystemScrip");
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(type->check);
    try {
        type->check(*t.gen);
        // Reached when the check did not throw, which is right only for cases with an empty path.
        // If such a case throws, the comparison in the handler fails and shows the path that was
        // found.
        EXPECT_EQ(c.path, "") << c.what << ": passed";
    } catch (const engine::CheckFailure& failure) {
        EXPECT_EQ(failure.path, c.path) << c.what;
        EXPECT_EQ(failure.fault, c.fault) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AuthoredDataCheck, ::testing::ValuesIn(kCheckCases));

namespace {

// A run scene holding only the generator, with the given item patterns.
std::string trackScene(const nlohmann::json& patternItem) {
    // The JSON library turns a braced list into an object if each element is a pair that starts
    // with a string, and into an array otherwise, so the nesting depth matters when adding fields.
    // The building row 1, 0, 1 asks for two copies of the one building kind per floor.
    return nlohmann::json{{"objects",
                           {{{"name", "Track"},
                             {"components",
                              {{{"type", "PatternystemScrip"},
                                {"floor_Pref", "track/Floor"},
                                {"spawnObj_Pref", "track/Marker"},
                                {"item_Pref", {"track/Item0"}},
                                {"building_Pref", {"track/Building0"}},
                                {"patternBuilding", {{{"stateBuilding_Left", {1, 0, 1}}}}},
                                {"patternItem", patternItem}}}}}}}}
        .dump();
}

// Builds n cells as pairs of kind and height, with height 0. Starting from array() makes n = 0
// give an empty array instead of null.
nlohmann::json column(size_t n, float kind) {
    nlohmann::json a = nlohmann::json::array();
    for (size_t i = 0; i < n; ++i) a.push_back({kind, 0});
    return a;
}

}  // namespace

TEST(AuthoredDataCheck, ASceneWithABadPatternIsRefusedWhole) {
    TrackWorld t;
    nlohmann::json patterns = nlohmann::json::array();
    // Columns of exactly 31 cells are at the limit and still valid, so the check has to get past
    // three good patterns to the fault in the fourth.
    for (int p = 0; p < 4; ++p) patterns.push_back({{"itemType_Left", column(31, 1)}});
    patterns[3]["itemType_SubLeft"] = column(32, 0);
    t.files.write("scenes/BadTrack.json", trackScene(patterns));
    try {
        t.world.loadSceneNow("BadTrack");
        FAIL() << "the scene loaded";
    } catch (const engine::ContentError& e) {
        EXPECT_EQ(e.file(), "scenes/BadTrack.json");
        // The loader puts the place of the component in the scene file before the path from the
        // check, so the author sees the full way to the field.
        EXPECT_EQ(e.path(), "/objects/0/components/0/patternItem/3/itemType_SubLeft");
        EXPECT_EQ(e.fault(), "item pattern 3, column SubLeft: 32 cells but only 31 positions");
    }
    // Nothing of the refused scene joined the world; what was there stays.
    EXPECT_EQ(t.world.objects().size(), 2u);
    EXPECT_EQ(t.world.find("Track"), &t.gen->object());
}

TEST(AuthoredDataCheck, AuthoredPatternsReplaceTheDefaultsAndRun) {
    TrackWorld t;
    t.files.write("scenes/Track.json", trackScene({{{"itemType_Middle", column(2, 1)}}}));
    t.world.loadSceneNow("Track");
    // The scene brings its own generator, so it is looked up by name; t.gen is the one that the
    // fixture built in code.
    Gen* gen = t.world.find("Track")->getComponent<Gen>();
    ASSERT_NE(gen, nullptr);
    // An authored list replaces the default list as a whole, but inside a pattern each field that
    // the scene leaves out keeps its default.
    ASSERT_EQ(gen->patternItem.size(), 1u);
    EXPECT_EQ(gen->patternItem[0].itemType_Middle.size(), 2u);
    EXPECT_EQ(gen->patternItem[0].itemType_Left.size(), 31u)
        << "unauthored columns keep their cells";
    EXPECT_EQ(gen->defaultPosItem_Left.size(), 31u);
    while (!gen->loadingComplete) t.step();
    // Two Middle cells per floor give 4 * 2 + 1 = 9 copies, and the two building cells of the
    // scene give 9 as well.
    EXPECT_EQ(gen->amountItemSpawn, std::vector<int>{9});
    EXPECT_EQ(gen->amountBuildingSpawn, std::vector<int>{9});
    EXPECT_EQ(gen->queneFloor[0].getItem.size(), 2u);
    EXPECT_EQ(gen->queneFloor[0].getBuilding.size(), 2u);
}

TEST(AuthoredDataCheck, AGeneratorBuiltInCodeIsCheckedWhenItStarts) {
    TrackWorld t;
    // No scene file is involved here, so the check runs when the component starts, in the first
    // step. The fault then leaves step() as std::invalid_argument, with the component and object
    // named in front of the path.
    t.gen->patternBuilding[0].stateBuilding_Left.assign(12, 1);
    try {
        t.step();
        FAIL() << "started";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(),
                     "PatternystemScrip on \"Track\": patternBuilding/0/stateBuilding_Left: "
                     "building pattern 0, side Left: 12 cells but only 8 positions");
    }
}
