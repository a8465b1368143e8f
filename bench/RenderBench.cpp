// The renderer's frame cost: culling and batching on the CPU as pools of
// parked objects grow (the goal: the pools add little and allocate nothing),
// and whole frames of a run-like scene on an offscreen GL context.
#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchGl.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/ViewCamera.h"

namespace bench {
std::uint64_t heapAllocations();  // BenchMain.cpp
std::uint64_t newAllocations();
}  // namespace bench

namespace {

using namespace engine;

// A run-like scene: the floor, `visible` props and coins down the track in a
// few materials, `parked` active copies parked far behind the camera and
// `inactive` ones put away in a pool.
struct RunScene {
    World world;
    Material materials[5];
    ViewCamera* camera = nullptr;

    RunScene(int visible, int parked, int inactive) {
        registerRenderTypes();
        Object& cam = world.createObject("Camera");
        cam.setTag("MainCamera");
        cam.setPosition({0, 2.5f, -4});
        cam.setEulerAngles({15, 0, 0});
        camera = &cam.addComponent<ViewCamera>();
        world.createObject("Sun").addComponent<Light>().object().setEulerAngles({50, -40, 0});
        world.createObject("Look").addComponent<RenderSettings>();
        for (int i = 0; i < 5; ++i) materials[i].color = {0.2f * i, 0.5f, 1 - 0.2f * i, 1};
        add(Primitive::Plane, {0, 0, 60}, {14, 1, 140}, 0);
        const Primitive kinds[] = {Primitive::Box, Primitive::Cylinder, Primitive::Sphere,
                                   Primitive::Wedge};
        for (int i = 0; i < visible; ++i)
            add(kinds[i % 4], {(i % 3 - 1) * 1.5f, 0.5f, 3.0f + (i * 0.7f)}, {1, 1, 1}, 1 + i % 4);
        for (int i = 0; i < parked; ++i)
            add(Primitive::Cylinder, {0, -50, -500.0f - i}, {1, 1, 1}, 1);
        for (int i = 0; i < inactive; ++i)
            add(Primitive::Cylinder, {0, 1, 10}, {1, 1, 1}, 1).object().setActive(false);
    }
    MeshRenderer& add(Primitive p, Vec3 at, Vec3 scale, int material) {
        Object& o = world.createObject("Prop");
        o.setPosition(at);
        o.setLocalScale(scale);
        auto& r = o.addComponent<MeshRenderer>();
        r.setMesh(p);
        r.setMaterial(materials[material]);
        return r;
    }
};

void BM_CollectDraws(benchmark::State& state) {
    RunScene scene(200, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const RenderWorld& rw = renderWorldOf(scene.world);
    const CameraView v = scene.camera->view(9.0f / 16);
    const Frustum f = Frustum::fromMatrix(v.viewProjection);
    DrawList list;
    collectDraws(rw, f, v.position, DrawPass::Color, list);  // warm the storage
    const std::uint64_t before = bench::heapAllocations();
    for (auto _ : state) {
        collectDraws(rw, f, v.position, DrawPass::Color, list);
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.counters["allocs/frame"] = static_cast<double>(bench::heapAllocations() - before) /
                                     static_cast<double>(state.iterations());
    state.counters["batches"] = static_cast<double>(list.opaque.size());
    state.counters["culled"] = static_cast<double>(list.culled);
}
BENCHMARK(BM_CollectDraws)
    ->ArgNames({"parked", "inactive"})
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({0, 10000});

// Whole frames (shadow map, sky, batches; glFinish included) at phone size on
// whatever GL the machine has (Mesa's software renderer on a build machine).
void BM_RenderFrame(benchmark::State& state) {
    const int w = 540, h = 960;
    std::string glWhy;
    const std::unique_ptr<bench::GlContext> gl = bench::GlContext::open(w, h, &glWhy);
    if (!gl) {
        state.SkipWithError(glWhy.c_str());
        return;
    }
    {
        std::string error;
        RendererOptions options;
        options.samples = static_cast<int>(state.range(1));
        std::unique_ptr<Renderer> renderer = Renderer::create(&error, options);
        if (!renderer) {
            state.SkipWithError(error.c_str());
        } else {
            RunScene scene(200, static_cast<int>(state.range(0)), 0);
            // A few frames first: the driver builds its shader variants lazily.
            for (int i = 0; i < 5; ++i) renderer->render(scene.world, w, h);
            glFinish();
            const std::uint64_t before = bench::heapAllocations();
            const std::uint64_t newBefore = bench::newAllocations();
            for (auto _ : state) {
                renderer->render(scene.world, w, h);
                glFinish();
            }
            // Ours and the driver's (which is free to allocate), and ours alone.
            state.counters["allocs/frame"] =
                static_cast<double>(bench::heapAllocations() - before) /
                static_cast<double>(state.iterations());
            state.counters["ownAllocs/frame"] =
                static_cast<double>(bench::newAllocations() - newBefore) /
                static_cast<double>(state.iterations());
            state.counters["drawCalls"] = renderer->stats().drawCalls;
            state.counters["instances"] = renderer->stats().instances;
        }
    }
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"parked", "samples"})
    ->Args({0, 0})
    ->Args({5000, 0})
    ->Args({0, 4})
    ->Unit(benchmark::kMillisecond);

}  // namespace
