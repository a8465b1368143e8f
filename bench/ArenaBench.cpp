// The arena shooter at work: "Shooter" loaded as the game loads it, its
// spawners stopped once 30 enemies are out, every one walking after the
// player, who circles the yard firing. Its shots hit but harm nobody
// (damagePerShot 0) and its health is topped up each frame, so nothing dies
// and the crowd keeps walking, turning, swinging and bleeding.
//   BM_ArenaHeadlessFrame: the world's step alone, headless (median and 99th
//     percentile, heap allocations after the warm-up, how the crowd walked);
//     goals 100 us, none.
//   BM_ArenaRenderedFrame: the step and the frame drawn at 540 x 960 on an
//     offscreen GL context (Mesa's software renderer on a build machine) on
//     the Fast tier, as Auto draws there, glFinish included; goal 60 a second.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchGl.h"
#include "bench/Goals.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Assets.h"
#include "game/GameTypes.h"
#include "game/shooter/EnemyHealthClasse.h"
#include "game/shooter/EnemyManagerClasse.h"
#include "game/shooter/PlayerClasseShooting.h"
#include "game/shooter/PlayerScripHealth.h"

namespace bench {
std::uint64_t heapAllocations();  // BenchMain.cpp
}

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr size_t kEnemies = 30;
constexpr double kGoalMedianUs = 100;
constexpr double kGoalAllocations = 0;
constexpr double kGoalFps = 60;

// The scene with 30 enemies out and the player circling, or why not.
struct BusyArena {
    BusyArena() {
        log.setSink([](std::string_view) {});
        world = std::make_unique<engine::World>(engine::WorldConfig{1, prefs.get(), &assets, &log});
        engine::renderWorldOf(*world);  // as the app does, before anything loads
        world->loadSceneNow("Shooter");
        player = world->findFirst<game::PlayerScripHealth>();
        if (auto* gun = world->findFirst<game::PlayerClasseShooting>()) gun->damagePerShot = 0;
        world->input().registerAxis("Horizontal");
        world->input().registerAxis("Vertical");
        // The spawners' own timers, quickened, bring the crowd in through the gates.
        std::vector<game::EnemyManagerClasse*> managers;
        for (engine::Object* o : world->objects())
            if (auto* m = o->getComponent<game::EnemyManagerClasse>()) managers.push_back(m);
        for (int i = 0; i < 20000 && enemies() < kEnemies; ++i) {
            if (i % 12 == 0)
                for (game::EnemyManagerClasse* m : managers) m->Spawn();
            frame();
        }
        for (game::EnemyManagerClasse* m : managers) m->cancelInvoke();
    }
    size_t enemies() const {
        size_t n = 0;
        for (engine::Object* o : world->objects())
            if (auto* e = o->getComponent<game::EnemyHealthClasse>(); e && !e->dead()) ++n;
        return n;
    }
    // The player's walk (half speed, round a circle of 6 m) and the trigger
    // held; then the frame.
    void feed() {
        engine::Input& in = world->input();
        in.beginFrame();
        const double t = world->time().time;
        in.setAxis("Horizontal", 0.5f * float(std::cos(t * 0.5)));
        in.setAxis("Vertical", 0.5f * float(std::sin(t * 0.5)));
        if (!in.getKey(engine::Key::Space)) in.keyDown(engine::Key::Space);
        if (player) player->currentHealth = 1000000;
    }
    void frame() {
        feed();
        world->step(kFrame);
    }

    engine::Log log;
    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    engine::Assets assets{engine::Assets::defaultRoot()};
    std::unique_ptr<engine::World> world;
    game::PlayerScripHealth* player = nullptr;
};

// How the crowd walks, summed over the frames measured, so a cheaper crowd
// can be seen to walk as before: its speed, how many stand, how many pairs
// press into each other (nearer than 90 % of their radii together) or walk
// through (nearer than half), the nearest any pair came (as a share of their
// radii together), and how far they keep from the player.
struct CrowdWalk {
    double frames = 0, agents = 0, speed = 0, standing = 0, pressing = 0, through = 0, toPlayer = 0,
           nearest = 1e9;
    std::vector<const engine::NavMeshAgent*> list;

    void look(engine::World& world, const engine::Object* player) {
        list.clear();
        for (engine::Object* o : world.objects())
            if (auto* a = o->getComponent<engine::NavMeshAgent>(); a && a->isActiveAndEnabled())
                list.push_back(a);
        const engine::Vec3 p = player ? player->position() : engine::Vec3(0);
        for (size_t i = 0; i < list.size(); ++i) {
            const engine::Vec3 v = list[i]->velocity();
            const double s = std::sqrt(double(v.x) * v.x + double(v.z) * v.z);
            speed += s;
            standing += s < 0.1;
            const engine::Vec3 at = list[i]->object().position();
            toPlayer += std::hypot(double(at.x - p.x), double(at.z - p.z));
            for (size_t j = i + 1; j < list.size(); ++j) {
                const engine::Vec3 b = list[j]->object().position();
                const double d = std::hypot(double(at.x - b.x), double(at.z - b.z));
                const double reach = double(list[i]->radius) + list[j]->radius;
                pressing += d < reach * 0.9;
                through += d < reach * 0.5;
                nearest = std::min(nearest, d / reach);
            }
        }
        agents += static_cast<double>(list.size());
        ++frames;
    }
    void report(benchmark::State& state) const {
        if (frames == 0 || agents == 0) return;
        state.counters["crowd_speed"] = speed / agents;
        state.counters["crowd_standing"] = standing / frames;
        state.counters["crowd_pressing"] = pressing / frames;
        state.counters["crowd_through"] = through / frames;
        state.counters["crowd_to_player"] = toPlayer / agents;
        state.counters["crowd_nearest"] = nearest;
    }
};

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

void BM_ArenaHeadlessFrame(benchmark::State& state) {
    std::unique_ptr<BusyArena> arena;
    try {
        arena = std::make_unique<BusyArena>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (arena->enemies() < kEnemies) {
        state.SkipWithError("the spawners did not bring 30 enemies out");
        return;
    }
    // Warm-up: the physics' pair lists, the clips' poses and the particles'
    // buffers grow to the crowd's size over its first fights. Each enemy is
    // hit once too (as the harmless shots do), so the sound of every one has
    // its place however the crowd stands when the shots find it.
    for (engine::Object* o : arena->world->objects())
        if (auto* e = o->getComponent<game::EnemyHealthClasse>())
            e->TakeDamage(0, o->position() + engine::Vec3(0, 1, 0));
    for (int i = 0; i < 3000; ++i) arena->frame();
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(state.max_iterations));
    std::uint64_t allocs = 0, framesWithAllocs = 0;
    CrowdWalk walk;
    walk.list.reserve(64);
    const engine::Object* playerObject = arena->player ? &arena->player->object() : nullptr;
    for (auto _ : state) {
        arena->feed();
        const std::uint64_t a = bench::heapAllocations();
        const auto begin = std::chrono::steady_clock::now();
        arena->world->step(kFrame);
        const auto end = std::chrono::steady_clock::now();
        const std::uint64_t made = bench::heapAllocations() - a;
        allocs += made;
        framesWithAllocs += made != 0;
        micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
        walk.look(*arena->world, playerObject);
    }
    const double frames = static_cast<double>(state.iterations());
    const double median = percentile(micros, 0.5);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
    state.counters["frames_with_allocs"] = static_cast<double>(framesWithAllocs);
    state.counters["enemies"] = static_cast<double>(arena->enemies());
    walk.report(state);
    state.SetLabel("30 enemies walking after the player, who circles firing");
    bench::recordGoal("Shooter frame, 30 enemies, headless, median", median, "us", kGoalMedianUs);
    bench::recordGoal(
        "heap allocations in " + std::to_string(state.iterations()) + " Shooter frames",
        static_cast<double>(allocs), "", kGoalAllocations);
}
BENCHMARK(BM_ArenaHeadlessFrame)->Iterations(6000)->Unit(benchmark::kMicrosecond);

void BM_ArenaRenderedFrame(benchmark::State& state) {
    constexpr int kWidth = 540, kHeight = 960;
    std::string why;
    const std::unique_ptr<bench::GlContext> gl = bench::GlContext::open(kWidth, kHeight, &why);
    if (!gl) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::unique_ptr<BusyArena> arena;
    try {
        arena = std::make_unique<BusyArena>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    engine::RendererOptions options;
    options.quality = engine::RenderQuality::Fast;
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::create(&why, options);
    if (!renderer) {
        state.SkipWithError(why.c_str());
        return;
    }
    engine::renderWorldOf(*arena->world).setQuality(engine::RenderQuality::Fast);
    // The Fast tier bakes the still floor's shadows over its first frames, as in the game.
    for (int i = 0; i < 60; ++i) {
        arena->frame();
        renderer->render(*arena->world, kWidth, kHeight);
    }
    glFinish();
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        arena->frame();
        renderer->render(*arena->world, kWidth, kHeight);
        glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const double fps = static_cast<double>(state.iterations()) / seconds;
    state.counters["fps"] = fps;
    state.counters["enemies"] = static_cast<double>(arena->enemies());
    state.counters["drawCalls"] = renderer->stats().drawCalls;
    state.SetLabel("540 x 960, Fast tier, 30 enemies walking");
    bench::recordGoalAtLeast("Shooter rendered frames a second, 540 x 960, software", fps, "fps",
                             kGoalFps);
}
BENCHMARK(BM_ArenaRenderedFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
