#include "game/GameTypes.h"

#include "engine/scene/TypeRegistry.h"

namespace game {

void registerGameTypes() {
    engine::registerEngineTypes();
}

}  // namespace game
