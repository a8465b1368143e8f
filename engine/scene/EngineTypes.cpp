#include "engine/scene/TypeRegistry.h"

namespace engine {

void registerEngineTypes() {
    // Engine components register here as they are added (colliders, widgets,
    // audio sources, cameras ...). Idempotent.
}

}  // namespace engine
