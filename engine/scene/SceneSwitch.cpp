#include "engine/scene/SceneSwitch.h"

#include "engine/core/World.h"
#include "engine/scene/Assets.h"

namespace engine {

void SceneSwitch::LoadScene() {
    if (!sceneName.empty()) world().loadScene(sceneName);
}

void SceneSwitch::reflect(TypeBuilder<SceneSwitch>& b) {
    b.field("sceneName", &SceneSwitch::sceneName)
        .op("LoadScene", &SceneSwitch::LoadScene)
        .check([](SceneSwitch& s) {
            if (s.sceneName.empty()) throw CheckFailure{"sceneName", "a scene name is needed"};
            if (!s.world().assets().fileExists("scenes/" + s.sceneName + ".json"))
                throw CheckFailure{"sceneName", "no scene " + inQuotes(s.sceneName)};
        });
}

}  // namespace engine
