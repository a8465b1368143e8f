// The track generator at work: the cost of a frame while floors are being
// recycled under a runner at a realistic speed, and the heap allocations per
// frame once loading is over (the goal is none: track objects are only moved,
// attached and detached).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "game/GameTypes.h"
#include "game/track/PatternystemScrip.h"

namespace bench {
// A running total, so callers read it before and after a stretch of frames and report the
// difference.
std::uint64_t heapAllocations();  // BenchMain.cpp
}

namespace {

using game::PatternystemScrip;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60;
constexpr float kRunSpeed = 12;  // units per second, mid-run

// The order matters twice: entry k names template Item k, and the pattern cells in author() count
// these kinds from 1, so 1 is a coin, 2 and 3 are the obstacles and 8 is the moving one.
const char* const kItemKinds[] = {"Coin",       "Obstacle",   "Obstacle_Roll", "ItemJump",
                                  "ItemSprint", "ItemMagnet", "ItemMultiply",  "Moving_Obstacle"};

// Content like the run scene's: 4 building and 8 item templates, 10 building
// and 12 item patterns with coin runs, obstacles and the odd power-up.
class TrackContent {
public:
    TrackContent() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lr-bench-XXXXXX").string();
        // mkdtemp writes the unique name over the six X's in place, so it needs the string's own
        // writable buffer, and it creates the folder as well.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        root_ = pattern;
        // Declares the tag that the item templates below carry.
        write("project.json", R"({"tags": ["Item"]})");
        write("templates/track/Floor.json", R"({"name": "Floor"})");
        write(
            "templates/track/Marker.json",
            R"({"name": "Marker", "children": [{"name": "Check", "components": [{"type": "ColliderSpawnScrip"}]}]})");
        for (int k = 0; k < 4; ++k)
            write("templates/track/Building" + std::to_string(k) + ".json",
                  json{{"name", "Building"}, {"components", {{{"type", "BuildingScrip"}}}}}.dump());
        // The inner braces make one object of the key and value pairs, and the pair around it
        // makes "components" an array holding that object.
        for (int k = 0; k < 8; ++k)
            write("templates/track/Item" + std::to_string(k) + ".json",
                  json{{"name", kItemKinds[k]},
                       {"tag", "Item"},
                       {"components", {{{"type", "Item"}, {"typeItem", kItemKinds[k]}}}}}
                      .dump());
    }
    ~TrackContent() {
        // The error_code overload reports failure instead of throwing, which a destructor must not
        // do.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }

    // Fills the generator's lists by hand, in place of a scene file. The entries hold addresses of
    // templates obtained from `assets`, and the pattern lists are cleared first so that only these
    // patterns are used.
    static void author(PatternystemScrip& g, engine::World& w, engine::Assets& assets) {
        for (int k = 0; k < 4; ++k)
            g.building_Pref.push_back({&assets.templ(w, "track/Building" + std::to_string(k))});
        for (int k = 0; k < 8; ++k)
            g.item_Pref.push_back({&assets.templ(w, "track/Item" + std::to_string(k))});
        g.floor_Pref = {&assets.templ(w, "track/Floor")};
        g.spawnObj_Pref = {&assets.templ(w, "track/Marker")};

        // A fixed seed and a plain remainder give the same patterns on every run, so results can
        // be compared. Adding, removing or reordering a roll changes all the patterns after it.
        std::mt19937 rng(5);
        auto roll = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        g.patternBuilding.clear();
        for (int p = 0; p < 10; ++p) {
            PatternystemScrip::SetBuilding b;
            // Values run from 0 to 4, one more than the number of building templates.
            for (int& cell : b.stateBuilding_Left) cell = roll(5);
            for (int& cell : b.stateBuilding_Right) cell = roll(5);
            g.patternBuilding.push_back(b);
        }
        g.patternItem.clear();
        for (int p = 0; p < 12; ++p) {
            PatternystemScrip::SetItem s;
            // These point into `s` itself, so the cells must be written before `s` is copied into
            // the list below.
            std::vector<engine::Vec2>* lanes[] = {&s.itemType_Left, &s.itemType_Middle,
                                                  &s.itemType_Right};
            // A coin run in one lane, an obstacle or two in the others.
            auto& run = *lanes[roll(3)];
            // Starts at 0 to 11, so the twelve coins end at cell 22 at the latest. The lists are
            // indexed without being resized: each must already hold at least 31 cells, since the
            // rolls below reach 30.
            const int start = roll(12);
            for (int c = start; c < start + 12; ++c) run[static_cast<size_t>(c)] = {1, 0};
            // Each obstacle draws its lane and cell afresh, so it can land in the coin lane and
            // replace a coin, or on the cell of the one before.
            for (int o = 0; o < 2; ++o)
                (*lanes[roll(3)])[static_cast<size_t>(roll(31))] = {float(2 + roll(2)), 0};
            // Patterns 0, 3, 6 and 9 get a moving obstacle; 0, 4 and 8 get a power-up of kind 4 to
            // 7.
            if (p % 3 == 0) (*lanes[roll(3)])[static_cast<size_t>(roll(31))] = {8, 0};
            if (p % 4 == 0)
                s.itemType_SubLeft[static_cast<size_t>(roll(31))] = {float(4 + roll(4)), 1};
            g.patternItem.push_back(s);
        }
    }

private:
    void write(const std::string& rel, const std::string& text) const {
        const auto path = root_ / rel;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // anything reads it.
        std::ofstream(path) << text;
    }
    std::filesystem::path root_;
};

struct Track {
    Track() : assets(content.root()), world(engine::WorldConfig{3, nullptr, &assets, nullptr}) {
        // Types are registered before the component is added and the templates, which name their
        // components by type, are fetched. The lists are filled before the first step, and the
        // runner is created only once loading is over.
        game::registerGameTypes();
        gen = &world.createObject("Track").addComponent<PatternystemScrip>();
        TrackContent::author(*gen, world, assets);
        while (!gen->loadingComplete) world.step(kFrame);
        player = &world.createObject("Runner");
        player->setTag("Player");
    }
    // One frame of a runner at kRunSpeed.
    void frame() {
        // 12 units per second at 60 frames per second moves the runner 0.2 units a frame.
        player->setPosition(player->position() +
                            engine::Vec3(0, 0, kRunSpeed * static_cast<float>(kFrame)));
        world.step(kFrame);
        // A recycle is seen as a change in the marker's z, so several moves within one step count
        // as one. The first call compares with 0.
        const float z = gen->spawnObj_Obj->position().z;
        if (z != markerZ) ++recycles;
        markerZ = z;
    }

    // Declaration order is a rule here: the folder must exist before the assets open it, and the
    // world is given the assets' address. Destruction runs in reverse, so the folder is removed
    // last.
    TrackContent content;
    engine::Assets assets;
    engine::World world;
    PatternystemScrip* gen = nullptr;
    engine::Object* player = nullptr;
    float markerZ = 0;
    int recycles = 0;
};

// Steady running: the pools, routine frames and lists have all grown to size.
void BM_TrackFrameWhileRecycling(benchmark::State& state) {
    Track t;
    // 6000 frames carry the runner 1200 units before anything is counted.
    for (int i = 0; i < 6000; ++i) t.frame();
    const int recyclesBefore = t.recycles;
    const std::uint64_t before = bench::heapAllocations();
    for (auto _ : state) t.frame();
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::heapAllocations() - before) / frames;
    state.counters["recycles_per_1000_frames"] = 1000.0 * (t.recycles - recyclesBefore) / frames;
}
BENCHMARK(BM_TrackFrameWhileRecycling);

// The first 20,000 frames after loading, warm-up included, with the slowest
// frame (a recycle puts all buildings or all items of a floor in one frame).
void BM_TrackAllocationsAfterLoading(benchmark::State& state) {
    // Built outside the timed loop, so loading is in neither the time nor the allocation counts.
    Track t;
    for (auto _ : state) {
        const std::uint64_t start = bench::heapAllocations();
        std::uint64_t afterWarmUp = start;
        double slowest = 0;
        for (int i = 0; i < 20000; ++i) {
            // Read before frame 2000 runs, so the first count covers frames 0 to 1999 and the
            // second the remaining 18000.
            if (i == 2000) afterWarmUp = bench::heapAllocations();
            const auto begin = std::chrono::steady_clock::now();
            t.frame();
            slowest = std::max(slowest, std::chrono::duration<double, std::micro>(
                                            std::chrono::steady_clock::now() - begin)
                                            .count());
        }
        const std::uint64_t end = bench::heapAllocations();
        state.counters["slowest_frame_us"] = slowest;
        state.counters["allocs_first_2000_frames"] = static_cast<double>(afterWarmUp - start);
        state.counters["allocs_next_18000_frames"] = static_cast<double>(end - afterWarmUp);
        state.counters["recycles"] = t.recycles;
    }
}
// One iteration only: a second would start on a track already warmed up and overwrite the counters
// of the first.
BENCHMARK(BM_TrackAllocationsAfterLoading)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
