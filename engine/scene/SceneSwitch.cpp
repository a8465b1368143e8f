/*
 * Passes scene requests from bound operations on to the world, by name or by build index. The
 * reflected check tests both fields when authored data is checked, not when an operation runs.
 */
#include "engine/scene/SceneSwitch.h"

#include "engine/core/World.h"
#include "engine/scene/Assets.h"

namespace engine {

// An empty name makes this do nothing.
void SceneSwitch::LoadScene() {
    if (!sceneName.empty()) world().loadScene(sceneName);
}

void SceneSwitch::LoadSceneAt() {
    world().loadSceneAt(sceneIndex);
}

void SceneSwitch::reflect(TypeBuilder<SceneSwitch>& b) {
    b.field("sceneName", &SceneSwitch::sceneName)
        .field("sceneIndex", &SceneSwitch::sceneIndex)
        .op("LoadScene", &SceneSwitch::LoadScene)
        .op("LoadSceneAt", &SceneSwitch::LoadSceneAt)
        .check([](SceneSwitch& s) {
            // A switch that loads by index needs no name.
            if (!s.sceneName.empty() &&
                !s.world().assets().fileExists("scenes/" + s.sceneName + ".json"))
                throw CheckFailure{"sceneName", "no scene " + inQuotes(s.sceneName)};
            // With three listed scenes, indexes 0 to 2 pass and 3 fails. With none listed there is
            // no upper limit, but a negative index still fails.
            const size_t listed = s.world().assets().buildScenes().size();
            if (s.sceneIndex < 0 || (listed > 0 && static_cast<size_t>(s.sceneIndex) >= listed))
                throw CheckFailure{"sceneIndex",
                                   "no scene at build index " + std::to_string(s.sceneIndex) +
                                       " (project.json lists " + std::to_string(listed) + ")"};
        });
}

}  // namespace engine
