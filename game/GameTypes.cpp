#include "game/GameTypes.h"

#include "engine/app/EngineTypes.h"
#include "engine/core/TypeRegistry.h"
#include "game/audio/Soundbug.h"
#include "game/menu/DataGame.h"
#include "game/run/GameAttribute.h"
#include "game/run/GameControllerScrip.h"
#include "game/runner/CalculateScrip.h"
#include "game/runner/Camera.h"
#include "game/runner/ControlleScrip.h"
#include "game/runner/MagnetScrip.h"
#include "game/runner/RotationScripCoin.h"
#include "game/track/AlphaScrip.h"
#include "game/track/BuildingScrip.h"
#include "game/track/ClasseEffectScrip.h"
#include "game/track/ColliderSpawnScrip.h"
#include "game/track/Item.h"
#include "game/track/ItemScrip.h"
#include "game/track/PatternystemScrip.h"
#include "game/track/PointScrip.h"
#include "game/track/RotateUP.h"
#include "game/ui/run/GUIManager_Scrip.h"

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
    engine::registerType<GameControllerScrip>("GameControllerScrip");
    engine::registerType<ControlleScrip>("ControlleScrip");
    engine::registerType<MagnetScrip>("MagnetScrip");
    engine::registerType<RotationScripCoin>("RotationScripCoin");
    engine::registerType<ItemScrip>("ItemScrip");
    engine::registerType<RotateUP>("RotateUP");
    engine::registerType<ClasseEffectScrip>("ClasseEffectScrip");
    engine::registerType<AlphaScrip>("AlphaScrip");
    engine::registerType<PointScrip>("PointScrip");
    engine::registerType<Soundbug>("Soundbug");
    engine::registerType<GUIManager_Scrip>("GUIManager_Scrip");
}

}  // namespace game
