/*
 * Registers SceneSwitch under the type name that component descriptions look up.
 */
#include "engine/scene/SceneTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneSwitch.h"

namespace engine {

void registerSceneTypes() {
    registerType<SceneSwitch>("SceneSwitch");
}

}  // namespace engine
