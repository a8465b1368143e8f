/*
 * Sets up an engine world that a render test can fill in a few lines and then step or draw.
 * Building the fixture registers the render types, makes the scratch folder, points an asset store
 * at it and starts the world on that store, in that order. The placing helpers each create an
 * object, attach one component and return it by reference, so a test can go on adjusting its
 * fields.
 */
#pragma once
// Worlds for the render tests: a world on a scratch assets folder with the
// render types registered, and helpers that place cameras, lights and meshes.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Assets.h"
#include "support/Run.h"

namespace rendertest {

// The 1.0 keeps the division in floating point; 1 / 60 in integers would give 0.
inline constexpr double kFrame = 1.0 / 60;

// As a base class, its constructor runs before any member of the fixture is built, the world
// included.
struct Registered {
    Registered() { engine::registerRenderTypes(); }
};

struct RenderWorldFixture : Registered {
    RenderWorldFixture() : assets_(dir.path()), world(config()) {}

    engine::WorldConfig config() {
        engine::WorldConfig c;
        c.assets = &assets_;
        return c;
    }
    engine::Assets& assets() { return assets_; }
    void write(const std::string& rel, const std::string& text) { dir.write(rel, text); }
    void writeJson(const std::string& rel, const nlohmann::json& j) { dir.write(rel, j.dump(2)); }

    // A camera at `position` turned by Euler degrees (pitch, yaw, roll).
    engine::ViewCamera& camera(engine::Vec3 position, engine::Vec3 euler = {0, 0, 0},
                               const std::string& tag = "MainCamera") {
        engine::Object& o = world.createObject("Camera");
        o.setTag(tag);
        o.setPosition(position);
        o.setEulerAngles(euler);
        return o.addComponent<engine::ViewCamera>();
    }
    engine::MeshRenderer& mesh(engine::Primitive p, engine::Vec3 position,
                               const engine::Material* m = nullptr, engine::Vec3 scale = {1, 1, 1},
                               const std::string& name = "Mesh") {
        engine::Object& o = world.createObject(name);
        o.setPosition(position);
        o.setLocalScale(scale);
        auto& r = o.addComponent<engine::MeshRenderer>();
        r.setMesh(p);
        // Without a material the renderer keeps the one it started with.
        if (m) r.setMaterial(*m);
        return r;
    }
    engine::Light& sun(engine::Vec3 euler) {
        engine::Object& o = world.createObject("Sun");
        o.setEulerAngles(euler);
        return o.addComponent<engine::Light>();
    }
    engine::RenderWorld& registry() { return engine::renderWorldOf(world); }

    // Members are built in declaration order and destroyed in reverse, so dir and assets_ must
    // stay above world, whose config points at assets_.
    testing_support::TempDir dir;

private:
    engine::Assets assets_;

public:
    engine::World world;
};

// A material with a colour.
inline engine::Material colored(float r, float g, float b, float a = 1,
                                const std::string& name = "Test") {
    engine::Material m;
    m.name = name;
    m.color = {r, g, b, a};
    return m;
}

}  // namespace rendertest
