#pragma once
// The settings panel's memory. The volume, frame-rate and ad components keep
// nothing themselves; this one keeps the player's choices in the preference
// store under keys of its own and puts them back at start: the sliders'
// values (without notifying), the mixer's levels through MixLevelsScrip, the
// target frame rate (through SetFPSbug's field before that one starts, and on
// the world at once). A stored value the game could not have written is
// reported in one line and read as the default; the other keys are unaffected.
//
// It also opens and closes the panel (`panel`), and Escape closes it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderQuality.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {
class Log;
class PrefStore;
}  // namespace engine

namespace game {

class MixLevelsScrip;
class SetFPSbug;

// The stored choices, read and checked.
struct StoredSettings {
    static constexpr const char* kSfxKey = "settings.sfxVol";      // float, dB
    static constexpr const char* kMusicKey = "settings.musicVol";  // float, dB
    static constexpr const char* kFpsKey = "settings.fps";         // int: 30, 60 or 0 (display)
    static constexpr const char* kNoAdsKey = "settings.noAds";     // int: 1 = no interstitials
    // The levels a slider can give: silence to the authored level.
    static constexpr float kMinDb = -80.0f, kMaxDb = 0.0f;

    float sfxDb = 0;
    float musicDb = 0;
    int fps = 0;
    bool noAds = false;

    // Each key absent reads as its default, silently; one holding a value
    // out of its range or of another kind reads as its default with one log line.
    static StoredSettings read(engine::PrefStore& prefs, engine::Log& log);
    static bool validFps(int fps) { return fps == 0 || fps == 30 || fps == 60; }
};

class SettingsStore : public engine::Component {
public:
    engine::Ref<engine::Object> panel;  // shown by Open, hidden by Close
    engine::Ref<engine::Slider> effectsSlider;
    engine::Ref<engine::Slider> musicSlider;
    engine::Ref<MixLevelsScrip> levels;
    engine::Ref<SetFPSbug> frameRate;
    engine::Ref<engine::Text> adsState;    // "ON" / "OFF"
    engine::Ref<engine::Image> adsSwitch;  // coloured by the choice
    engine::Ref<engine::Image> fps30Button;
    engine::Ref<engine::Image> fps60Button;
    engine::Ref<engine::Image> fpsDisplayButton;
    engine::Ref<engine::Image> qualityAutoButton;
    engine::Ref<engine::Image> qualityFastButton;
    engine::Ref<engine::Image> qualityHighButton;
    engine::Color chosenColor{1, 0.72f, 0.2f, 1};
    engine::Color idleColor{0.35f, 0.38f, 0.48f, 1};
    // Under AUTO, the tier it draws with.
    engine::Color drawnColor{0.62f, 0.52f, 0.34f, 1};
    engine::Color adsOnColor{0.27f, 0.74f, 0.4f, 1};
    engine::Color adsOffColor{0.35f, 0.38f, 0.48f, 1};

    void awake() override;
    void start() override;
    // Escape (or a phone's back button) closes the open panel; a level held
    // back during a drag is written once the pointer is up.
    void update() override;
    void onDestroy() override;
    void onAppPause(bool paused) override;
    void onAppQuit() override;

    void Open();
    void Close();
    // Bound after MixLevelsScrip's call on each slider: keeps the new level.
    void KeepSfxLvl(float db);
    void KeepMusicLvl(float db);
    // Ads between runs: on (0) or off (1) under "settings.noAds".
    void ToggleAds();
    void ChooseFps30() { chooseFps(30); }
    void ChooseFps60() { chooseFps(60); }
    void ChooseFpsDisplay() { chooseFps(0); }
    void ChooseQualityAuto() { chooseQuality(engine::RenderQuality::Auto); }
    void ChooseQualityFast() { chooseQuality(engine::RenderQuality::Fast); }
    void ChooseQualityHigh() { chooseQuality(engine::RenderQuality::High); }

    bool isOpen() const;
    // Closed by Escape in this frame: that press is spent.
    bool closedByEscapeThisFrame() const;
    const StoredSettings& current() const { return current_; }

    static void reflect(engine::TypeBuilder<SettingsStore>& b);

private:
    void chooseFps(int fps);
    void chooseQuality(engine::RenderQuality q);
    engine::RenderQuality shownDrawn_ = engine::RenderQuality::Auto;
    void showChoices();
    void keepLevel(const char* key, float db, bool& pending);
    void writeHeldLevels();

    StoredSettings current_;
    bool sfxPending_ = false, musicPending_ = false;
    int64_t escapeCloseFrame_ = -1;
};

}  // namespace game
