// The run scene at work as `lanerunner --headless` runs it: the cost of one
// frame of GamePlay played by a bot that dodges the obstacles (median and 99th
// percentile), and the heap allocations per frame once it runs (the goal is
// none: the track only moves pooled copies, routines come from a recycled
// pool, sounds are one-shots). A run the bot loses is restarted and counted.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/Goals.h"
#include "bench/RunBot.h"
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
// The goals of a running frame with items, printed with the others.
constexpr double kGoalMedianUs = 20;
constexpr double kGoalAllocations = 0;

// The real scene, loaded, with its runner on the road and the bot at the
// keys; with `items` false the item patterns are emptied once the pools are
// sized, leaving the road clear (the frame's own machinery, without pickups
// or obstacles).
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
    }
    // The bot's keys, then the frame.
    void frame() {
        play();
        step();
    }
    void play() {
        world->input().beginFrame();
        bot.play(*world);
    }
    void step() { world->step(kFrame); }
    bool running() const {
        const game::GameAttribute* r = game::GameAttribute::gameAttribute.get();
        return r && r->isPlaying && r->life > 0;
    }

    engine::Log log;
    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    engine::Assets assets{engine::Assets::defaultRoot()};
    std::unique_ptr<engine::World> world;
    bench::RunBot bot;
};

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// Frames of the bot's play; the first ones after the start warm the pools,
// lists and routine frames up to size. Only the world's step is timed and
// counted, not the bot's look at the road.
void BM_GamePlayHeadlessFrame(benchmark::State& state) {
    RunningGamePlay g(state.range(0) != 0);
    for (int i = 0; i < 3000; ++i) g.frame();
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(state.max_iterations));
    const int restartsBefore = g.bot.restarts();
    const bench::RunBot::Dodges dodgesBefore = g.bot.dodges();
    float distance = 0;  // over every run, restarts included
    std::uint64_t allocs = 0, framesWithAllocs = 0, framesInPlay = 0;
    for (auto _ : state) {
        g.play();
        const float before = game::GameAttribute::gameAttribute->distance;
        const std::uint64_t a = bench::heapAllocations();
        const auto begin = std::chrono::steady_clock::now();
        g.step();
        const auto end = std::chrono::steady_clock::now();
        const std::uint64_t made = bench::heapAllocations() - a;
        allocs += made;
        framesWithAllocs += made != 0;
        framesInPlay += g.running();
        distance += std::max(0.0f, game::GameAttribute::gameAttribute->distance - before);
        micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
    state.counters["frames_with_allocs"] = static_cast<double>(framesWithAllocs);
    const double median = percentile(micros, 0.5);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["restarts"] = g.bot.restarts() - restartsBefore;
    state.counters["lane_changes"] = g.bot.dodges().laneChanges - dodgesBefore.laneChanges;
    state.counters["jumps"] = g.bot.dodges().jumps - dodgesBefore.jumps;
    state.counters["rolls"] = g.bot.dodges().rolls - dodgesBefore.rolls;
    state.counters["frames_in_play"] = static_cast<double>(framesInPlay);
    state.counters["distance"] = distance;
    state.SetLabel(state.range(0) ? "bot dodging obstacles, taking coins and power-ups"
                                  : "bot on a road without items");
    if (state.range(0)) {
        bench::recordGoal("GamePlay running frame, headless, median", median, "us", kGoalMedianUs);
        bench::recordGoal(
            "heap allocations in " + std::to_string(state.iterations()) + " running frames",
            static_cast<double>(allocs), "", kGoalAllocations);
    }
}
BENCHMARK(BM_GamePlayHeadlessFrame)
    ->ArgName("items")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(12000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
