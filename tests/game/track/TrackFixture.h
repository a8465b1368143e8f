#pragma once
// A small track for the generator's tests: a throwaway assets folder with a
// floor, a spawn marker (its check on a child), four building and four item
// templates; a world over it with a generator set up in code and a runner
// stand-in tagged "Player" at z = 0.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/scene/TemplateRef.h"
#include "game/track/BuildingScrip.h"
#include "game/track/ColliderSpawnScrip.h"
#include "game/track/Item.h"
#include "game/track/PatternystemScrip.h"

namespace tracktest {

using Gen = game::PatternystemScrip;
using engine::Vec3;

constexpr double kFrame = 1.0 / 60;

// A temporary assets folder, removed with the object.
class TempAssets {
public:
    TempAssets() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lr-track-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        root_ = pattern;
        write("project.json", R"({"tags": ["Item"]})");
        write("templates/track/Floor.json", R"({"name": "Floor"})");
        write(
            "templates/track/Marker.json",
            R"({"name": "Marker", "children": [{"name": "Check", "components": [{"type": "ColliderSpawnScrip"}]}]})");
        for (int k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k);
            write("templates/track/Building" + n + ".json",
                  nlohmann::json{{"name", "Building" + n},
                                 {"components", {{{"type", "BuildingScrip"}}}}}
                      .dump());
            write("templates/track/Item" + n + ".json",
                  nlohmann::json{{"name", "Item" + n},
                                 {"tag", "Item"},
                                 {"components", {{{"type", "Item"}, {"typeItem", "Coin"}}}}}
                      .dump());
        }
    }
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempAssets(const TempAssets&) = delete;

    const std::filesystem::path& root() const { return root_; }
    void write(const std::string& rel, const std::string& text) const {
        const auto path = root_ / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

private:
    std::filesystem::path root_;
};

// The world with the generator (not yet started: set its fields, then step).
struct TrackWorld {
    explicit TrackWorld(int buildingKinds = 2, int itemKinds = 2, uint64_t seed = 1)
        : assets(files.root()), world(engine::WorldConfig{seed, nullptr, &assets, nullptr}) {
        engine::Object& track = world.createObject("Track");
        gen = &track.addComponent<Gen>();
        for (int k = 0; k < buildingKinds; ++k)
            gen->building_Pref.push_back(templ("track/Building" + std::to_string(k)));
        for (int k = 0; k < itemKinds; ++k)
            gen->item_Pref.push_back(templ("track/Item" + std::to_string(k)));
        gen->floor_Pref = templ("track/Floor");
        gen->spawnObj_Pref = templ("track/Marker");
        player = &world.createObject("Runner");
        player->setTag("Player");
    }

    engine::TemplateRef templ(const std::string& name) {
        return engine::TemplateRef{&assets.templ(world, name)};
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(kFrame);
    }
    // Steps until pred() holds; the frames stepped, or -1 after `limit`.
    template <class F>
    int stepUntil(F pred, int limit = 20000) {
        for (int n = 1; n <= limit; ++n) {
            step();
            if (pred()) return n;
        }
        return -1;
    }
    // Up to loadingComplete.
    int load() {
        return stepUntil([&] { return gen->loadingComplete; });
    }
    // Sizes are computed after two frames; a pool smaller than the rule gives
    // runs a kind dry.
    void shrinkPools(std::vector<int> buildings, std::vector<int> items) {
        step(2);
        if (!buildings.empty()) gen->amountBuildingSpawn = std::move(buildings);
        if (!items.empty()) gen->amountItemSpawn = std::move(items);
    }
    // Moves the runner, then runs the recycle it starts up to the frame that
    // queues the floor again. The frames stepped, or -1 when no recycle began.
    int crossTo(float z) {
        player->setPosition(Vec3(0, 0, z));
        const float before = marker().position().z;
        step();
        if (marker().position().z == before) return -1;
        const int emptied = stepUntil([&] { return !gen->floorOutOfQueue().empty(); }, 5000);
        const int laid = stepUntil([&] { return gen->floorOutOfQueue().empty(); }, 10);
        return emptied < 0 || laid < 0 ? -1 : 1 + emptied + laid;
    }
    engine::Object& marker() const { return *gen->spawnObj_Obj; }

    TempAssets files;
    engine::Assets assets;
    engine::World world;
    Gen* gen = nullptr;
    engine::Object* player = nullptr;
};

// ---- patterns

enum class Col { Left, SubLeft, Middle, SubRight, Right };

inline std::vector<engine::Vec2>& column(Gen::SetItem& p, Col c) {
    switch (c) {
        case Col::Left:
            return p.itemType_Left;
        case Col::SubLeft:
            return p.itemType_SubLeft;
        case Col::Middle:
            return p.itemType_Middle;
        case Col::SubRight:
            return p.itemType_SubRight;
        case Col::Right:
            break;
    }
    return p.itemType_Right;
}

struct Cell {
    Col column;
    int index;
    float kind;
    float height = 0;
};

inline Gen::SetItem itemPattern(std::initializer_list<Cell> cells) {
    Gen::SetItem p;
    for (const Cell& c : cells)
        column(p, c.column).at(static_cast<size_t>(c.index)) = {c.kind, c.height};
    return p;
}

inline Gen::SetBuilding buildingPattern(std::vector<int> left, std::vector<int> right) {
    Gen::SetBuilding p;
    for (size_t j = 0; j < left.size(); ++j) p.stateBuilding_Left.at(j) = left[j];
    for (size_t j = 0; j < right.size(); ++j) p.stateBuilding_Right.at(j) = right[j];
    return p;
}

// ---- what the pools hold

inline std::string nameOf(const engine::Object* o) {
    return o ? o->name() : "(none)";
}

inline std::vector<std::string> itemNames(const std::vector<engine::Ref<game::Item>>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r ? r->object().name() : "(gone)");
    return out;
}

inline std::vector<std::string> buildingNames(
    const std::vector<engine::Ref<game::BuildingScrip>>& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r ? r->object().name() : "(gone)");
    return out;
}

inline std::vector<const Gen::QueueFloor*> allFloors(const Gen& g) {
    std::vector<const Gen::QueueFloor*> out;
    for (const auto& f : g.queneFloor) out.push_back(&f);
    for (const auto& f : g.floorOutOfQueue()) out.push_back(&f);
    return out;
}

// "" when every item copy is in exactly one place (its free list, or one
// floor's getItem, attached to that floor) and every building copy stands on
// at most one floor (attached, active) or is parked (inactive, no parent, at
// posStart); otherwise the first fault found.
inline std::string poolFault(const Gen& g) {
    std::map<const game::Item*, int> items;
    for (size_t k = 0; k < g.item_Type_Script.size(); ++k)
        for (const auto& ref : g.item_Type_Script[k].itemList) {
            const game::Item* item = ref.get();
            if (!item) return "free list " + std::to_string(k) + " holds a destroyed item";
            const std::string name = item->object().name();
            if (item->itemID != static_cast<int>(k) + 1) return name + " is in the wrong free list";
            if (item->itemActive) return name + " is free but active";
            if (item->object().parent()) return name + " is free but attached";
            if (item->object().position() != g.posStart) return name + " is free but not parked";
            ++items[item];
        }
    std::map<const game::BuildingScrip*, int> buildings;
    for (const Gen::QueueFloor* floor : allFloors(g)) {
        for (const auto& ref : floor->getItem) {
            const game::Item* item = ref.get();
            if (!item) return "a floor holds a destroyed item";
            if (!item->itemActive) return item->object().name() + " is placed but inactive";
            if (item->object().parent() != floor->floorObj.get())
                return item->object().name() + " is listed on " + nameOf(floor->floorObj.get()) +
                       " but attached to " + nameOf(item->object().parent());
            ++items[item];
        }
        for (const auto& ref : floor->getBuilding) {
            const game::BuildingScrip* b = ref.get();
            if (!b) return "a floor holds a destroyed building";
            if (!b->buildingActive) return b->object().name() + " stands but is inactive";
            if (b->object().parent() != floor->floorObj.get())
                return b->object().name() + " is listed on " + nameOf(floor->floorObj.get()) +
                       " but attached to " + nameOf(b->object().parent());
            ++buildings[b];
        }
    }
    for (const auto& obj : g.item_Obj) {
        const game::Item* item = obj->getComponent<game::Item>();
        const int n = items[item];
        if (n != 1) return obj->name() + " is in " + std::to_string(n) + " places";
    }
    for (const auto& ref : g.building_Script) {
        const int n = buildings[ref.get()];
        const std::string name = ref->object().name();
        if (n > 1) return name + " stands on " + std::to_string(n) + " floors";
        if (n == 0 && (ref->buildingActive || ref->object().parent() ||
                       ref->object().position() != g.posStart))
            return name + " is on no floor but not parked";
    }
    return "";
}

// "" when all floors are queued nearest first, one floor length apart, and
// the next recycled floor goes right after the last.
inline std::string queueOrderFault(const Gen& g) {
    if (g.queneFloor.size() != static_cast<size_t>(g.amountFloorSpawn))
        return std::to_string(g.queneFloor.size()) + " floors queued";
    for (size_t i = 1; i < g.queneFloor.size(); ++i) {
        const float a = g.queneFloor[i - 1].floorObj->position().z;
        const float b = g.queneFloor[i].floorObj->position().z;
        if (b - a != g.nextPosFloor)
            return "queue entries " + std::to_string(i - 1) + " and " + std::to_string(i) +
                   " stand at z " + std::to_string(a) + " and " + std::to_string(b);
    }
    const float last = g.queneFloor.back().floorObj->position().z;
    if (g.posFloorLast.z != last + g.nextPosFloor)
        return "posFloorLast z " + std::to_string(g.posFloorLast.z) + " after a last floor at " +
               std::to_string(last);
    return "";
}

}  // namespace tracktest
