#pragma once
// What a world has to draw: the view cameras, mesh renderers, lights, render
// settings, particle systems and line renderers that are enabled on active
// objects. Each registers itself in onEnable and leaves in onDisable, so
// objects parked inactive in a pool cost the renderer nothing. GL-free: made
// on first use (renderWorldOf) whether or not a renderer ever draws it.
#include <optional>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderQuality.h"

namespace engine {

class ViewCamera;
class MeshRenderer;
class Light;
class RenderSettings;
class ParticleSystem;
class LineRenderer;

class RenderWorld final : public System {
public:
    RenderWorld() = default;
    // Members still listed forget it (a world may drop its systems before
    // its objects).
    ~RenderWorld() override;
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    // In the order they were enabled (a re-enabled one goes last).
    const std::vector<ViewCamera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<RenderSettings*>& settings() const { return settings_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
    const std::vector<LineRenderer*>& lines() const { return lines_; }
    // In no particular order (removal swaps the last one in).
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }

    // The enabled camera on an object tagged "MainCamera", else the first
    // enabled camera, else nullptr.
    ViewCamera* mainCamera() const;
    // The sun: the first enabled directional light, or nullptr (a point
    // light never is).
    Light* mainLight() const;
    // The first enabled settings, or nullptr.
    RenderSettings* activeSettings() const {
        return settings_.empty() ? nullptr : settings_.front();
    }

    // The quality tier asked for (see RenderQuality.h), read by the renderer
    // each frame (none asked: the renderer keeps its own), and the tier it
    // resolved that to and drew with last.
    std::optional<RenderQuality> quality() const { return quality_; }
    void setQuality(RenderQuality q) { quality_ = q; }
    RenderQuality drawnQuality() const { return drawnQuality_; }
    void setDrawnQuality(RenderQuality q) { drawnQuality_ = q; }

    // Used by the components.
    void add(ViewCamera& c) { cameras_.push_back(&c); }
    void remove(ViewCamera& c) { std::erase(cameras_, &c); }
    void add(Light& l) { lights_.push_back(&l); }
    void remove(Light& l) { std::erase(lights_, &l); }
    void add(RenderSettings& s) { settings_.push_back(&s); }
    void remove(RenderSettings& s) { std::erase(settings_, &s); }
    void add(ParticleSystem& p) {
        // Effects come and go in bursts during a run: room for many at once.
        if (particles_.capacity() < 256) particles_.reserve(256);
        particles_.push_back(&p);
    }
    void remove(ParticleSystem& p) { std::erase(particles_, &p); }
    void add(LineRenderer& l) { lines_.push_back(&l); }
    void remove(LineRenderer& l) { std::erase(lines_, &l); }
    // Returns the renderer's place, which it hands back on removal.
    int add(MeshRenderer& m);
    void remove(MeshRenderer& m, int place);

private:
    std::vector<ViewCamera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> settings_;
    std::vector<ParticleSystem*> particles_;
    std::vector<LineRenderer*> lines_;
    std::vector<MeshRenderer*> meshes_;
    std::optional<RenderQuality> quality_;
    RenderQuality drawnQuality_ = RenderQuality::Auto;
};

// The world's render registry, made on first use.
RenderWorld& renderWorldOf(World& world);

// Registration that follows a component's enabled state. The component's
// destructor calls leave() too, for a world torn down without callbacks; a
// registry destroyed first calls forget().
template <class T>
class RenderMembership {
public:
    void join(T& self) {
        if (world_) return;
        world_ = &renderWorldOf(self.world());
        world_->add(self);
    }
    void leave(T& self) {
        if (!world_) return;
        world_->remove(self);
        world_ = nullptr;
    }
    bool joined() const { return world_ != nullptr; }
    void forget() { world_ = nullptr; }

private:
    RenderWorld* world_ = nullptr;
};

}  // namespace engine
