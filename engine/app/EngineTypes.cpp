/*
 * Registers the component types of each layer and builds the services a world runs on.
 * registerEngineTypes installs makeEngineServices as the default factory, so it must run before
 * worlds that rely on it are made.
 */
#include "engine/app/EngineTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/input/Input.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/SceneContent.h"
#include "engine/scene/SceneTypes.h"
#include "engine/ui/UiTypes.h"

namespace engine {

namespace {
// Owns what the base's pointers refer to, except a lent store; ownPrefs stays null in that case,
// and the lender must keep the store alive.
struct EngineServices final : WorldServices {
    Input ownInput;
    std::unique_ptr<PrefStore> ownPrefs;
    std::unique_ptr<SceneContent> scene;
};
}  // namespace

std::unique_ptr<WorldServices> makeEngineServices(World& world, const WorldConfig& config) {
    auto s = std::make_unique<EngineServices>();
    // Points into the heap object itself, so it stays valid when the unique_ptr is returned.
    s->input = &s->ownInput;
    if (config.prefs) {
        s->prefs = config.prefs;
    } else {
        s->ownPrefs = makeMemoryPrefStore();
        s->prefs = s->ownPrefs.get();
    }
    s->scene = std::make_unique<SceneContent>(world, config.assets);
    s->content = s->scene.get();
    return s;
}

void registerEngineTypes() {
    registerPhysicsTypes();
    registerNavTypes();
    registerSceneTypes();
    registerAnimTypes();
    registerAudioTypes();
    registerUiTypes();
    registerRenderTypes();
    World::setDefaultServices(&makeEngineServices);
}

}  // namespace engine
