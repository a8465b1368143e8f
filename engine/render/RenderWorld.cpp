/*
 * Keeps the lists of enabled render components, as pointers it does not own, and picks the main
 * camera and sun from them. Mesh renderers remember their index for constant-time removal, while
 * the other kinds are searched for and erased in order.
 */
#include "engine/render/RenderWorld.h"

#include "engine/core/Object.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ViewCamera.h"

namespace engine {

RenderWorld::~RenderWorld() {
    for (ViewCamera* c : cameras_) c->membership_.forget();
    for (Light* l : lights_) l->membership_.forget();
    for (RenderSettings* s : settings_) s->membership_.forget();
    for (ParticleSystem* p : particles_) p->membership_.forget();
    for (LineRenderer* l : lines_) l->membership_.forget();
    for (MeshRenderer* m : meshes_) {
        // Mesh renderers hold a registry pointer and index of their own instead of a
        // RenderMembership, so both are reset by hand.
        m->registry_ = nullptr;
        m->place_ = -1;
    }
}

ViewCamera* RenderWorld::mainCamera() const {
    for (ViewCamera* c : cameras_)
        if (c->object().compareTag("MainCamera")) return c;
    return cameras_.empty() ? nullptr : cameras_.front();
}

Light* RenderWorld::mainLight() const {
    for (Light* l : lights_)
        if (l->type == LightType::Directional) return l;
    return nullptr;
}

int RenderWorld::add(MeshRenderer& m) {
    meshes_.push_back(&m);
    return static_cast<int>(meshes_.size() - 1);
}

void RenderWorld::remove(MeshRenderer& m, int place) {
    const size_t i = static_cast<size_t>(place);
    if (place < 0 || i >= meshes_.size() || meshes_[i] != &m) return;
    // The last entry fills the gap and learns its new index: removing place 1 of 4 moves the entry
    // at 3 to 1.
    meshes_[i] = meshes_.back();
    meshes_[i]->place_ = place;
    meshes_.pop_back();
}

RenderWorld& renderWorldOf(World& world) {
    if (auto* rw = world.system<RenderWorld>()) return *rw;
    world.addSystem(std::make_unique<RenderWorld>());
    return *world.system<RenderWorld>();
}

}  // namespace engine
