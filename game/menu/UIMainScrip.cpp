/*
 * Runs the main menu: which panel, camera and scenery are active, and the timer that grants a free
 * loot box. A click handler calls panelChange, which starts covering the screen and schedules a
 * show step and, except for play, a hide step; the hide step then uncovers the screen. Separately,
 * CheckTimeNewBox ticks once a second and compares the stored end time with the clock to show
 * either a countdown or the claim notice. Box counts live in the store under "lootbox", and the
 * loot-box controller is refreshed from there after each change.
 */
#include "game/menu/UIMainScrip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/Advertising.h"
#include "engine/services/TamperResistantClock.h"
#include "game/menu/LootBoxScripControlle.h"
#include "game/menu/ShopCharacterV2bug.h"
#include "game/menu/UIFaderbug.h"

namespace game {

namespace {

constexpr const char* kTimerKey = "unbiasedTimer";
// Equal to kFadeSeconds, so panels are swapped about when the overlay turns opaque; if one
// changes, the other should follow.
constexpr double kStepDelay = 0.7;
constexpr float kFadeSeconds = 0.7f;
// Holds the cover a moment longer, so the swap is finished before the screen clears.
constexpr float kFadeInDelay = 0.2f;
constexpr double kFreeBoxWaitSeconds = 12 * 3600;
const engine::Vec3 kClickAt{0, 0.4f, -14.09337f};
const engine::Vec3 kLootBoxCloseClickAt{0, 1.8f, -3.37f};

void setActive(const engine::Ref<engine::Object>& ref, bool on) {
    if (engine::Object* o = ref.get()) o->setActive(on);
}

}  // namespace

// Deadlines are both set and checked through this one clock, which keeps the differences between
// them meaningful.
engine::DateTime UIMainScrip::now() {
    return engine::clockOf(world()).now();
}

void UIMainScrip::awake() {
    // A second menu removes its own object while an earlier one is alive. The instance is recorded
    // only in start, so this test sees menus that have already started.
    if (UIMainScrip* live = instance.get(); live && live != this) world().destroy(object());
    // With nothing stored, the end time is the present, so the first free box is due at once.
    unbiasedTimerEndTimestamp = ReadTimestamp(kTimerKey, now());
}

void UIMainScrip::start() {
    instance = this;
    if (UIFaderbug* fader = UI_fader.get()) {
        fader->object().setActive(true);
        fader->Fade(UIFaderbug::FADE::FadeIn, 1.0f, 0);
    }
    // Puts every panel, camera and prop into the main-menu arrangement, whatever state the scene
    // was saved in.
    setActive(obj_Main, true);
    setActive(mainCamera, true);
    setActive(obj_Info, false);
    setActive(obj_Shop, false);
    setActive(obj_UILootBox, false);
    setActive(objShop, true);
    setActive(road, true);
    setActive(lootBoxController, false);
    setActive(lootBoxCamera, false);
    // The first tick comes without delay, so the countdown or the notice does not wait a second to
    // appear.
    invokeRepeating("CheckTimeNewBox", 0, 1);
    engine::advertisingOf(world()).showInterstitial();
}

void UIMainScrip::onAppPause(bool paused) {
    // The end time is written on the way into the background, since the app may be ended there
    // without a quit call, and read back on return.
    if (paused)
        WriteTimestamp(kTimerKey, unbiasedTimerEndTimestamp);
    else
        unbiasedTimerEndTimestamp = ReadTimestamp(kTimerKey, now());
}

void UIMainScrip::onAppQuit() {
    WriteTimestamp(kTimerKey, unbiasedTimerEndTimestamp);
}

// ---------------------------------------------------------------- panels

void UIMainScrip::panelChange(engine::Vec3 at, const char* showStep, const char* hideStep) {
    if (const engine::AudioClip* clip = sfxButton.target)
        engine::playClipAtPoint(world(), *clip, at);
    if (UIFaderbug* fader = UI_fader.get()) {
        // The fader's object must be active before its fade is started.
        fader->object().setActive(true);
        fader->Fade(UIFaderbug::FADE::FadeOut, kFadeSeconds, 0);
    }
    // Steps are passed by name and match the ops bound in reflect, so a renamed step has to change
    // in both places.
    invoke(showStep, kStepDelay);
    // Without a hide step nothing starts the fade-in, so the overlay stays opaque; clickPlay
    // relies on this to keep the menu covered until the game scene loads.
    if (hideStep) invoke(hideStep, kStepDelay);
}

void UIMainScrip::fadeIn(float seconds, float delay) {
    if (UIFaderbug* fader = UI_fader.get()) fader->Fade(UIFaderbug::FADE::FadeIn, seconds, delay);
}

void UIMainScrip::clickInfo_Open() {
    panelChange(kClickAt, "showInfo", "hideMain");
}
void UIMainScrip::clickInfo_Close() {
    panelChange(kClickAt, "showMain", "hideInfo");
}
void UIMainScrip::clickShop_Open() {
    panelChange(kClickAt, "showShop", "hideMain");
}
void UIMainScrip::clickShop_Close() {
    panelChange(kClickAt, "showMain", "hideShop");
}
void UIMainScrip::clickLootBox_Open() {
    panelChange(kClickAt, "showLootBox", "hideMain");
}
void UIMainScrip::clickLootBox_Close() {
    panelChange(kLootBoxCloseClickAt, "showMain", "hideLootBox");
}
void UIMainScrip::clickPlay() {
    panelChange(kClickAt, "startGame", nullptr);
}

void UIMainScrip::showMain() {
    setActive(obj_Main, true);
}
void UIMainScrip::showInfo() {
    setActive(obj_Info, true);
}

void UIMainScrip::showShop() {
    // Prepared before the panel is activated, so the shop appears with the current balance,
    // ownership and selection.
    if (ShopCharacterV2bug* shop = scController.get()) shop->StartShop();
    setActive(obj_Shop, true);
}

void UIMainScrip::showLootBox() {
    const int count = world().prefs().getInt("lootbox", 0);
    if (LootBoxScripControlle* lb = lbController.get()) {
        if (engine::Text* t = lb->txtLootBoxCount.get())
            t->text = std::to_string(count) + " Loot Box";
        // The controller acts on its state at a tap, so it is set from the stored count before the
        // screen becomes usable; zero or a negative count means no box.
        lb->stateLoots = count <= 0 ? LootBoxScripControlle::stateLoot::noHaveBox
                                    : LootBoxScripControlle::stateLoot::haveBox;
        if (engine::Text* t = lb->txtOdds.get()) t->text = lb->oddsText();
    }
    // The loot-box screen has its own camera and replaces the menu's scenery. Each switch from
    // here on is undone in hideLootBox, so the two lists must be kept in step.
    setActive(road, false);
    setActive(lootBoxCamera, true);
    setActive(mainCamera, false);
    setActive(lootBoxController, true);
    setActive(obj_UILootBox, true);
    setActive(objShop, false);
}

// Like the other hide steps, this one also starts the fade that uncovers the new panel.
void UIMainScrip::hideMain() {
    fadeIn(kFadeSeconds, kFadeInDelay);
    setActive(obj_Main, false);
}

void UIMainScrip::hideInfo() {
    fadeIn(kFadeSeconds, kFadeInDelay);
    setActive(obj_Info, false);
}

void UIMainScrip::hideShop() {
    // Drops a character that was only being browsed, so the model on view is again the one
    // selected for play.
    if (ShopCharacterV2bug* shop = scController.get()) shop->closeShop();
    fadeIn(kFadeSeconds, kFadeInDelay);
    setActive(obj_Shop, false);
}

void UIMainScrip::hideLootBox() {
    fadeIn(kFadeSeconds, kFadeInDelay);
    setActive(road, true);
    setActive(lootBoxCamera, false);
    setActive(mainCamera, true);
    setActive(lootBoxController, false);
    setActive(obj_UILootBox, false);
    setActive(objShop, true);
}

void UIMainScrip::startGame() {
    world().loadScene("GamePlay");
}

// ---------------------------------------------------------------- free box

engine::DateTime UIMainScrip::ReadTimestamp(const std::string& key, engine::DateTime defaultValue) {
    // A missing entry reads as "0", the same as a stored zero, and both give the caller's default
    // further down.
    const std::string text = world().prefs().getString(key, "0");
    const auto binary = engine::DateTime::parseStoredText(text);
    // Text the game never writes reads as not set, so the box is due, not lost.
    if (!binary) {
        world().log().write("menu: \"" + key + "\" holds \"" + text.substr(0, 40) +
                            "\", not a date-time; reading it as not set");
        return defaultValue;
    }
    if (*binary == 0) return defaultValue;
    return engine::DateTime::fromBinary(*binary);
}

void UIMainScrip::WriteTimestamp(const std::string& key, engine::DateTime time) {
    world().prefs().setString(key, time.toStoredText());
}

// Whole seconds are rounded down and split up: 3725.8 becomes 3725, which is 1 hour, 2 minutes and
// 5 seconds, shown as "Free Box 1:02:05". Negative input reads as 0:00:00. Hours wrap at 24, which
// a full 12-hour wait does not reach.
std::string UIMainScrip::countdownText(double remainingSeconds) {
    const auto whole = static_cast<int64_t>(std::floor(std::max(remainingSeconds, 0.0)));
    const int64_t hours = (whole / 3600) % 24;
    const int64_t minutes = (whole / 60) % 60;
    const int64_t seconds = whole % 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(seconds));
    return std::string("Free Box ") + buf;
}

void UIMainScrip::CheckTimeNewBox() {
    // Positive while the end still lies ahead; at exactly zero the box is due.
    const double remaining = unbiasedTimerEndTimestamp.secondsSince(now());
    if (remaining > 0) {
        if (engine::Text* t = txtTimerNewBox.get()) t->text = countdownText(remaining);
    } else {
        // Repeated on every tick until the box is claimed, because only a claim moves the end time
        // forward.
        setActive(obj_UINotification, true);
        setActive(obj_UINotification_Reward, false);
        setActive(obj_UINotification_LootBox, true);
    }
    engine::Object* mainPanel = obj_Main.get();
    // The box-count badge is updated only while the main panel is active; the timer part above
    // runs on any panel.
    if (!mainPanel || !mainPanel->activeSelf()) return;
    const int boxes = world().prefs().getInt("lootbox", 0);
    if (boxes < 1) {
        setActive(obj_AmountBoxNotification, false);
    } else {
        setActive(obj_AmountBoxNotification, true);
        if (engine::Text* t = txtAmountBoxNotification.get()) t->text = std::to_string(boxes);
    }
}

void UIMainScrip::clickReceiveLootBox() {
    engine::PrefStore& prefs = world().prefs();
    const int boxes = prefs.getInt("lootbox", 0);
    // At the largest int the count stays put, since adding one would overflow.
    prefs.setInt("lootbox", boxes < INT32_MAX ? boxes + 1 : boxes);
    // The next wait runs from the moment of the claim, not from when the box fell due, so
    // unclaimed time does not add up to extra boxes. It is stored at once, without waiting for a
    // pause or quit.
    unbiasedTimerEndTimestamp = now().plusSeconds(kFreeBoxWaitSeconds);
    WriteTimestamp(kTimerKey, unbiasedTimerEndTimestamp);
    setActive(obj_UINotification, false);
    // Has to come after the count is stored, because the controller reads it back from there.
    if (LootBoxScripControlle* lb = lbController.get()) lb->UpdateLootBox();
}

void UIMainScrip::ReceiveADLootBox() {
    // Shows the same notice as the free box, but with its reward half in place of the loot-box
    // half.
    setActive(obj_UINotification, true);
    setActive(obj_UINotification_Reward, true);
    setActive(obj_UINotification_LootBox, false);
}

// Adds a box as the free claim does but leaves the timer alone, so an advertising reward does not
// delay the next free box.
void UIMainScrip::clickReceiveLootBoxAD() {
    engine::PrefStore& prefs = world().prefs();
    const int boxes = prefs.getInt("lootbox", 0);
    prefs.setInt("lootbox", boxes < INT32_MAX ? boxes + 1 : boxes);
    setActive(obj_UINotification, false);
    if (LootBoxScripControlle* lb = lbController.get()) lb->UpdateLootBox();
}

void UIMainScrip::add60segundos() {
    // Replaces the end time instead of extending it: with 5 hours left, the wait becomes 60
    // seconds.
    unbiasedTimerEndTimestamp = now().plusSeconds(60);
    WriteTimestamp(kTimerKey, unbiasedTimerEndTimestamp);
}

void UIMainScrip::reflect(engine::TypeBuilder<UIMainScrip>& b) {
    using U = UIMainScrip;
    // Besides the click handlers, the show and hide steps, startGame and CheckTimeNewBox are bound
    // too, because they are scheduled by these names.
    b.field("UI_fader", &U::UI_fader)
        .field("obj_Main", &U::obj_Main)
        .field("obj_Info", &U::obj_Info)
        .field("obj_Shop", &U::obj_Shop)
        .field("obj_UILootBox", &U::obj_UILootBox)
        .field("obj_UINotification", &U::obj_UINotification)
        .field("obj_UINotification_Reward", &U::obj_UINotification_Reward)
        .field("obj_UINotification_LootBox", &U::obj_UINotification_LootBox)
        .field("obj_AmountBoxNotification", &U::obj_AmountBoxNotification)
        .field("objShop", &U::objShop)
        .field("mainCamera", &U::mainCamera)
        .field("lootBoxCamera", &U::lootBoxCamera)
        .field("lootBoxController", &U::lootBoxController)
        .field("road", &U::road)
        .field("txtTimerNewBox", &U::txtTimerNewBox)
        .field("txtAmountBoxNotification", &U::txtAmountBoxNotification)
        .field("lbController", &U::lbController)
        .field("scController", &U::scController)
        .field("sfxButton", &U::sfxButton)
        .op("clickInfo_Open", &U::clickInfo_Open)
        .op("clickInfo_Close", &U::clickInfo_Close)
        .op("clickShop_Open", &U::clickShop_Open)
        .op("clickShop_Close", &U::clickShop_Close)
        .op("clickLootBox_Open", &U::clickLootBox_Open)
        .op("clickLootBox_Close", &U::clickLootBox_Close)
        .op("clickPlay", &U::clickPlay)
        .op("clickReceiveLootBox", &U::clickReceiveLootBox)
        .op("ReceiveADLootBox", &U::ReceiveADLootBox)
        .op("clickReceiveLootBoxAD", &U::clickReceiveLootBoxAD)
        .op("add60segundos", &U::add60segundos)
        .op("showMain", &U::showMain)
        .op("showInfo", &U::showInfo)
        .op("showShop", &U::showShop)
        .op("showLootBox", &U::showLootBox)
        .op("hideMain", &U::hideMain)
        .op("hideInfo", &U::hideInfo)
        .op("hideShop", &U::hideShop)
        .op("hideLootBox", &U::hideLootBox)
        .op("startGame", &U::startGame)
        .op("CheckTimeNewBox", &U::CheckTimeNewBox);
}

}  // namespace game
