// The run scene's real frame on the renderer: "GamePlay" loaded and stepped
// headless to a running track, then, every iteration, stepped one frame more
// under the bot's keys (the runner runs and dodges, floors recycle, coins
// spin) and drawn at 540 x 960 on an offscreen GL context (Mesa's software
// renderer on a build machine), with and without multisampling and the sun's
// shadows, and at half the size, so the cost of each shows. The window benchmark (bench/window)
// measures the whole game; this says where a frame of it goes.
#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchGl.h"
#include "bench/RunBot.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/ViewCamera.h"
#include "game/GameTypes.h"
#include "game/run/GameAttribute.h"
#include "game/track/PatternystemScrip.h"

namespace {

using namespace engine;

constexpr double kFrame = 1.0 / 60;

// The scene after loading and a second of running, or nullptr (with why).
std::unique_ptr<World> runningGamePlay(std::string* why) {
    game::registerGameTypes();
    auto world = std::make_unique<World>();
    renderWorldOf(*world);  // as the app does, before anything loads
    auto frame = [&] {
        world->input().beginFrame();
        world->step(kFrame);
    };
    // Content is checked as the scene loads; a fault skips the benchmark.
    try {
        world->loadSceneNow("GamePlay");
        for (int i = 0; i < 3000; ++i) {
            frame();
            const game::PatternystemScrip* track = game::PatternystemScrip::instance.get();
            if (track && track->loadingComplete) {
                for (int k = 0; k < 60; ++k) frame();
                return world;
            }
        }
    } catch (const std::exception& e) {
        *why = e.what();
        return nullptr;
    }
    *why = "the track did not finish loading";
    return nullptr;
}

// Frames of `world` at 540 x 960 / downscale with the given samples and sun
// shadows in a map of `shadowMap` texels a side (0: no shadows); glFinish
// included. With a bot, each frame first steps the world under its keys.
void renderFrames(benchmark::State& state, World& world, int samples, int shadowMap, int downscale,
                  bench::RunBot* bot = nullptr) {
    const int w = 540 / downscale, h = 960 / downscale;
    std::string glWhy;
    const std::unique_ptr<bench::GlContext> gl = bench::GlContext::open(w, h, &glWhy);
    if (!gl) {
        state.SkipWithError(glWhy.c_str());
        return;
    }
    {
        RendererOptions options;
        options.samples = samples;
        if (shadowMap > 0) options.shadowMapSize = shadowMap;
        if (Light* sun = world.findFirst<Light>()) sun->shadows = shadowMap > 0;
        std::string why;
        std::unique_ptr<Renderer> renderer = Renderer::create(&why, options);
        if (!renderer) {
            state.SkipWithError(why.c_str());
        } else {
            // A few frames first: the driver builds its shader variants lazily.
            for (int i = 0; i < 5; ++i) renderer->render(world, w, h);
            glFinish();
            double stepSeconds = 0, distance = 0;
            const int restartsBefore = bot ? bot->restarts() : 0;
            for (auto _ : state) {
                if (bot) {
                    world.input().beginFrame();
                    bot->play(world);
                    const game::GameAttribute* run = game::GameAttribute::gameAttribute.get();
                    const float before = run ? run->distance : 0;
                    const auto begin = std::chrono::steady_clock::now();
                    world.step(kFrame);
                    stepSeconds +=
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin)
                            .count();
                    if (run) distance += std::max(0.0f, run->distance - before);
                }
                renderer->render(world, w, h);
                glFinish();
            }
            if (bot) {
                const double frames = static_cast<double>(state.iterations());
                state.counters["step_ms"] = 1000 * stepSeconds / frames;
                state.counters["distance"] = distance;
                state.counters["restarts"] = bot->restarts() - restartsBefore;
                state.SetLabel("world stepped each frame, bot dodging");
            }
            const RenderStats& s = renderer->stats();
            state.counters["drawCalls"] = s.drawCalls;
            state.counters["instances"] = s.instances;
            state.counters["culled"] = s.culled;
            state.counters["shadowDraws"] = s.shadowDrawCalls;
        }
    }
}

// A quarter of the pixels (downscale 2) tells fragment work from vertex and
// submission work; step_ms is the world's share of each frame.
void BM_GamePlayFrame(benchmark::State& state) {
    std::string why;
    std::unique_ptr<World> world = runningGamePlay(&why);
    if (!world) {
        state.SkipWithError(why.c_str());
        return;
    }
    bench::RunBot bot;
    renderFrames(state, *world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                 static_cast<int>(state.range(2)), &bot);
}
BENCHMARK(BM_GamePlayFrame)
    ->ArgNames({"samples", "shadowMap", "downscale"})
    ->Args({4, 2048, 1})
    ->Args({0, 2048, 1})
    ->Args({0, 1024, 1})
    ->Args({4, 0, 1})
    ->Args({0, 0, 1})
    ->Args({0, 0, 2})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// The floor under any scene: the sky, the shadow map's clear, multisampling
// and its resolve, with nothing to draw.
void BM_EmptyFrame(benchmark::State& state) {
    registerRenderTypes();
    World world;
    Object& cam = world.createObject("Camera");
    cam.setTag("MainCamera");
    cam.addComponent<ViewCamera>();
    world.createObject("Sun").addComponent<Light>().object().setEulerAngles({50, 30, 0});
    world.createObject("Look").addComponent<RenderSettings>();
    renderFrames(state, world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                 1);
}
BENCHMARK(BM_EmptyFrame)
    ->ArgNames({"samples", "shadowMap"})
    ->Args({4, 2048})
    ->Args({0, 2048})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
