#pragma once
// Loads a scene by name when its LoadScene operation runs (bound to a button's
// click, an animation event or a delayed call).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class SceneSwitch final : public Component {
public:
    std::string sceneName;

    void LoadScene();

    static void reflect(TypeBuilder<SceneSwitch>& b);
};

}  // namespace engine
