#pragma once
// Loads a scene by name when its LoadScene operation runs, or the scene at
// sceneIndex of the build's list (project.json's "scenes") when LoadSceneAt
// does (bound to a button's click, an animation event or a delayed call).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class SceneSwitch final : public Component {
public:
    std::string sceneName;
    int sceneIndex = 0;

    void LoadScene();
    void LoadSceneAt();

    static void reflect(TypeBuilder<SceneSwitch>& b);
};

}  // namespace engine
