/*
 * Drives a run through a chain of routines, each starting the next: wait for the track, spawn the
 * runner, then count distance and raise the speed. Distance and speed live in GameAttribute, while
 * the distance since the last speed step is kept here. The last routine never ends by itself; it
 * idles while the run is paused, over or lacks a part, and carries on once its conditions hold
 * again.
 */
#include "game/run/GameControllerScrip.h"

#include "engine/core/World.h"
#include "game/ads/AdsScrip.h"
#include "game/run/GameAttribute.h"
#include "game/runner/Camera.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/PatternystemScrip.h"
#include "game/ui/run/GUIManager_Scrip.h"

namespace game {

void GameControllerScrip::start() {
    // The run always spawns the first template: the character chosen in the
    // shop reaches the run as the skin the runner's model puts on (Settingbug).
    selectPlayer = 0;
    instace = this;
    startRoutine("WaitLoading", WaitLoading());
}

engine::Routine GameControllerScrip::WaitLoading() {
    while (!(patSysm && patSysm->loadingComplete)) co_await engine::nextFrame();
    startRoutine("InitPlayer", InitPlayer());
}

engine::Routine GameControllerScrip::InitPlayer() {
    // An index out of range or an empty slot spawns nothing; the distance loop still starts and
    // idles until there is a runner.
    if (selectPlayer >= 0 && selectPlayer < static_cast<int>(playerPref.size()) &&
        playerPref[selectPlayer]) {
        engine::Object& runner =
            world().instantiate(*playerPref[selectPlayer], posStart, engine::Quat(1, 0, 0, 0));
        if (cameraFol) cameraFol->target = &runner;
    }
    co_await engine::nextFrame();
    startRoutine("UpdatePerDistance", UpdatePerDistance());
}

engine::Routine GameControllerScrip::UpdatePerDistance() {
    while (true) {
        // Looked up again each frame, because the static references can be empty at first or move
        // to a newer instance.
        GameAttribute* r = GameAttribute::gameAttribute.get();
        ControlleScrip* runner = ControlleScrip::instace.get();
        PatternystemScrip* track = PatternystemScrip::instance.get();
        if (r && runner && track && track->loadingComplete && !r->pause && r->isPlaying &&
            r->life > 0 && runner->object().position().z > 0) {
            const float step = r->speed * world().time().deltaTime;
            r->distance += step;
            distanceCheck += step;
            // With the defaults, a speed of 5 becomes 5.5 after 300 units and reaches the cap of
            // 20 after 30 steps, or about 9000 units, if nothing else changes it.
            if (distanceCheck >= speedAddEveryDistance) {
                r->speed += speedAdd;
                if (r->speed >= speedMax) r->speed = speedMax;
                distanceCheck = 0;  // the excess is dropped, not carried over
                ++countAddSpeed;
            }
        }
        co_await engine::nextFrame();
    }
}

engine::Routine GameControllerScrip::ResetGame() {
    // Clearing the flag first stops the distance loop from counting while the panel and the ad
    // come up. This routine itself leaves distance and speed as they were.
    if (GameAttribute* r = GameAttribute::gameAttribute.get()) r->isPlaying = false;
    if (GUIManager_Scrip* gui = GUIManager_Scrip::instance.get()) gui->showGameOver();
    // Skipped when no scene holding the glue was loaded (the run started on its own).
    if (AdsScrip* ads = AdsScrip::instance.get()) ads->ShowInterstitial();
    distanceCheck = 0;
    countAddSpeed = 0;
    co_await engine::nextFrame();
}

void GameControllerScrip::reflect(engine::TypeBuilder<GameControllerScrip>& b) {
    b.field("patSysm", &GameControllerScrip::patSysm)
        .field("cameraFol", &GameControllerScrip::cameraFol)
        .field("speedAddEveryDistance", &GameControllerScrip::speedAddEveryDistance)
        .field("speedAdd", &GameControllerScrip::speedAdd)
        .field("speedMax", &GameControllerScrip::speedMax)
        .field("selectPlayer", &GameControllerScrip::selectPlayer)
        .field("playerPref", &GameControllerScrip::playerPref)
        .field("posStart", &GameControllerScrip::posStart)
        .field("percentCount", &GameControllerScrip::percentCount)
        .field("distanceCheck", &GameControllerScrip::distanceCheck)
        .field("countAddSpeed", &GameControllerScrip::countAddSpeed);
}

}  // namespace game
