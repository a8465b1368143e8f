/*
 * Ties the game's component classes to the names the engine's type registry knows them by. The
 * single function registers the engine's own types first, then one entry per game component: the
 * template argument gives the class, the string gives the name. Where a class has a static
 * reflect, that is where its fields, its named operations and any check are described, so this
 * code holds only the list. It has to run before a world is built or the app is started, as main
 * and the soak do. A new component needs its header included above and a line below.
 */
#include "game/GameTypes.h"

#include "engine/app/EngineTypes.h"
#include "engine/core/TypeRegistry.h"
#include "game/ads/AdsScrip.h"
#include "game/audio/Soundbug.h"
#include "game/menu/BtnScrip.h"
#include "game/menu/DataGame.h"
#include "game/menu/LootBoxScripControlle.h"
#include "game/menu/ProgressTexts.h"
#include "game/menu/Settingbug.h"
#include "game/menu/ShopCharacterV2bug.h"
#include "game/menu/UIFaderbug.h"
#include "game/menu/UIMainScrip.h"
#include "game/menu/flickTexte.h"
#include "game/menu/randomScripMoves.h"
#include "game/run/GameAttribute.h"
#include "game/run/GameControllerScrip.h"
#include "game/runner/AnimationScrip.h"
#include "game/runner/CalculateScrip.h"
#include "game/runner/Camera.h"
#include "game/runner/ControlleScrip.h"
#include "game/runner/MagnetScrip.h"
#include "game/runner/RotationScripCoin.h"
#include "game/settings/EscapeOverlay.h"
#include "game/settings/MixLevelsScrip.h"
#include "game/settings/PauseScrip.h"
#include "game/settings/SetFPSbug.h"
#include "game/settings/SettingsStore.h"
#include "game/settings/VolumeBugHandler.h"
#include "game/shooter/EnemyHealthClasse.h"
#include "game/shooter/EnemyManagerClasse.h"
#include "game/shooter/EnemyMoveScrip.h"
#include "game/shooter/EnemyReactions.h"
#include "game/shooter/EnemyScripAttack.h"
#include "game/shooter/FireButton.h"
#include "game/shooter/GameOver.h"
#include "game/shooter/GameOverRestart.h"
#include "game/shooter/JoystickScrip.h"
#include "game/shooter/PlayerClasseShooting.h"
#include "game/shooter/PlayerMovement.h"
#include "game/shooter/PlayerScripHealth.h"
#include "game/shooter/ScoreScrip.h"
#include "game/shooter/ShootableLevel.h"
#include "game/shooter/ShooterCamera.h"
#include "game/shooter/ShooterMover.h"
#include "game/shooter/WidgetScale.h"
#include "game/track/AlphaScrip.h"
#include "game/track/BuildingScrip.h"
#include "game/track/ClasseEffectScrip.h"
#include "game/track/ColliderSpawnScrip.h"
#include "game/track/Item.h"
#include "game/track/ItemScrip.h"
#include "game/track/PatternystemScrip.h"
#include "game/track/PointScrip.h"
#include "game/track/RotateUP.h"
#include "game/ui/ScreenFit.h"
#include "game/ui/run/FirstRunHints.h"
#include "game/ui/run/GUIManager_Scrip.h"
#include "game/ui/run/RunFeedback.h"
#include "game/ui/run/SkylineLoop.h"

namespace game {

// Safe to repeat: the soak registers the engine types itself and then calls this, which registers
// them again. Each string is spelled exactly like its class, so renaming a class means deciding
// whether its registered name changes too, since whatever refers to the component by name uses the
// string and the compiler does not compare the two.
void registerGameTypes() {
    // Called here so that a caller needs only this one function, as the game's main does.
    engine::registerEngineTypes();
    engine::registerType<GameAttribute>("GameAttribute");
    engine::registerType<PatternystemScrip>("PatternystemScrip");
    engine::registerType<ColliderSpawnScrip>("ColliderSpawnScrip");
    engine::registerType<BuildingScrip>("BuildingScrip");
    engine::registerType<Item>("Item");
    // The class is game::Camera but the name is plain "Camera": the names in this list carry no
    // namespace.
    engine::registerType<Camera>("Camera");
    engine::registerType<CalculateScrip>("CalculateScrip");
    // DataGame has only static methods and declares no reflect, so this entry adds a name but no
    // fields of its own.
    engine::registerType<DataGame>("DataGame");
    engine::registerType<GameControllerScrip>("GameControllerScrip");
    engine::registerType<ControlleScrip>("ControlleScrip");
    engine::registerType<MagnetScrip>("MagnetScrip");
    engine::registerType<AnimationScrip>("AnimationScrip");
    engine::registerType<RotationScripCoin>("RotationScripCoin");
    engine::registerType<ItemScrip>("ItemScrip");
    engine::registerType<RotateUP>("RotateUP");
    engine::registerType<ClasseEffectScrip>("ClasseEffectScrip");
    engine::registerType<AlphaScrip>("AlphaScrip");
    engine::registerType<PointScrip>("PointScrip");
    // The entries of sound_List are SoundGroup records, not components; they are described by
    // their own reflect and need no line here.
    engine::registerType<Soundbug>("Soundbug");
    engine::registerType<GUIManager_Scrip>("GUIManager_Scrip");
    engine::registerType<UIFaderbug>("UIFaderbug");
    engine::registerType<ShopCharacterV2bug>("ShopCharacterV2bug");
    // This one brings a check as well as fields and operations: it refuses bounds that decrease,
    // and rarities that can be drawn but lack skins or a coin bundle.
    engine::registerType<LootBoxScripControlle>("LootBoxScripControlle");
    engine::registerType<UIMainScrip>("UIMainScrip");
    engine::registerType<AdsScrip>("AdsScrip");
    engine::registerType<BtnScrip>("BtnScrip");
    engine::registerType<Settingbug>("Settingbug");
    // The small first letter is part of the class name and must be kept in the string.
    engine::registerType<flickTexte>("flickTexte");
    engine::registerType<randomScripMoves>("randomScripMoves");
    engine::registerType<ProgressTexts>("ProgressTexts");
    engine::registerType<VolumeBugHandler>("VolumeBugHandler");
    engine::registerType<MixLevelsScrip>("MixLevelsScrip");
    engine::registerType<SetFPSbug>("SetFPSbug");
    engine::registerType<PauseScrip>("PauseScrip");
    engine::registerType<SettingsStore>("SettingsStore");
    engine::registerType<EscapeOverlay>("EscapeOverlay");
    engine::registerType<ScreenFit>("ScreenFit");
    engine::registerType<SkylineLoop>("SkylineLoop");
    engine::registerType<RunFeedback>("RunFeedback");
    engine::registerType<FirstRunHints>("FirstRunHints");
    // The arena shooter.
    engine::registerType<PlayerClasseShooting>("PlayerClasseShooting");
    engine::registerType<PlayerScripHealth>("PlayerScripHealth");
    engine::registerType<PlayerMovement>("PlayerMovement");
    engine::registerType<EnemyHealthClasse>("EnemyHealthClasse");
    engine::registerType<EnemyManagerClasse>("EnemyManagerClasse");
    engine::registerType<EnemyMoveScrip>("EnemyMoveScrip");
    engine::registerType<EnemyReactions>("EnemyReactions");
    engine::registerType<EnemyScripAttack>("EnemyScripAttack");
    engine::registerType<GameOver>("GameOver");
    engine::registerType<ScoreScrip>("ScoreScrip");
    engine::registerType<JoystickScrip>("JoystickScrip");
    engine::registerType<ShooterMover>("ShooterMover");
    engine::registerType<ShooterCamera>("ShooterCamera");
    engine::registerType<FireButton>("FireButton");
    engine::registerType<GameOverRestart>("GameOverRestart");
    engine::registerType<WidgetScale>("WidgetScale");
    engine::registerType<ShootableLevel>("ShootableLevel");
}

}  // namespace game
