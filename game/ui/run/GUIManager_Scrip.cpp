/*
 * Switches the run scene's panels and keeps their numbers current. start() publishes the component
 * in the static instance and starts the Loading routine, which waits for patSysm's loadingComplete
 * flag and then swaps the loading panel for UI_Game; update() stays idle until that same flag is
 * set. The click methods for pause, resume and restart change the shared GameAttribute and swap
 * panels to match. showGameOver() moves the run's result into saved storage, so it has to come
 * while GameAttribute still holds that run, before clickRestart() resets it.
 */
#include "game/ui/run/GUIManager_Scrip.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "game/menu/DataGame.h"
#include "game/menu/SafeNumbers.h"
#include "game/run/GameAttribute.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/PatternystemScrip.h"

namespace game {

namespace {

void setActive(const engine::Ref<engine::Object>& o, bool on) {
    if (o) o->setActive(on);
}

void setText(const engine::Ref<engine::Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}

// Every number on these screens: the float converted toward zero, plain digits
// (saturating: a distance may grow without bound or come from the store).
std::string whole(float v) {
    return std::to_string(truncToWhole(v));
}

// The stored best distance; one that no run can have made (NaN, infinite,
// negative) reads as 0, said once in the log.
float savedRecord(engine::World& w) {
    const float best = w.prefs().getFloat("record", 0);
    if (std::isfinite(best) && best >= 0) return best;
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(best));
    w.log().write(std::string("record: the saved best distance ") + text +
                  " is not a distance; reading it as 0");
    return 0;
}

// The in-run coin count: a float in its shortest plain decimal form (12 shows
// as 12, 2.5 as 2.5). Never in exponent form: %g would show 10 coins as 1e+01.
std::string shortest(float v) {
    // 64 characters hold a float of any size in fixed form: the largest has 39 digits and the
    // smallest need fewer than 60 characters, so the error code is not read.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, result.ptr);
}

}  // namespace

void GUIManager_Scrip::start() {
    instance = this;
    startRoutine("Loading", Loading());
}

engine::Routine GUIManager_Scrip::Loading() {
    for (auto* o : {&obj_PU_Sprint, &obj_PU_Star2x, &obj_PU_Shoe, &obj_PU_Magnet, &UI_Game,
                    &UI_Pause, &UI_GameOver})
        setActive(*o, false);
    setActive(UI_Loading, true);
    // With patSysm unset the target stays 0 and this loop goes on, so the loading panel stays up.
    while (true) {
        if (patSysm && patSysm->loadingComplete) {
            setActive(UI_Loading, false);
            setActive(UI_Game, true);
            co_return;
        }
        // The bar trails the reported percentage.
        const float target = patSysm ? patSysm->loadingPercent : 0;
        // Each frame covers deltaTime * 5 of the gap that is left: at 1/60 s and a target of 60
        // the count goes from 0 to 5, then to about 9.6. The flag ends the wait, not the bar, so
        // the panel may close before the bar is full.
        percentCount = engine::lerp(percentCount, target, world().time().deltaTime * 5);
        if (imgLoading) imgLoading->setFillAmount(percentCount / 100);
        co_await engine::nextFrame();
    }
}

void GUIManager_Scrip::update() {
    if (!patSysm || !patSysm->loadingComplete) return;
    GameAttribute* r = GameAttribute::gameAttribute.get();
    if (!r) return;
    setText(txtDistance, whole(r->distance));
    setText(txtCoin, shortest(r->coin));
    ControlleScrip* runner = ControlleScrip::instace.get();
    if (!runner) return;
    struct Bar {
        float time;
        const engine::Ref<engine::Object>& indicator;
        const engine::Ref<engine::Slider>& bar;
    };
    // The timers' names differ from the widgets': timeJump goes with the Shoe pair and
    // timeMultiply with Star2x.
    const Bar bars[] = {{runner->timeJump, obj_PU_Shoe, PU_Shoe},
                        {runner->timeSprint, obj_PU_Sprint, PU_Sprint},
                        {runner->timeMagnet, obj_PU_Magnet, PU_Magnet},
                        {runner->timeMultiply, obj_PU_Star2x, PU_Star2x}};
    for (const Bar& b : bars) {
        if (b.time > 0) {
            setActive(b.indicator, true);
            if (b.bar) b.bar->setValue(b.time);
        } else {
            setActive(b.indicator, false);  // the bar keeps its last value
        }
    }
}

void GUIManager_Scrip::clickPause() {
    GameAttribute* r = GameAttribute::gameAttribute.get();
    // Written as !(life > 0) so that a NaN life is refused along with 0 and below.
    if (!r || !(r->life > 0)) return;
    r->pause = true;
    setActive(obj_Pause, false);
    setActive(UI_Pause, true);
}

void GUIManager_Scrip::onAppPause(bool paused) {
    if (!paused) return;
    const GameAttribute* r = GameAttribute::gameAttribute.get();
    // Only a run under way: not while loading, already paused or over.
    if (!r || !r->isPlaying || r->pause || !patSysm || !patSysm->loadingComplete) return;
    // clickPause() adds the life test, so a run whose life is used up does not get the pause
    // panel.
    clickPause();
}

void GUIManager_Scrip::clickResume() {
    if (GameAttribute* r = GameAttribute::gameAttribute.get()) r->pause = false;
    setActive(obj_Pause, true);
    setActive(UI_Pause, false);
}

// Restarts in place: the scene is not reloaded and the loading panel is not touched.
void GUIManager_Scrip::clickRestart() {
    if (GameAttribute* r = GameAttribute::gameAttribute.get()) r->Reset();
    setActive(obj_Pause, true);
    setActive(UI_Game, true);
    setActive(UI_Pause, false);
    setActive(UI_GameOver, false);
}

void GUIManager_Scrip::clickExit() {
    // Nothing is banked on this way out; in this class coins and record are written in
    // showGameOver() alone.
    world().loadScene("Main");
}

// To be called once per run, since each call adds the run's coins to the saved total again.
void GUIManager_Scrip::showGameOver() {
    GameAttribute* r = GameAttribute::gameAttribute.get();
    const float coin = r ? r->coin : 0;
    const float distance = r ? r->distance : 0;
    // The fraction of a coin is dropped before banking: 12.5 adds 12.
    DataGame::SaveCoin(addCoins(DataGame::LoadCoin(), truncToInt(coin)));
    const int total = DataGame::LoadCoin();
    float best = savedRecord(world());
    // Strictly less, so an equalled record is not rewritten. With 340.7 saved, a run of 512.2 is
    // stored and both texts show 512; a run of 300 stores nothing and the best still shows 340.
    if (best < distance) {
        world().prefs().setFloat("record", distance);
        best = distance;
    }
    setText(txtBestScore, whole(best));
    setText(txtScore, whole(distance));
    setText(txtTotalCoins, std::to_string(total));
    setActive(UI_Game, false);
    setActive(UI_GameOver, true);
}

// percentCount is private, but a static member may still bind it; a value loaded there is where
// the bar starts.
void GUIManager_Scrip::reflect(engine::TypeBuilder<GUIManager_Scrip>& b) {
    b.field("UI_Game", &GUIManager_Scrip::UI_Game)
        .field("obj_Pause", &GUIManager_Scrip::obj_Pause)
        .field("txtDistance", &GUIManager_Scrip::txtDistance)
        .field("txtCoin", &GUIManager_Scrip::txtCoin)
        .field("obj_PU_Sprint", &GUIManager_Scrip::obj_PU_Sprint)
        .field("obj_PU_Star2x", &GUIManager_Scrip::obj_PU_Star2x)
        .field("obj_PU_Shoe", &GUIManager_Scrip::obj_PU_Shoe)
        .field("obj_PU_Magnet", &GUIManager_Scrip::obj_PU_Magnet)
        .field("PU_Sprint", &GUIManager_Scrip::PU_Sprint)
        .field("PU_Shoe", &GUIManager_Scrip::PU_Shoe)
        .field("PU_Magnet", &GUIManager_Scrip::PU_Magnet)
        .field("PU_Star2x", &GUIManager_Scrip::PU_Star2x)
        .field("UI_Pause", &GUIManager_Scrip::UI_Pause)
        .field("UI_GameOver", &GUIManager_Scrip::UI_GameOver)
        .field("txtScore", &GUIManager_Scrip::txtScore)
        .field("txtBestScore", &GUIManager_Scrip::txtBestScore)
        .field("txtTotalCoins", &GUIManager_Scrip::txtTotalCoins)
        .field("UI_Loading", &GUIManager_Scrip::UI_Loading)
        .field("patSysm", &GUIManager_Scrip::patSysm)
        .field("imgLoading", &GUIManager_Scrip::imgLoading)
        .field("percentCount", &GUIManager_Scrip::percentCount)
        .op("clickPause", &GUIManager_Scrip::clickPause)
        .op("clickResume", &GUIManager_Scrip::clickResume)
        .op("clickRestart", &GUIManager_Scrip::clickRestart)
        .op("clickExit", &GUIManager_Scrip::clickExit)
        .op("showGameOver", &GUIManager_Scrip::showGameOver);
}

}  // namespace game
