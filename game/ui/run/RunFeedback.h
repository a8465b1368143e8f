#pragma once
// How the run's screens answer what happens, on top of what GUIManager_Scrip
// shows: a fade from the loading panel's colour when the run first appears
// and a quicker one on each restart, covering the camera while it settles; a
// red flash when an obstacle takes the runner's life; and on the game-over
// panel a "new best" badge when the run beat the record it started against,
// and the coins this run brought next to the banked total.
//
// It only watches: the run state, the screens' panels and the stored record,
// and changes nothing the run or its screens own. Every reference is
// optional; what is not authored is not shown.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class GUIManager_Scrip;

class RunFeedback : public engine::Component {
public:
    engine::Ref<GUIManager_Scrip> gui;    // whose panels are watched
    engine::Ref<engine::Image> fade;      // full screen, the loading panel's colour
    float startFade = 0.8f;               // seconds, when loading completes
    float restartFade = 0.35f;            // seconds, after a restart
    float restartFadeFrom = 0.85f;        // opacity a restart's fade starts from
    engine::Ref<engine::Image> hitFlash;  // full screen, its colour's alpha the flash's peak
    float hitFlashTime = 0.3f;            // seconds
    engine::Ref<engine::Object> newBest;  // on the game-over panel
    engine::Ref<engine::Text> runCoins;   // on the game-over panel, beside the total

    void start() override;
    void update() override;

    // What the game-over panel says of this run's coins: "+15 this run".
    static std::string runCoinsText(float coins);

    static void reflect(engine::TypeBuilder<RunFeedback>& b);

private:
    void beginFade(float from, float seconds);
    void stepFade(float dt);
    void stepFlash(float dt);
    float storedRecord();

    bool loaded_ = false;      // the track was seen loaded
    bool overShown_ = false;   // the game-over panel was seen active
    float recordAtStart_ = 0;  // the record this run has to beat
    float lastDistance_ = 0;
    float lastLife_ = 0;
    float fadeFrom_ = 0, fadeSeconds_ = 0, fadeTime_ = -1;  // fadeTime_ < 0: no fade
    float flashTime_ = -1;
    float flashPeak_ = 0;
};

}  // namespace game
