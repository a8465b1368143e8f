#pragma once
// The run scene's screens: the loading panel and its bar while the track is
// built, the head-up display (distance, coins, one timer bar per running
// power-up), the pause panel and the game-over panel, which also banks the
// run's coins and keeps the best distance.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace game {

class PatternystemScrip;

class GUIManager_Scrip : public engine::Component {
public:
    engine::Ref<engine::Object> UI_Game;
    engine::Ref<engine::Object> obj_Pause;
    engine::Ref<engine::Text> txtDistance;
    engine::Ref<engine::Text> txtCoin;
    engine::Ref<engine::Object> obj_PU_Sprint;
    engine::Ref<engine::Object> obj_PU_Star2x;
    engine::Ref<engine::Object> obj_PU_Shoe;
    engine::Ref<engine::Object> obj_PU_Magnet;
    engine::Ref<engine::Slider> PU_Sprint;
    engine::Ref<engine::Slider> PU_Shoe;
    engine::Ref<engine::Slider> PU_Magnet;
    engine::Ref<engine::Slider> PU_Star2x;
    engine::Ref<engine::Object> UI_Pause;
    engine::Ref<engine::Object> UI_GameOver;
    engine::Ref<engine::Text> txtScore;
    engine::Ref<engine::Text> txtBestScore;
    engine::Ref<engine::Text> txtTotalCoins;
    engine::Ref<engine::Object> UI_Loading;
    engine::Ref<PatternystemScrip> patSysm;
    engine::Ref<engine::Image> imgLoading;

    inline static engine::Ref<GUIManager_Scrip> instance;

    void start() override;
    // The head-up display, once loading is complete.
    void update() override;
    // Going to the background pauses a run in progress as the pause button
    // does, so the player comes back to the pause panel; coming back changes
    // nothing by itself.
    void onAppPause(bool paused) override;

    void clickPause();
    void clickResume();
    void clickRestart();
    void clickExit();
    // Banks the run's coins, keeps the best distance, shows the game-over panel.
    void showGameOver();

    static void reflect(engine::TypeBuilder<GUIManager_Scrip>& b);

private:
    engine::Routine Loading();

    float percentCount = 0;
};

}  // namespace game
