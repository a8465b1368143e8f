#pragma once
// The menu's controller: panel changes behind a 0.7 s fade, the loot-box set
// and camera in place of the street for the loot-box screen, the start of a
// run, an interstitial at every start of the menu, and the free loot box
// every 12 hours on the tamper-resistant clock with its popup and badge.
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetRef.h"
#include "engine/services/DateTime.h"
#include "engine/ui/Text.h"

namespace game {

class UIFaderbug;
class LootBoxScripControlle;
class ShopCharacterV2bug;

class UIMainScrip : public engine::Component {
public:
    engine::Ref<UIFaderbug> UI_fader;
    engine::Ref<engine::Object> obj_Main;
    engine::Ref<engine::Object> obj_Info;
    engine::Ref<engine::Object> obj_Shop;
    engine::Ref<engine::Object> obj_UILootBox;
    engine::Ref<engine::Object> obj_UINotification;
    engine::Ref<engine::Object> obj_UINotification_Reward;
    engine::Ref<engine::Object> obj_UINotification_LootBox;
    engine::Ref<engine::Object> obj_AmountBoxNotification;
    engine::Ref<engine::Object> objShop;
    engine::Ref<engine::Object> mainCamera;
    engine::Ref<engine::Object> lootBoxCamera;
    engine::Ref<engine::Object> lootBoxController;
    engine::Ref<engine::Object> road;
    engine::Ref<engine::Text> txtTimerNewBox;
    engine::Ref<engine::Text> txtAmountBoxNotification;
    engine::Ref<LootBoxScripControlle> lbController;
    engine::Ref<ShopCharacterV2bug> scController;
    engine::AssetRef<engine::AudioClip> sfxButton;

    inline static engine::Ref<UIMainScrip> instance;

    void awake() override;
    void start() override;
    void onAppPause(bool paused) override;
    void onAppQuit() override;

    void clickInfo_Open();
    void clickInfo_Close();
    void clickShop_Open();
    void clickShop_Close();
    void clickLootBox_Open();
    void clickLootBox_Close();
    void clickPlay();

    void clickReceiveLootBox();
    // A completed rewarded video: the popup in its reward variant.
    void ReceiveADLootBox();
    void clickReceiveLootBoxAD();
    // The free box becomes due 60 s from now.
    void add60segundos();

    // The countdown text for a wait: "Free Box " and H:MM:SS, days dropped.
    static std::string countdownText(double remainingSeconds);

    static void reflect(engine::TypeBuilder<UIMainScrip>& b);

private:
    void showMain();
    void showInfo();
    void showShop();
    void showLootBox();
    void hideMain();
    void hideInfo();
    void hideShop();
    void hideLootBox();
    void startGame();
    void CheckTimeNewBox();

    engine::DateTime ReadTimestamp(const std::string& key, engine::DateTime defaultValue);
    void WriteTimestamp(const std::string& key, engine::DateTime time);

    // Click sound at `at`, the fade to opaque, then the two steps 0.7 s later.
    void panelChange(engine::Vec3 at, const char* showStep, const char* hideStep);
    void fadeIn(float seconds, float delay);
    engine::DateTime now();

    engine::DateTime unbiasedTimerEndTimestamp;
};

}  // namespace game
