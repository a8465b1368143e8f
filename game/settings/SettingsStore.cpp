/*
 * Keeps the player's settings in the preference store and applies them to the sliders, mixer,
 * frame rate and panel buttons. awake reads and checks the stored values into current_, start
 * pushes them out, and each later ad or frame-rate choice updates current_, the store and the
 * buttons together. Slider levels take a longer path: while the pointer is held they only set a
 * pending flag, and writeHeldLevels stores them on release, on closing the panel, or when the app
 * pauses or quits or the component is destroyed.
 */
#include "game/settings/SettingsStore.h"

#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/WidgetEvent.h"
#include "game/settings/MixLevelsScrip.h"
#include "game/settings/SetFPSbug.h"

namespace game {

namespace {

void refuse(engine::Log& log, const char* key, const std::string& what, const std::string& used) {
    log.write(std::string("settings: \"") + key + "\" holds " + what + "; using " + used);
}

std::string number(float v) {
    char buf[32];
    // %g keeps the log line short: 12.5 prints as 12.5, where %f would print 12.500000.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

float readLevel(engine::PrefStore& prefs, engine::Log& log, const char* key) {
    if (!prefs.hasKey(key)) return 0;
    // The key is known to exist here, so NaN coming back marks a value of another kind; no usable
    // level is lost by using it as the mark.
    const float v = prefs.getFloat(key, std::numeric_limits<float>::quiet_NaN());
    if (std::isnan(v)) {
        refuse(log, key, "no level in dB", "0 dB");
        return 0;
    }
    // Both ends are accepted: -80 and 0 pass, while 0.5 or -80.5 is logged and read as 0 dB.
    if (v < StoredSettings::kMinDb || v > StoredSettings::kMaxDb) {
        refuse(log, key, number(v) + ", outside -80 to 0 dB", "0 dB");
        return 0;
    }
    return v;
}

// A whole number, or INT_MIN when the key holds another kind.
int readWhole(engine::PrefStore& prefs, const char* key) {
    return prefs.getInt(key, INT_MIN);
}

}  // namespace

StoredSettings StoredSettings::read(engine::PrefStore& prefs, engine::Log& log) {
    StoredSettings s;
    s.sfxDb = readLevel(prefs, log, kSfxKey);
    s.musicDb = readLevel(prefs, log, kMusicKey);
    if (prefs.hasKey(kFpsKey)) {
        const int v = readWhole(prefs, kFpsKey);
        // INT_MIN fails this check as well, so a wrong kind and a number such as 45 share one
        // branch, and s.fps stays 0.
        if (validFps(v))
            s.fps = v;
        else
            refuse(log, kFpsKey,
                   v == INT_MIN ? std::string("no whole number")
                                : std::to_string(v) + ", not one of 30, 60 or 0 (the display)",
                   "0");
    }
    if (prefs.hasKey(kNoAdsKey)) {
        const int v = readWhole(prefs, kNoAdsKey);
        // Only 0 and 1 count: a stored 2 is not taken as true but logged, and noAds stays false.
        if (v == 0 || v == 1)
            s.noAds = v == 1;
        else
            refuse(log, kNoAdsKey,
                   v == INT_MIN ? std::string("no whole number")
                                : std::to_string(v) + ", neither 0 nor 1",
                   "0 (ads between runs)");
    }
    return s;
}

void SettingsStore::awake() {
    current_ = StoredSettings::read(world().prefs(), world().log());
    // Before SetFPSbug's start, whichever of the two starts first.
    if (SetFPSbug* f = frameRate.get()) f->fpsTarget = current_.fps;
}

void SettingsStore::start() {
    // A notifying set would reach the bound KeepSfxLvl and write to the store, replacing a refused
    // value with a 0 dB the player never chose. The mixer therefore hears nothing from the sliders
    // here and gets its levels directly below.
    if (engine::Slider* s = effectsSlider.get()) s->setValueWithoutNotify(current_.sfxDb);
    if (engine::Slider* s = musicSlider.get()) s->setValueWithoutNotify(current_.musicDb);
    if (MixLevelsScrip* m = levels.get()) {
        m->SetSfxLvl(current_.sfxDb);
        m->SetMusicLvl(current_.musicDb);
    }
    // Needed when frameRate is not set; with a SetFPSbug present both starts write the same
    // number, so their order does not matter.
    world().time().targetFrameRate = current_.fps;
    showChoices();
}

void SettingsStore::update() {
    // The widgets took this frame's pointer before the updates ran.
    if (!world().input().pointerHeld()) writeHeldLevels();
    // AUTO settles on its tier at the renderer's first frame after the choice.
    if (isOpen() && engine::drawnQuality(world()) != shownDrawn_) showChoices();
    if (isOpen() && world().input().getKeyDown(engine::Key::Escape)) {
        Close();
        escapeCloseFrame_ = world().time().frameCount;
    }
}

void SettingsStore::onDestroy() {
    // If the component goes away during a drag, no further update will see the pointer lifted, so
    // the level is written now.
    writeHeldLevels();
}

void SettingsStore::onAppPause(bool paused) {
    // A phone may end a backgrounded app without a word.
    if (paused) writeHeldLevels();
}

void SettingsStore::onAppQuit() {
    writeHeldLevels();
}

bool SettingsStore::isOpen() const {
    const engine::Object* p = panel.get();
    return p && p->activeSelf();
}

bool SettingsStore::closedByEscapeThisFrame() const {
    // The frame number expires by itself: from the next frame on the comparison fails, and no flag
    // has to be reset.
    return escapeCloseFrame_ == world().time().frameCount;
}

void SettingsStore::Open() {
    if (engine::Object* p = panel.get()) p->setActive(true);
    // update repaints only while the panel is open, so the button colours may be out of date by
    // the time it is shown.
    showChoices();
}

void SettingsStore::Close() {
    if (engine::Object* p = panel.get()) p->setActive(false);
    // Does not wait for the pointer to lift, so a panel closed in the middle of a drag still
    // stores the level.
    writeHeldLevels();
}

void SettingsStore::KeepSfxLvl(float db) {
    // current_ takes the level at once even if the store has to wait, because writeHeldLevels
    // reads it from there.
    current_.sfxDb = db;
    keepLevel(StoredSettings::kSfxKey, db, sfxPending_);
}

void SettingsStore::KeepMusicLvl(float db) {
    current_.musicDb = db;
    keepLevel(StoredSettings::kMusicKey, db, musicPending_);
}

void SettingsStore::keepLevel(const char* key, float db, bool& pending) {
    // A drag changes the level on every frame; the store gets its last one.
    pending = world().input().pointerHeld();
    // With no pointer down the level is stored now. pending was cleared above, which also drops an
    // earlier held-back write that this newer level replaces.
    if (!pending) world().prefs().setFloat(key, db);
}

void SettingsStore::writeHeldLevels() {
    // Each level has its own flag, so moving one slider does not write the other's key. With
    // neither flag set nothing is written, which lets update call this on every frame without a
    // press.
    if (sfxPending_) world().prefs().setFloat(StoredSettings::kSfxKey, current_.sfxDb);
    if (musicPending_) world().prefs().setFloat(StoredSettings::kMusicKey, current_.musicDb);
    sfxPending_ = musicPending_ = false;
}

void SettingsStore::ToggleAds() {
    current_.noAds = !current_.noAds;
    world().prefs().setInt(StoredSettings::kNoAdsKey, current_.noAds ? 1 : 0);
    showChoices();
}

// Does no checking: its callers pass 30, 60 or 0, the values validFps accepts, so the next read
// takes back what is stored here.
void SettingsStore::chooseFps(int fps) {
    current_.fps = fps;
    world().prefs().setInt(StoredSettings::kFpsKey, fps);
    world().time().targetFrameRate = fps;
    // A choice made before the setter's start is what it hands on.
    if (SetFPSbug* f = frameRate.get()) f->fpsTarget = fps;
    showChoices();
}

void SettingsStore::chooseQuality(engine::RenderQuality q) {
    // The choice goes to the engine only; StoredSettings has no key for it and current_ does not
    // change.
    engine::setQualitySetting(world(), q);
    showChoices();
}

void SettingsStore::showChoices() {
    if (engine::Text* t = adsState.get()) t->text = current_.noAds ? "OFF" : "ON";
    if (engine::Image* i = adsSwitch.get()) i->color = current_.noAds ? adsOffColor : adsOnColor;
    const struct {
        engine::Image* button;
        int fps;
    } choices[] = {{fps30Button.get(), 30}, {fps60Button.get(), 60}, {fpsDisplayButton.get(), 0}};
    // current_.fps is always one of the three listed values, so one choice matches and the others
    // turn idle. A button missing from the scene is skipped.
    for (const auto& c : choices)
        if (c.button) c.button->color = c.fps == current_.fps ? chosenColor : idleColor;
    // Kept by the renderer's side, which the command line may also have set.
    const engine::RenderQuality quality = engine::qualitySetting(world());
    // Remembered for the comparison in update; if it were not refreshed here, a changed tier would
    // cause a repaint on every frame while the panel is open.
    shownDrawn_ = engine::drawnQuality(world());
    const engine::RenderQuality drawn =
        quality == engine::RenderQuality::Auto ? shownDrawn_ : quality;
    const struct {
        engine::Image* button;
        engine::RenderQuality quality;
    } tiers[] = {{qualityAutoButton.get(), engine::RenderQuality::Auto},
                 {qualityFastButton.get(), engine::RenderQuality::Fast},
                 {qualityHighButton.get(), engine::RenderQuality::High}};
    // With AUTO chosen and Fast drawn, AUTO gets chosenColor, Fast drawnColor and High idleColor.
    // With High chosen, drawn equals quality, so the first test wins and no button gets
    // drawnColor.
    for (const auto& t : tiers)
        if (t.button)
            t.button->color = t.quality == quality ? chosenColor
                              : t.quality == drawn ? drawnColor
                                                   : idleColor;
}

void SettingsStore::reflect(engine::TypeBuilder<SettingsStore>& b) {
    b.field("panel", &SettingsStore::panel)
        .field("effectsSlider", &SettingsStore::effectsSlider)
        .field("musicSlider", &SettingsStore::musicSlider)
        .field("levels", &SettingsStore::levels)
        .field("frameRate", &SettingsStore::frameRate)
        .field("adsState", &SettingsStore::adsState)
        .field("adsSwitch", &SettingsStore::adsSwitch)
        .field("fps30Button", &SettingsStore::fps30Button)
        .field("fps60Button", &SettingsStore::fps60Button)
        .field("fpsDisplayButton", &SettingsStore::fpsDisplayButton)
        .field("drawnColor", &SettingsStore::drawnColor)
        .field("qualityAutoButton", &SettingsStore::qualityAutoButton)
        .field("qualityFastButton", &SettingsStore::qualityFastButton)
        .field("qualityHighButton", &SettingsStore::qualityHighButton)
        .field("chosenColor", &SettingsStore::chosenColor)
        .field("idleColor", &SettingsStore::idleColor)
        .field("adsOnColor", &SettingsStore::adsOnColor)
        .field("adsOffColor", &SettingsStore::adsOffColor)
        .op("Open", &SettingsStore::Open)
        .op("Close", &SettingsStore::Close)
        .op("ToggleAds", &SettingsStore::ToggleAds)
        .op("ChooseFps30", &SettingsStore::ChooseFps30)
        .op("ChooseFps60", &SettingsStore::ChooseFps60)
        .op("ChooseFpsDisplay", &SettingsStore::ChooseFpsDisplay)
        .op("ChooseQualityAuto", &SettingsStore::ChooseQualityAuto)
        .op("ChooseQualityFast", &SettingsStore::ChooseQualityFast)
        .op("ChooseQualityHigh", &SettingsStore::ChooseQualityHigh)
        .op("KeepSfxLvl", &SettingsStore::KeepSfxLvl)
        .op("KeepMusicLvl", &SettingsStore::KeepMusicLvl);
    // These two are the operations of this component that take a value; the others take none.
    engine::floatOperation(b, "KeepSfxLvl", &SettingsStore::KeepSfxLvl);
    engine::floatOperation(b, "KeepMusicLvl", &SettingsStore::KeepMusicLvl);
}

}  // namespace game
