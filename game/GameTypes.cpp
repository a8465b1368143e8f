#include "game/GameTypes.h"

#include "engine/scene/TypeRegistry.h"
#include "game/menu/DataGame.h"
#include "game/run/GameAttribute.h"
#include "game/runner/CalculateScrip.h"
#include "game/runner/Camera.h"
#include "game/track/BuildingScrip.h"
#include "game/track/ColliderSpawnScrip.h"
#include "game/track/Item.h"
#include "game/track/PatternystemScrip.h"

namespace game {

void registerGameTypes() {
    engine::registerEngineTypes();
    engine::registerType<GameAttribute>("GameAttribute");
    engine::registerType<PatternystemScrip>("PatternystemScrip");
    engine::registerType<ColliderSpawnScrip>("ColliderSpawnScrip");
    engine::registerType<BuildingScrip>("BuildingScrip");
    engine::registerType<Item>("Item");
    engine::registerType<Camera>("Camera");
    engine::registerType<CalculateScrip>("CalculateScrip");
    engine::registerType<DataGame>("DataGame");
}

}  // namespace game
