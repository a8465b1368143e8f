// The run scene's authored track: the real GamePlay scene loads to completion
// with pools sized from its patterns, its templates carry what their roles
// need, every item pattern leaves the runner a fair path, and the grid form of
// item patterns reports its faults where they are.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/ContentError.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Assets.h"
#include "game/run/GameAttribute.h"
#include "game/track/BuildingScrip.h"
#include "game/track/ColliderSpawnScrip.h"
#include "game/track/Item.h"
#include "game/track/PatternFormat.h"
#include "game/track/PatternystemScrip.h"
#include "support/Run.h"

namespace fs = std::filesystem;
using nlohmann::json;
using Gen = game::PatternystemScrip;
using TypeItem = game::Item::TypeItem;
using engine::Vec3;

namespace {

// Sixty steps make one simulated second, which the loading test and the recycle budget both use to
// turn time into frames.
constexpr double kFrame = 1.0 / 60;

// The runner and run the track is laid out for.
constexpr float kTopSpeed = 20;         // the run driver's speedMax, units per second
constexpr float kRunnerRadius = 0.35f;  // the runner's capsule
constexpr float kRunnerHeight = 1.7f;
// This height also decides whether a kind blocks its lane: a solid obstacle whose top is at 1.2 or
// more counts as one the runner must go round.
constexpr float kJumpClearance = 1.2f;  // feet height at the top of a jump
constexpr float kRollHeight = 0.9f;     // what a rolling runner shows of itself
constexpr float kStepOffset = 0.3f;     // the mover walks up anything lower
// From one obstacle row to the next: time to see it and jump, roll or change
// one lane; every further lane change it forces takes one more slide.
constexpr double kReactSeconds = 0.5;
constexpr double kLaneChangeSeconds = 0.3;  // 1.8 units at 6 units per second

fs::path assetsRoot() {
    return engine::Assets::defaultRoot();
}

// A file that cannot be opened gives an empty stream, so the parse throws instead of handing back
// an empty document.
json readJsonFile(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// The pattern files the scene pulls in, in its order.
std::vector<std::string> sceneIncludes(const char* field) {
    const json scene = readJsonFile(assetsRoot() / "scenes/GamePlay.json");
    std::vector<std::string> files;
    // Objects without components fall back to an empty array. The lookups below are on const json,
    // which cannot add a missing key, so a generator component has to hold the field that is asked
    // for.
    for (const json& o : scene["objects"])
        for (const json& c : o.value("components", json::array()))
            if (c["type"] == "PatternystemScrip")
                for (const json& entry : c[field])
                    files.push_back(entry["$include"].get<std::string>());
    return files;
}

// Runs the engine's codec for R over one asset file with no World around it, so a test can compare
// what the file says with what the scene loaded. The relative path is also what the context is
// given as the file's name.
template <class R>
R decode(const std::string& file) {
    R r;
    engine::LoadContext ctx(file, nullptr, nullptr);
    engine::Codec<R>::load(r, readJsonFile(assetsRoot() / file), ctx);
    return r;
}

// ---- boxes in the item's own space (copies are made at the origin, unrotated)

struct Box {
    Vec3 min, max;
    float width() const { return max.x - min.x; }
};

// Works in world space, which equals the item's own space only for a copy at the origin. Size
// takes the object's accumulated scale: a side of 2 under a scale of 0.5 gives a half extent of
// 0.5. Rotation is not applied to the extents, so a turned part would get the wrong box.
Box boxOf(const engine::BoxCollider& c) {
    const engine::Object& o = c.object();
    const Vec3 half = c.size * o.lossyScale() * 0.5f;
    const Vec3 mid = o.transformPoint(c.center);
    return {mid - half, mid + half};
}

// The object's own colliders are in the result along with those of its parts, and callers compare
// object() with the root to tell them apart.
std::vector<engine::Collider*> collidersOf(const engine::Object& o) {
    std::vector<engine::Collider*> out;
    o.getComponentsInChildren(out, true);
    return out;
}

// ---- the real scene

struct GamePlay {
    engine::World world;
    Gen* gen = nullptr;

    // Only loads the scene. No frame has run when the constructor returns, so fields set in the
    // scene file can be read at once, while pool sizes and floors need step() first.
    GamePlay() {
        world.loadSceneNow("GamePlay");
        gen = world.findFirst<Gen>();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(kFrame);
    }
    // The world owns the copy, so the reference is good only while this GamePlay lives.
    engine::Object& copy(const engine::TemplateRef& t) {
        return world.instantiate(*t, Vec3(0), engine::Quat(1, 0, 0, 0));
    }
};

// What each item kind number means on the road, read from the scene's templates.
struct KindInfo {
    std::string templ;
    TypeItem type = TypeItem::Null;
    bool obstacle = false;
    // For a row of the road this is what closes a lane. A low barrier or a roll bar is an obstacle
    // too, but leaves its lane open.
    bool blocks = false;  // cannot be jumped or rolled: the lane must be left
    float speedMove = 0;
};

// Loads the real scene once, on the first call, and keeps plain values from it, so nothing in the
// result points into the world that is gone afterwards. Entries stay in item_Pref order: kind n is
// at index n - 1.
const std::vector<KindInfo>& kinds() {
    static const std::vector<KindInfo> cached = [] {
        GamePlay g;
        std::vector<KindInfo> out;
        for (const engine::TemplateRef& t : g.gen->item_Pref) {
            engine::Object& o = g.copy(t);
            // Relies on each item template having an Item on its root object.
            const game::Item& item = *o.getComponent<game::Item>();
            KindInfo k{t->name, item.typeItem};
            k.obstacle = item.typeItem == TypeItem::Obstacle ||
                         item.typeItem == TypeItem::Obstacle_Roll ||
                         item.typeItem == TypeItem::Moving_Obstacle;
            // Highest point of the solid boxes. Triggers are left out because they do not stand in
            // the runner's way, and an obstacle with no solid box keeps 0 and so counts as
            // jumpable.
            float top = 0;
            for (engine::Collider* c : collidersOf(o))
                if (auto* box = dynamic_cast<engine::BoxCollider*>(c); box && !box->isTrigger)
                    top = std::max(top, boxOf(*box).max.y);
            // A moving obstacle blocks whatever its height. A still one blocks from the jump
            // height up: a top of 1.0 leaves the lane open, a top of 1.2 closes it. Obstacle_Roll
            // is not named here because a roll passes it.
            k.blocks = item.typeItem == TypeItem::Moving_Obstacle ||
                       (item.typeItem == TypeItem::Obstacle && top >= kJumpClearance);
            k.speedMove = item.speedMove;
            out.push_back(k);
        }
        return out;
    }();
    return cached;
}

// ---- pattern geometry

constexpr int kRows = 31;
constexpr int kLaneColumns[3] = {0, 2, 4};  // Left, Middle, Right among the five
// Pointers to members let loops address the five columns by number. The order runs left to right
// and must match kColumnNames, and kLaneColumns picks the lanes out of it by index.
std::vector<engine::Vec2> Gen::SetItem::*const kColumns[5] = {
    &Gen::SetItem::itemType_Left, &Gen::SetItem::itemType_SubLeft, &Gen::SetItem::itemType_Middle,
    &Gen::SetItem::itemType_SubRight, &Gen::SetItem::itemType_Right};
const char* const kColumnNames[5] = {"Left", "SubLeft", "Middle", "SubRight", "Right"};

// A cell holds the kind in x and the height in y. The cast drops any fraction, and the row is not
// range checked, so the pattern's columns must have all kRows entries.
int kindAt(const Gen::SetItem& p, int column, int row) {
    return static_cast<int>((p.*kColumns[column])[static_cast<size_t>(row)].x);
}
// Null stands for an empty cell (0) as well as for a number outside the scene's kinds. Kind 1 is
// the first entry.
const KindInfo* infoOf(int kind) {
    return kind >= 1 && kind <= static_cast<int>(kinds().size()) ? &kinds()[kind - 1] : nullptr;
}

// A row holding obstacles, with the lanes (0 left .. 2 right) the runner can
// pass it in.
struct Wall {
    // Row 0 is the far end of the floor and row 30 the near end, so a larger number is met sooner.
    int row;
    std::vector<int> open;
    float approach = 0;  // speed of a moving obstacle coming at the runner
};

// Reduces a pattern to the rows that matter for timing. With T in the left lane, B in the middle
// and nothing on the right, the row becomes a wall with open lanes {1, 2}: the barrier can be
// jumped, the tall block cannot.
std::vector<Wall> wallsOf(const Gen::SetItem& p) {
    std::vector<Wall> walls;
    // Counting down puts the nearest wall first. Both gap checks depend on this order, and the
    // check across floors takes front() as the near wall and back() as the far one.
    for (int row = kRows - 1; row >= 0; --row) {  // in the order the runner meets them
        Wall w{row, {}};
        bool any = false;
        for (int lane = 0; lane < 3; ++lane) {
            const KindInfo* k = infoOf(kindAt(p, kLaneColumns[lane], row));
            if (k && k->obstacle) any = true;
            // Only blocking kinds add speed, and the fastest one in the row counts, since it
            // shortens the time left the most.
            if (k && k->blocks) w.approach = std::max(w.approach, k->speedMove);
            if (!k || !k->blocks) w.open.push_back(lane);
        }
        // A row with only coins or power-ups asks nothing of the runner and is dropped.
        if (any) walls.push_back(w);
    }
    return walls;
}

// Units of road the runner needs between two walls at top speed.
double neededGap(const Wall& from, const Wall& to) {
    // Takes the worst case: for each lane the runner may be in after the first wall, the distance
    // to the nearest open lane of the second, and then the largest of these.
    int changes = 0;
    for (int p : from.open) {
        // Two lanes lie at most 2 apart, so 3 is a start value that any open lane beats.
        int nearest = 3;
        for (int q : to.open) nearest = std::min(nearest, std::abs(p - q));
        changes = std::max(changes, nearest);
    }
    // The first lane change is already part of the reaction time. From open {0} to open {2} takes
    // 2 changes, so 0.5 + 0.3 = 0.8 seconds, or 16 units at speed 20. An obstacle approaching at 5
    // raises that to 20 units.
    const double seconds = kReactSeconds + kLaneChangeSeconds * std::max(0, changes - 1);
    return seconds * (kTopSpeed + to.approach);
}

struct PatternFile {
    std::string file;
    Gen::SetItem pattern;
};
// GoogleTest finds PrintTo through the argument's type and uses it to show the parameter in
// messages. Without it the struct would be printed as raw bytes. The other case types below have
// one for the same reason.
void PrintTo(const PatternFile& p, std::ostream* os) {
    *os << p.file;
}

// Called while GoogleTest registers the parameterised tests, before any of them runs, so a pattern
// file that fails to decode stops the run there and not inside a named test.
std::vector<PatternFile> itemPatternFiles() {
    std::vector<PatternFile> out;
    for (const auto& e : fs::directory_iterator(assetsRoot() / "patterns/items"))
        if (e.path().extension() == ".json") {
            const std::string rel = "patterns/items/" + e.path().filename().string();
            out.push_back({rel, decode<Gen::SetItem>(rel)});
        }
    // Directory iteration has no defined order. Sorting keeps the order of the tests the same on
    // each machine.
    std::sort(out.begin(), out.end(),
              [](const PatternFile& a, const PatternFile& b) { return a.file < b.file; });
    return out;
}

// GoogleTest takes only letters, digits and underscores in a test name. Names must also be unique,
// so files called a-b.json and a_b.json could not stand side by side: both would become a_b.
std::string testName(const ::testing::TestParamInfo<PatternFile>& info) {
    std::string n = fs::path(info.param.file).stem().string();
    std::replace_if(
        n.begin(), n.end(), [](char ch) { return !std::isalnum(ch); }, '_');
    return n;
}

// Pool size rule: most cells (lanes only) one pattern asks for a kind, × floors, + 1.
template <class P, class F>
std::vector<int> poolSizes(const std::vector<P>& patterns, size_t kindCount, int floors,
                           F countsOf) {
    // The largest demand of any single pattern is enough per floor, because a floor carries one
    // pattern at a time. If the fullest pattern has 10 of a kind and there are 4 floors, the size
    // is 10 * 4 + 1 = 41. A kind no pattern uses still gets 1.
    std::vector<int> most(kindCount, 0);
    for (const P& p : patterns) {
        const std::vector<int> counts = countsOf(p);
        for (size_t k = 0; k < kindCount; ++k) most[k] = std::max(most[k], counts[k]);
    }
    for (int& m : most) m = m * floors + 1;
    return most;
}

// With lanesOnly the two columns between the lanes are skipped, as the pool rule wants. Numbers
// outside 1 to kindCount, such as the 0 of an empty cell, are not counted.
std::vector<int> itemCounts(const Gen::SetItem& p, size_t kindCount, bool lanesOnly) {
    std::vector<int> counts(kindCount, 0);
    for (int column = 0; column < 5; ++column) {
        if (lanesOnly && (column == 1 || column == 3)) continue;
        for (int row = 0; row < kRows; ++row) {
            const int k = kindAt(p, column, row);
            if (k >= 1 && k <= static_cast<int>(kindCount)) ++counts[static_cast<size_t>(k - 1)];
        }
    }
    return counts;
}

}  // namespace

// ---------------------------------------------------------------- loading

TEST(GamePlayTrack, LoadsToCompletionInTheFramesItsPoolsTake) {
    GamePlay g;
    ASSERT_NE(g.gen, nullptr);
    ASSERT_NE(g.world.findFirst<game::GameAttribute>(), nullptr);
    EXPECT_EQ(g.world.find("PatternSystem"), &g.gen->object());

    int frames = 0;
    // The cap turns a generator that does not finish into a failed assertion below instead of an
    // endless loop.
    while (!g.gen->loadingComplete && frames < 5000) {
        g.step();
        ++frames;
    }
    ASSERT_TRUE(g.gen->loadingComplete);
    EXPECT_EQ(g.gen->loadingPercent, 100);

    // 2 frames of sizing, one a copy plus one a template, one a floor made and
    // one a floor laid, one more, then the second's wait.
    auto sum = [](const std::vector<int>& v) {
        int s = 0;
        for (int x : v) s += x;
        return s;
    };
    const int floors = g.gen->amountFloorSpawn;
    // The frame count is exact, so a change in how the generator spreads its work over frames has
    // to be matched here. With 4 floors, the parts that do not depend on pools or templates come
    // to 2 + 2 * 4 + 1 + 60 = 71. Rounding keeps the last second at 60 whole frames.
    const int expected = 2 + sum(g.gen->amountBuildingSpawn) +
                         static_cast<int>(g.gen->building_Pref.size()) +
                         sum(g.gen->amountItemSpawn) + static_cast<int>(g.gen->item_Pref.size()) +
                         2 * floors + 1 + static_cast<int>(std::lround(1.0 / kFrame));
    EXPECT_EQ(frames, expected);
    EXPECT_LE(frames, 600) << "the loading bar should not take more than ten seconds";

    // The queue runs from near to far, and its first floor stands one floor length ahead of the
    // origin, not on it.
    ASSERT_EQ(g.gen->queneFloor.size(), static_cast<size_t>(floors));
    for (int i = 0; i < floors; ++i)
        EXPECT_EQ(g.gen->queneFloor[static_cast<size_t>(i)].floorObj->position().z,
                  g.gen->nextPosFloor * static_cast<float>(i + 1));
}

TEST(GamePlayTrack, PoolsFollowTheRuleOverThePatternFiles) {
    GamePlay g;
    g.step(2);  // sizes are known after two frames

    // The expected sizes come from the files as decoded here, not from the generator's own pattern
    // lists, so a pattern lost or misread in loading would show up as a difference.
    std::vector<Gen::SetItem> items;
    for (const std::string& f : sceneIncludes("patternItem"))
        items.push_back(decode<Gen::SetItem>(f));
    std::vector<Gen::SetBuilding> buildings;
    for (const std::string& f : sceneIncludes("patternBuilding"))
        buildings.push_back(decode<Gen::SetBuilding>(f));
    EXPECT_GE(items.size(), 30u);
    EXPECT_GE(buildings.size(), 12u);
    // Equal counts are asserted first, since the pool sizes below would mean little if the two
    // sides held different sets of patterns.
    ASSERT_EQ(g.gen->patternItem.size(), items.size());
    ASSERT_EQ(g.gen->patternBuilding.size(), buildings.size());

    const size_t itemKinds = g.gen->item_Pref.size();
    const size_t buildingKinds = g.gen->building_Pref.size();
    const int floors = g.gen->amountFloorSpawn;
    EXPECT_EQ(g.gen->amountItemSpawn,
              poolSizes(items, itemKinds, floors,
                        [&](const Gen::SetItem& p) { return itemCounts(p, itemKinds, true); }));
    EXPECT_EQ(g.gen->amountBuildingSpawn,
              poolSizes(buildings, buildingKinds, floors, [&](const Gen::SetBuilding& p) {
                  // Buildings have no in-between columns, so both sides of the road count in full.
                  std::vector<int> counts(buildingKinds, 0);
                  for (const auto* side : {&p.stateBuilding_Left, &p.stateBuilding_Right})
                      for (int cell : *side)
                          if (cell >= 1 && cell <= static_cast<int>(buildingKinds))
                              ++counts[static_cast<size_t>(cell - 1)];
                  return counts;
              }));
}

// ---------------------------------------------------------------- templates

namespace {

// One row per item kind. The fields callback holds the checks that only make sense for that kind,
// while the test body covers what the kinds share.
struct ItemCase {
    const char* templ;
    char letter;  // in the default legend
    TypeItem type;
    std::function<void(const game::Item&)> fields;
};
void PrintTo(const ItemCase& c, std::ostream* os) {
    *os << c.templ;
}

// Both ends are allowed. The jump and magnet cases use this check as it is, and the sprint and
// multiply cases call it before their own.
auto durationBetween8And15 = [](const game::Item& i) {
    EXPECT_GE(i.duration, 8);
    EXPECT_LE(i.duration, 15);
};

// The order of the rows is free, because the test finds the template through the legend letter. A
// new item kind in the scene needs a row here and a letter in the default legend, or
// EveryItemKindOfTheSceneHasACase fails.
const ItemCase kItemCases[] = {
    {"track/items/Coin", 'C', TypeItem::Coin,
     [](const game::Item& i) { EXPECT_EQ(i.scoreAdd, 1); }},
    {"track/items/Barrier", 'B', TypeItem::Obstacle,
     [](const game::Item& i) { EXPECT_EQ(i.decreaseLife, 1); }},
    {"track/items/RollBar", 'R', TypeItem::Obstacle_Roll,
     [](const game::Item& i) { EXPECT_EQ(i.decreaseLife, 1); }},
    {"track/items/TallBlock", 'T', TypeItem::Obstacle,
     [](const game::Item& i) { EXPECT_EQ(i.decreaseLife, 1); }},
    {"track/items/MovingObstacle", 'M', TypeItem::Moving_Obstacle,
     [](const game::Item& i) {
         EXPECT_EQ(i.decreaseLife, 1);
         EXPECT_GT(i.speedMove, 0);
     }},
    {"track/items/ItemJump", 'J', TypeItem::ItemJump, durationBetween8And15},
    {"track/items/ItemSprint", 'S', TypeItem::ItemSprint,
     [](const game::Item& i) {
         durationBetween8And15(i);
         EXPECT_GT(i.itemEffectValue, kTopSpeed) << "a sprint must be faster than the run";
     }},
    {"track/items/ItemMagnet", 'U', TypeItem::ItemMagnet, durationBetween8And15},
    {"track/items/ItemMultiply", 'X', TypeItem::ItemMultiply,
     [](const game::Item& i) {
         durationBetween8And15(i);
         EXPECT_EQ(i.itemEffectValue, 2);
     }},
};

}  // namespace

class ItemTemplate : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemTemplate, IsTaggedAndCarriesItsKindAtItsLegendLetter) {
    const ItemCase& c = GetParam();
    GamePlay g;
    const int kind = game::defaultItemLegend().at(c.letter);
    // Has to be an assertion that ends the test, because the next line indexes with this number.
    ASSERT_LE(kind, static_cast<int>(g.gen->item_Pref.size()));
    const engine::TemplateRef& t = g.gen->item_Pref[static_cast<size_t>(kind - 1)];
    EXPECT_EQ(t->name, c.templ) << "legend letter " << c.letter << " is kind " << kind;

    engine::Object& o = g.copy(t);
    EXPECT_EQ(o.tag(), "Item");
    const game::Item* item = o.getComponent<game::Item>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->typeItem, c.type);
    c.fields(*item);

    // The runner's handlers read the tag and the Item of the object whose
    // trigger they touched, so every trigger sits on the Item's own object.
    bool ownTrigger = false;
    // Two things are checked: the expectation inside the loop rejects a trigger on a child part,
    // and ownTrigger catches a template that has no trigger at all.
    for (engine::Collider* col : collidersOf(o)) {
        if (!col->isTrigger) continue;
        EXPECT_EQ(&col->object(), &o) << "a trigger on a part of " << c.templ;
        if (&col->object() == &o) ownTrigger = true;
    }
    EXPECT_TRUE(ownTrigger);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ItemTemplate, ::testing::ValuesIn(kItemCases));

TEST(GamePlayTrack, EveryItemKindOfTheSceneHasACase) {
    std::set<std::string> covered;
    for (const ItemCase& c : kItemCases) covered.insert(c.templ);
    for (const KindInfo& k : kinds()) EXPECT_TRUE(covered.count(k.templ)) << k.templ;
    // The name check above finds kinds that lack a case. Equal counts cover the other direction,
    // so a case for a kind the scene has dropped does not linger.
    EXPECT_EQ(kinds().size(), std::size(kItemCases));
    // One letter per kind: a kind without a letter could not be written in a grid without its own
    // legend.
    EXPECT_EQ(game::defaultItemLegend().size(), kinds().size());
}

namespace {

struct ObstacleCase {
    const char* templ;
    bool jumpable;  // a runner at the top of a jump clears the body
};
void PrintTo(const ObstacleCase& c, std::ostream* os) {
    *os << c.templ;
}

// RollBar is tested on its own because it has no solid body, which this test requires.
const ObstacleCase kSolidObstacles[] = {
    {"track/items/Barrier", true},
    {"track/items/TallBlock", false},
    {"track/items/MovingObstacle", false},
};

}  // namespace

class SolidObstacle : public ::testing::TestWithParam<ObstacleCase> {};

// A solid body stops the runner and bumps it back from the sides without
// harm; only the thin trigger on the face toward the runner is a hit.
TEST_P(SolidObstacle, HitsOnlyFromTheFrontBelowItsTop) {
    const ObstacleCase& c = GetParam();
    // An empty world with the project's assets is enough, since only the template itself is
    // examined and no scene has to load.
    engine::World world;
    engine::Object& o =
        world.instantiate(world.assets().templ(world, c.templ), Vec3(0), engine::Quat(1, 0, 0, 0));

    std::vector<engine::BoxCollider*> triggers, bodies;
    for (engine::Collider* col : collidersOf(o)) {
        auto* box = dynamic_cast<engine::BoxCollider*>(col);
        // The following line reads through box, so a collider of another shape must end the test
        // here.
        ASSERT_NE(box, nullptr) << c.templ << " uses boxes only";
        (box->isTrigger ? triggers : bodies).push_back(box);
    }
    // Exactly one of each is asserted because the checks below look at index 0 only.
    ASSERT_EQ(triggers.size(), 1u);
    ASSERT_EQ(bodies.size(), 1u);
    const engine::Object& bodyObject = bodies[0]->object();
    EXPECT_NE(&bodyObject, &o) << "the body is a part, so touching it is no hit";
    EXPECT_EQ(bodyObject.tag(), "Untagged");
    EXPECT_EQ(bodyObject.getComponent<game::Item>(), nullptr);

    const Box front = boxOf(*triggers[0]);
    const Box body = boxOf(*bodies[0]);
    EXPECT_LE(front.max.z - front.min.z, 0.3f) << "thin";
    EXPECT_LT(front.min.z, body.min.z) << "stands out in front of the body";
    EXPECT_GE(front.max.z, body.min.z) << "and touches it: a runner stopped by the body is in it";
    EXPECT_LT(front.max.y, body.max.y) << "a runner landing on top is not hit";
    EXPECT_LE(front.min.y, 0.0f) << "reaches down to the road";
    EXPECT_FLOAT_EQ(front.width(), body.width());
    // Lane centres are 1.8 apart, so with a runner radius of 0.35 the body may reach less than
    // 1.45 to either side. Taking the larger of the two sides also covers a body that is not
    // centred.
    EXPECT_LT(std::max(body.max.x, -body.min.x) + kRunnerRadius, 1.8f)
        << "a runner in the next lane passes by";
    EXPECT_GE(body.min.y, 0.0f);
    EXPECT_GT(body.max.y, kStepOffset) << "the mover would walk up it";
    // Uses the same height as the blocks flag in kinds(), so the fairness tests and the template
    // agree on what can be jumped. A top of exactly 1.2 passes neither branch.
    if (c.jumpable)
        EXPECT_LT(body.max.y, kJumpClearance);
    else
        EXPECT_GT(body.max.y, kJumpClearance);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, SolidObstacle, ::testing::ValuesIn(kSolidObstacles));

TEST(GamePlayTrack, ARollBarIsATriggerOnlyARollPassesUnder) {
    engine::World world;
    engine::Object& o = world.instantiate(world.assets().templ(world, "track/items/RollBar"),
                                          Vec3(0), engine::Quat(1, 0, 0, 0));
    const std::vector<engine::Collider*> colliders = collidersOf(o);
    // A single collider, on the root and a trigger, means nothing solid stops a rolling runner.
    ASSERT_EQ(colliders.size(), 1u);
    auto* bar = dynamic_cast<engine::BoxCollider*>(colliders[0]);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isTrigger) << "the runner's collider does not shrink in a roll";
    EXPECT_EQ(&bar->object(), &o);
    const Box b = boxOf(*bar);
    // The underside has to lie between the rolling height of 0.9 and the standing height of 1.7.
    // An underside at 1.0, for example, lets a roll through and catches a run.
    EXPECT_GT(b.min.y, kRollHeight) << "clear of a rolling runner";
    EXPECT_LT(b.min.y, kRunnerHeight) << "a running runner runs into it";
    // Feet reach 1.2 at the top of a jump, so a bar ending lower could simply be jumped over.
    EXPECT_GT(b.max.y, kJumpClearance) << "a jumping runner still meets it";
}

TEST(GamePlayTrack, FloorMarkerAndBuildingsFitTheRoad) {
    GamePlay g;
    engine::Object& floor = g.copy(g.gen->floor_Pref);
    EXPECT_EQ(floor.layer(), *g.world.assets().layerByName("Ground"));
    const auto* ground = floor.getComponent<engine::BoxCollider>();
    ASSERT_NE(ground, nullptr);
    EXPECT_FALSE(ground->isTrigger);
    const Box road = boxOf(*ground);
    // The road surface is at height 0, which the obstacle checks above and the cell heights of the
    // patterns take for granted.
    EXPECT_FLOAT_EQ(road.max.y, 0);
    // Floors are laid nextPosFloor apart, so a shorter box would leave a gap between two floors
    // and a longer one would overlap the next.
    EXPECT_FLOAT_EQ(road.max.z - road.min.z, g.gen->nextPosFloor);
    EXPECT_FLOAT_EQ(road.min.z, -g.gen->nextPosFloor / 2) << "centred on the floor's origin";
    // The outer lane's centre is 1.8 from the middle and half a lane adds 0.9, so the road must
    // reach at least 2.7 to each side. The symmetry check below extends this to the right.
    EXPECT_LE(road.min.x, -(1.8f + 1.8f / 2)) << "the lanes and a sidewalk";
    EXPECT_FLOAT_EQ(road.min.x, -road.max.x);

    engine::Object& marker = g.copy(g.gen->spawnObj_Pref);
    EXPECT_NE(marker.getComponent<game::ColliderSpawnScrip>(), nullptr)
        << "on the root: the recycle starts where the marker stands";

    std::set<std::string> names;
    ASSERT_GE(g.gen->building_Pref.size(), 6u);
    for (const engine::TemplateRef& t : g.gen->building_Pref) {
        engine::Object& b = g.copy(t);
        // insert reports false for a name already in the set, so two building templates that share
        // an objectName fail here.
        EXPECT_TRUE(names.insert(t->objectName).second) << t->name;
        EXPECT_NE(b.getComponent<game::BuildingScrip>(), nullptr) << t->name;
        // Slots stand 3 off the centre line, 4 apart; left ones are turned
        // round, so a building reaches away from the road along its own +x.
        for (engine::Collider* c : collidersOf(b)) {
            auto* box = dynamic_cast<engine::BoxCollider*>(c);
            ASSERT_NE(box, nullptr);
            const Box fp = boxOf(*box);
            EXPECT_GE(fp.min.x, 0.0f) << t->name << " reaches into the road";
            EXPECT_LE(fp.max.z - fp.min.z, 4.0f) << t->name << " overlaps the next slot";
            // Buildings on the left are turned half round, which swaps the two ends in z. Only a
            // box centred on its slot covers the same stretch of road both ways.
            EXPECT_FLOAT_EQ(fp.min.z, -fp.max.z) << t->name;
        }
    }
}

// ---------------------------------------------------------------- fairness

class ItemPatternFile : public ::testing::TestWithParam<PatternFile> {};

TEST_P(ItemPatternFile, LeavesAFairPathOnEveryRow) {
    const Gen::SetItem& p = GetParam().pattern;
    for (int row = 0; row < kRows; ++row) {
        int open = 0;
        for (int column = 0; column < 5; ++column) {
            // Reads the raw cell and not kindAt, because the truncated number would hide a
            // fraction: 2.5 would pass as kind 2.
            const engine::Vec2 cell = (p.*kColumns[column])[static_cast<size_t>(row)];
            const std::string where =
                std::string(kColumnNames[column]) + " row " + std::to_string(row);
            if (cell.x == 0) continue;
            const KindInfo* k = infoOf(static_cast<int>(cell.x));
            // Ends the test on a bad cell, since the checks after it read through k.
            ASSERT_TRUE(k && cell.x == std::floor(cell.x)) << where << ": no kind " << cell.x;
            if (k->obstacle) {
                EXPECT_TRUE(column % 2 == 0) << where << ": obstacles stand on lanes only";
                EXPECT_EQ(cell.y, 0) << where << ": obstacles stand on the road";
            } else {
                EXPECT_LE(cell.y, kJumpClearance) << where << ": out of a jump's reach";
            }
            // Higher rows are nearer the runner, and the obstacle travels that way. An M in row 10
            // of a lane therefore needs rows 11 to 30 of the same column empty, or it would run
            // through whatever stands there.
            if (k->type != TypeItem::Moving_Obstacle) continue;
            for (int nearer = row + 1; nearer < kRows; ++nearer)
                EXPECT_EQ(kindAt(p, column, nearer), 0)
                    << where << ": a moving obstacle runs down an open lane, but row " << nearer
                    << " holds something";
        }
        // Only the three lanes count here; an empty cell between lanes is no way through. Jumpable
        // and rollable obstacles leave their lane open.
        for (int lane : kLaneColumns) {
            const KindInfo* k = infoOf(kindAt(p, lane, row));
            if (!k || !k->blocks) ++open;
        }
        EXPECT_GE(open, 1) << "row " << row << " blocks all three lanes";
    }

    // Whatever is neither an obstacle nor a coin counts as a power-up, and all five columns are
    // searched.
    int powerUps = 0;
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < kRows; ++row)
            if (const KindInfo* k = infoOf(kindAt(p, column, row));
                k && !k->obstacle && k->type != TypeItem::Coin)
                ++powerUps;
    EXPECT_LE(powerUps, 1) << "power-ups are rare";

    const std::vector<Wall> walls = wallsOf(p);
    // Compares each wall with the one met just before it. Rows stand one unit apart, so the row
    // difference can be held against a distance directly. Two walls with the same open lanes and
    // nothing moving need 0.5 * 20 = 10 rows.
    for (size_t i = 1; i < walls.size(); ++i) {
        const double gap = walls[i - 1].row - walls[i].row;
        EXPECT_GE(gap, neededGap(walls[i - 1], walls[i]))
            << "obstacle rows " << walls[i - 1].row << " and " << walls[i].row;
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, ItemPatternFile, ::testing::ValuesIn(itemPatternFiles()),
                         testName);

TEST(GamePlayTrack, ObstacleRowsStayFarEnoughApartAcrossFloors) {
    // Patterns are drawn independently, so any pattern may follow any other:
    // the far end of one floor meets the near end of the next.
    const std::vector<PatternFile> files = itemPatternFiles();
    // The temporary scene is gone at the end of this line; only the floor length is kept. It comes
    // from the scene file, so no frame has to run first.
    const float floorLength = GamePlay().gen->nextPosFloor;
    for (const PatternFile& a : files) {
        const std::vector<Wall> wa = wallsOf(a.pattern);
        // A pattern without walls has no back() or front() to read, and it can only add distance
        // between the walls around it.
        if (wa.empty()) continue;
        // The inner loop covers all files including a itself, because the same pattern may be
        // drawn twice in a row.
        for (const PatternFile& b : files) {
            const std::vector<Wall> wb = wallsOf(b.pattern);
            if (wb.empty()) continue;
            // Row numbers fall with distance, so the gap is the floor length plus the last wall's
            // row minus the next first wall's row. With a floor of 32, walls in rows 5 and 28 are
            // 32 + 5 - 28 = 9 apart, too close even when no lane change is needed.
            const double gap = floorLength + wa.back().row - wb.front().row;
            EXPECT_GE(gap, neededGap(wa.back(), wb.front())) << a.file << " then " << b.file;
        }
    }
}

TEST(GamePlayTrack, EveryPatternFileIsInTheScene) {
    // Works in two passes: the first collects what the scene includes and fails on a file listed
    // twice, the second fails on a file in the folders that the scene leaves out.
    std::set<std::string> included;
    for (const char* field : {"patternItem", "patternBuilding"})
        for (const std::string& f : sceneIncludes(field))
            EXPECT_TRUE(included.insert(f).second) << f;
    // The path is put together with forward slashes exactly as the includes spell it, because the
    // comparison is between plain strings.
    for (const char* folder : {"patterns/items", "patterns/buildings"})
        for (const auto& e : fs::directory_iterator(assetsRoot() / folder))
            EXPECT_TRUE(included.count(std::string(folder) + "/" + e.path().filename().string()))
                << e.path();
}

TEST(GamePlayTrack, PoolsFurnishEveryFloorAndRecyclesKeepPace) {
    const size_t kindCount = kinds().size();  // read before this test's world exists
    GamePlay g;
    const std::vector<PatternFile> files = itemPatternFiles();

    // Pools count the three lanes only; cells between lanes take what is left,
    // so no pattern may ask for more of a kind than the fullest pattern's lanes.
    std::vector<int> lanes(kindCount, 0);
    // Takes the highest lane count per kind over the patterns, the same figure poolSizes starts
    // from.
    for (const PatternFile& f : files) {
        const std::vector<int> c = itemCounts(f.pattern, kindCount, true);
        for (size_t k = 0; k < kindCount; ++k) lanes[k] = std::max(lanes[k], c[k]);
    }
    size_t mostItems = 0;
    for (const PatternFile& f : files) {
        // Now all five columns are counted. If the fullest pattern has 8 coins in its lanes,
        // another with 6 in lanes and 3 between them asks for 9 and fails, although its lanes
        // alone would fit.
        const std::vector<int> all = itemCounts(f.pattern, kindCount, false);
        for (size_t k = 0; k < kindCount; ++k)
            EXPECT_LE(all[k], lanes[k]) << f.file << " runs " << kinds()[k].templ << " dry";
        size_t n = 0;
        for (int x : all) n += static_cast<size_t>(x);
        mostItems = std::max(mostItems, n);
    }
    // A kind with a pool but no place in any pattern would be loaded for nothing.
    for (size_t k = 0; k < kindCount; ++k)
        EXPECT_GT(lanes[k], 0) << kinds()[k].templ << " is in no pattern";

    // A recycle takes a frame per building slot, item cell, item and building,
    // and three more; it must be done before the runner crosses the next floor.
    size_t mostBuildings = 0;
    for (const Gen::SetBuilding& b : g.gen->patternBuilding) {
        size_t n = 0;
        for (const auto* side : {&b.stateBuilding_Left, &b.stateBuilding_Right})
            for (int cell : *side)
                n += cell >= 1 && cell <= static_cast<int>(g.gen->building_Pref.size());
        mostBuildings = std::max(mostBuildings, n);
    }
    // Adds the busiest item pattern to the busiest building pattern, since the two are separate
    // lists and the worst of each can fall on the same floor.
    const size_t recycleFrames = g.gen->defaultPosBuilding_Left.size() +
                                 g.gen->defaultPosItem_Left.size() + 3 + mostItems + mostBuildings;
    // At 20 units and 60 frames a second the runner spends 3 frames on each unit of road, so a
    // floor 40 long would leave 120 frames.
    const double framesPerFloor = g.gen->nextPosFloor / kTopSpeed / kFrame;
    EXPECT_LE(static_cast<double>(recycleFrames), framesPerFloor);

    size_t withPowerUp = 0;
    for (const PatternFile& f : files) {
        const std::vector<int> all = itemCounts(f.pattern, kindCount, false);
        for (size_t k = 0; k < kindCount; ++k)
            if (!kinds()[k].obstacle && kinds()[k].type != TypeItem::Coin && all[k] > 0) {
                ++withPowerUp;
                // Leaving the loop here counts a pattern once, however many kinds of power-up it
                // holds.
                break;
            }
    }
    // At most one pattern in four may have a power-up. Multiplying avoids the rounding of a
    // division: with 32 files, 8 pass and 9 do not.
    EXPECT_LE(withPowerUp * 4, files.size()) << "power-ups are rare";
}

// ---------------------------------------------------------------- the grid format

namespace {

// A throwaway assets folder: a generator whose one item pattern is patterns/p.json.
struct GridFixture {
    // Declared first and therefore destroyed last, so the folder outlives the assets and the world
    // that read from it.
    testing_support::TempDir dir;
    GridFixture() {
        dir.write("project.json", R"({"tags": ["Item"]})");
        dir.write("templates/Floor.json", R"({"name": "Floor"})");
        dir.write("templates/Marker.json", R"({"components": [{"type": "ColliderSpawnScrip"}]})");
        // The smallest scene these tests need: one generator with a floor, a marker and one
        // pattern of each sort. It sets no item_Pref, so the kind numbers in a test pattern match
        // no template.
        dir.write("scenes/Track.json", R"({"objects": [{"name": "Track", "components": [
            {"type": "PatternystemScrip", "floor_Pref": "Floor", "spawnObj_Pref": "Marker",
             "patternItem": [{"$include": "patterns/p.json"}],
             "patternBuilding": [{"$include": "patterns/b.json"}]}]}]})");
        dir.write("patterns/b.json", R"({"name": "empty street", "stateBuilding_Left": [0]})");
    }
    // Loads the scene; the generator, or throws ContentError.
    Gen& load(const std::string& pattern) {
        // May be called repeatedly on one fixture. Each call replaces the pattern file and the
        // whole world, so a generator reference from an earlier call is dead afterwards.
        dir.write("patterns/p.json", pattern);
        // The world holds a pointer to the assets and has to go before they are replaced.
        world.reset();
        // New Assets for each load, so nothing read from the earlier version of the pattern file
        // can carry over.
        assets = std::make_unique<engine::Assets>(dir.path());
        world =
            std::make_unique<engine::World>(engine::WorldConfig{1, nullptr, assets.get(), nullptr});
        world->loadSceneNow("Track");
        return *world->findFirst<Gen>();
    }
    // Must stay above world: members are destroyed in reverse order, and the world uses the assets
    // until its own end.
    std::unique_ptr<engine::Assets> assets;
    std::unique_ptr<engine::World> world;
};

// 31 rows, all empty but those given.
json grid(std::map<int, json> rows = {}, size_t count = 31) {
    // Rows are json values and not strings so that a case can put a number where text belongs. A
    // count of 30 or 32 builds the grids of wrong length, and an entry in rows at or beyond count
    // is left out.
    json g = json::array();
    for (size_t r = 0; r < count; ++r)
        g.push_back(rows.count(static_cast<int>(r)) ? rows[static_cast<int>(r)]
                                                    : json(". . . . ."));
    return g;
}

// path is the place inside the pattern file, written as a JSON pointer such as /grid/5, and fault
// is the complete message.
struct GridCase {
    const char* what;
    json pattern;
    std::string path;
    std::string fault;
};
void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.what;
}

// Paths and messages are compared in full, so rewording a message of the format means changing it
// here too. Apart from its one defect each pattern is well formed, which keeps another fault from
// being reported first.
const GridCase kGridCases[] = {
    {"an unknown key",
     {{"grid", grid()}, {"colour", "red"}},
     "/colour",
     "unknown key of a grid pattern (it takes \"name\", \"grid\" and \"legend\")"},
    {"too few rows",
     {{"grid", grid({}, 30)}},
     "/grid",
     "expected 31 rows (row 0 the far end, row 30 the near end), found 30"},
    {"too many rows",
     {{"grid", grid({}, 32)}},
     "/grid",
     "expected 31 rows (row 0 the far end, row 30 the near end), found 32"},
    {"rows not a list",
     {{"grid", "C . C . C"}},
     "/grid",
     "expected a list of 31 rows, found string"},
    {"a row not text",
     {{"grid", grid({{3, 5}})}},
     "/grid/3",
     "expected a row of 5 cells as text, found number"},
    {"too few cells",
     {{"grid", grid({{5, ". . C ."}})}},
     "/grid/5",
     "expected 5 cells (Left SubLeft Middle SubRight Right), found 4 in \". . C .\""},
    {"too many cells",
     {{"grid", grid({{30, "C . C . C C"}})}},
     "/grid/30",
     "expected 5 cells (Left SubLeft Middle SubRight Right), found 6 in \"C . C . C C\""},
    {"an unknown letter",
     {{"grid", grid({{7, ". . Q . ."}})}},
     "/grid/7",
     "Middle cell \"Q\": unknown letter 'Q' (the legend has B C J M R S T U X)"},
    {"not a letter",
     {{"grid", grid({{7, ". 3 . . ."}})}},
     "/grid/7",
     "SubLeft cell \"3\": expected \".\" or a letter of the legend (B C J M R S T U X)"},
    {"two letters",
     {{"grid", grid({{1, "CB . . . ."}})}},
     "/grid/1",
     "Left cell \"CB\": a cell is one letter, optionally followed by ^height"},
    {"a height on an empty cell",
     {{"grid", grid({{2, ". . . .^1 ."}})}},
     "/grid/2",
     "SubRight cell \".^1\": an empty cell takes no height"},
    {"a height that is no number",
     {{"grid", grid({{2, ". . . . C^x"}})}},
     "/grid/2",
     "Right cell \"C^x\": bad height: expected a number of 0 or more after '^'"},
    {"a height left out",
     {{"grid", grid({{2, "C^ . . . ."}})}},
     "/grid/2",
     "Left cell \"C^\": bad height: expected a number of 0 or more after '^'"},
    {"a height below the road",
     {{"grid", grid({{2, "C^-1 . . . ."}})}},
     "/grid/2",
     "Left cell \"C^-1\": bad height: expected a number of 0 or more after '^'"},
    {"a height with more after it",
     {{"grid", grid({{2, "C^1.5m . . . ."}})}},
     "/grid/2",
     "Left cell \"C^1.5m\": bad height: expected a number of 0 or more after '^'"},
    {"a height past a float",
     {{"grid", grid({{2, "C^1e400 . . . ."}})}},
     "/grid/2",
     "Left cell \"C^1e400\": bad height: expected a number of 0 or more after '^'"},
    {"an infinite height",
     {{"grid", grid({{2, "C^inf . . . ."}})}},
     "/grid/2",
     "Left cell \"C^inf\": bad height: expected a number of 0 or more after '^'"},
    {"a row of 2,500 cells, shown cut",
     {{"grid", grid({{4,
                      [] {
                          std::string row;
                          // 2500 cells of two characters each make the 5000 characters the message
                          // reports.
                          for (int i = 0; i < 2500; ++i) row += "C ";
                          return row;
                      }()}})}},
     "/grid/4",
     "expected 5 cells (Left SubLeft Middle SubRight Right), found 2500 in "
     "\"C C C C C C C C C C C C C C C C C C C C C C C C C C C C C C ...(5000 characters)\""},
    {"a legend kind that read as signed would wrap to -1",
     {{"grid", grid()}, {"legend", {{"Q", 18446744073709551615ull}}}},
     "/legend/Q",
     "expected a kind number of 1 or more (item_Pref index + 1), found 18446744073709551615"},
    {"a legend that is no object",
     {{"grid", grid()}, {"legend", json::array()}},
     "/legend",
     "expected an object of letter: kind number, found array"},
    {"a legend key of two letters",
     {{"grid", grid()}, {"legend", {{"Co", 1}}}},
     "/legend/Co",
     "a legend key is one letter, A to Z or a to z"},
    {"a legend kind of 0",
     {{"grid", grid()}, {"legend", {{"Q", 0}}}},
     "/legend/Q",
     "expected a kind number of 1 or more (item_Pref index + 1), found 0"},
    {"a legend kind that is no number",
     {{"grid", grid()}, {"legend", {{"Q", "Coin"}}}},
     "/legend/Q",
     "expected a kind number of 1 or more (item_Pref index + 1), found \"Coin\""},
    {"a name that is no text",
     {{"name", 7}, {"grid", grid()}},
     "/name",
     "expected a string, found number"},
    {"a legend without a grid",
     {{"legend", {{"Q", 2}}}},
     "/legend",
     "unknown field of this item pattern"},
    {"no pattern at all", json::array(), "",
     "expected an item pattern (an object with a \"grid\" or the itemType_ columns), found array"},
};

}  // namespace

class GridFormatFault : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridFormatFault, NamesThePatternFileAndThePlace) {
    const GridCase& c = GetParam();
    GridFixture f;
    try {
        // A load that succeeds reaches FAIL and names the case. An exception of another type is
        // not caught below, and GoogleTest reports it as a failure of the test.
        f.load(c.pattern.dump());
        FAIL() << c.what << ": loaded";
    } catch (const engine::ContentError& e) {
        // The error must name the included pattern file, although the scene was the file being
        // loaded.
        EXPECT_EQ(e.file(), "patterns/p.json") << c.what;
        EXPECT_EQ(e.path(), c.path) << c.what;
        EXPECT_EQ(e.fault(), c.fault) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridFormatFault, ::testing::ValuesIn(kGridCases));

TEST(GridFormat, CellsBecomeKindAndHeightFromTheFarEndDown) {
    GridFixture f;
    // The uneven spaces are deliberate: any run of blanks separates cells, and blanks at either
    // end of a row are ignored. The legend changes a known letter and adds a lower-case one in the
    // same pattern.
    Gen& gen = f.load(json{{"name", "arc"},
                           {"legend", {{"C", 4}, {"q", 12}}},
                           {"grid", grid({{0, "C^1.2   . B . q"}, {30, "  . C^0.25 . X^0 .  "}})}}
                          .dump());
    ASSERT_EQ(gen.patternItem.size(), 1u);
    const Gen::SetItem p = gen.patternItem[0];  // a copy: the next load ends this world
    for (const auto* column : {&p.itemType_Left, &p.itemType_SubLeft, &p.itemType_Middle,
                               &p.itemType_SubRight, &p.itemType_Right})
        ASSERT_EQ(column->size(), 31u);
    EXPECT_EQ(p.itemType_Left[0], engine::Vec2(4, 1.2f)) << "the file's legend changes C";
    EXPECT_EQ(p.itemType_Middle[0], engine::Vec2(2, 0)) << "B keeps its default";
    // Kind 12 is accepted although this scene has no item templates, so reading a pattern does not
    // check numbers against item_Pref.
    EXPECT_EQ(p.itemType_Right[0], engine::Vec2(12, 0)) << "and adds q";
    EXPECT_EQ(p.itemType_SubLeft[30], engine::Vec2(4, 0.25f));
    // X keeps its default kind 9, and a written height of 0 gives the same cell as no height.
    EXPECT_EQ(p.itemType_SubRight[30], engine::Vec2(9, 0));
    EXPECT_EQ(p.itemType_Middle[15], engine::Vec2(0, 0));
    EXPECT_EQ(p.itemType_Left[30], engine::Vec2(0, 0));

    // Dumps give the record form, which reads back the same.
    const json dumped = engine::Codec<Gen::SetItem>::dump(p);
    EXPECT_FALSE(dumped.contains("grid"));
    // This load ends the first world, so from here on only the copy p may be used and no longer
    // gen.
    Gen& again = f.load(dumped.dump());
    EXPECT_EQ(again.patternItem[0].itemType_Left, p.itemType_Left);
    EXPECT_EQ(again.patternItem[0].itemType_SubRight, p.itemType_SubRight);
}

TEST(GridFormat, RecordFormsTakeANameToo) {
    GridFixture f;
    Gen& gen = f.load(R"({"name": "one coin", "itemType_Middle": [[1, 0.5]]})");
    // The record form keeps the length it was written with: one cell stays one cell and is not
    // filled up to 31 rows.
    EXPECT_EQ(gen.patternItem[0].itemType_Middle, std::vector<engine::Vec2>{engine::Vec2(1, 0.5f)});
    // The fixture's building file carries a name as well, so its loading shows that building
    // patterns accept one.
    EXPECT_EQ(gen.patternBuilding[0].stateBuilding_Left, std::vector<int>{0});

    // load() rewrites only the item pattern, so this building file stays in place for the next
    // call.
    f.dir.write("patterns/b.json", R"({"name": "street", "stateBuilding_Middle": [1]})");
    try {
        // The item pattern is a valid empty grid, which leaves the building file as the only
        // source of an error.
        f.load(json{{"grid", grid()}}.dump());
        FAIL() << "loaded";
    } catch (const engine::ContentError& e) {
        EXPECT_EQ(e.file(), "patterns/b.json");
        EXPECT_EQ(e.path(), "/stateBuilding_Middle");
        EXPECT_EQ(e.fault(), "unknown field of this building pattern");
    }
}
