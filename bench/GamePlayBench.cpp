// The run scene at work as `lanerunner --headless` runs it: the cost of one
// frame of a running GamePlay (median and 99th percentile), and the heap
// allocations per frame once it runs (the goal is none: the track only moves
// pooled copies, routines come from a recycled pool, sounds are one-shots).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Assets.h"
#include "game/GameTypes.h"
#include "game/run/GameAttribute.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/PatternystemScrip.h"

namespace bench {
std::uint64_t heapAllocations();  // BenchMain.cpp
}

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kRunSpeed = 12;  // units per second, mid-run

// The real scene, loaded, with its runner on the road; with `items` false
// the item patterns are emptied once the pools are sized, leaving the road
// clear (the frame's own machinery, without pickups).
struct RunningGamePlay {
    explicit RunningGamePlay(bool items) {
        game::registerGameTypes();
        log.setSink([](std::string_view) {});
        world = std::make_unique<engine::World>(engine::WorldConfig{1, prefs.get(), &assets, &log});
        engine::renderWorldOf(*world);  // the app makes it up front, headless too
        world->loadSceneNow("GamePlay");
        frame();
        frame();
        if (!items)
            world->findFirst<game::PatternystemScrip>()->patternItem.assign(
                1, game::PatternystemScrip::SetItem{});
        for (int i = 0; i < 5000 && !game::ControlleScrip::instace; ++i) frame();
        if (!game::ControlleScrip::instace) throw std::runtime_error("GamePlay spawned no runner");
        for (int i = 0; i < 60; ++i) frame();  // off behind the start line
        keepSprinting();
    }
    void frame() {
        world->input().beginFrame();
        world->step(kFrame);
    }
    // A sprint that does not end knocks the obstacles away, so the run goes
    // on over whatever patterns the seed draws, furnishing floors, taking
    // coins and power-ups. A sprint picked up on the road replaces it for a
    // frame.
    void keepSprinting() {
        game::ControlleScrip& runner = *game::ControlleScrip::instace;
        if (runner.timeSprint < 1e8f) runner.Sprint(kRunSpeed, 1e9f);
    }
    bool running() const {
        const game::GameAttribute* r = game::GameAttribute::gameAttribute.get();
        return r && r->isPlaying && r->life > 0;
    }

    engine::Log log;
    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    engine::Assets assets{engine::Assets::defaultRoot()};
    std::unique_ptr<engine::World> world;
};

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// Frames of a run under way; the first ones after the start warm the pools,
// lists and routine frames up to size.
void BM_GamePlayHeadlessFrame(benchmark::State& state) {
    RunningGamePlay g(state.range(0) != 0);
    for (int i = 0; i < 3000; ++i) {
        g.frame();
        g.keepSprinting();
    }
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(state.max_iterations));
    const float zBefore = g.world->findFirst<game::ControlleScrip>()->object().position().z;
    const std::uint64_t allocsBefore = bench::heapAllocations();
    std::uint64_t framesWithAllocs = 0;
    for (auto _ : state) {
        const std::uint64_t a = bench::heapAllocations();
        const auto begin = std::chrono::steady_clock::now();
        g.frame();
        const auto end = std::chrono::steady_clock::now();
        framesWithAllocs += bench::heapAllocations() != a;
        micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
        g.keepSprinting();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::heapAllocations() - allocsBefore) / frames;
    state.counters["frames_with_allocs"] = static_cast<double>(framesWithAllocs);
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["units_run"] =
        g.world->findFirst<game::ControlleScrip>()->object().position().z - zBefore;
    if (!g.running())
        state.SkipWithError("the run ended: the frames measured are not a running GamePlay");
}
BENCHMARK(BM_GamePlayHeadlessFrame)
    ->ArgName("items")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(12000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
