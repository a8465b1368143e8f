/*
 * Turns frame-to-frame differences in the run state into fades, a flash and the game-over extras.
 * update() steps the running effects first, then compares the run with the values remembered from
 * the last frame; a drop in distance, a drop in life or a change of the game-over panel sets
 * something off. An effect's clock is negative while idle and 0 when it begins, and the step
 * methods put it back to -1 at the end.
 */
#include "game/ui/run/RunFeedback.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "game/menu/SafeNumbers.h"
#include "game/run/GameAttribute.h"
#include "game/track/PatternystemScrip.h"
#include "game/ui/run/GUIManager_Scrip.h"

namespace game {

namespace {

void setAlpha(engine::Image& image, float alpha) {
    image.color.a = std::clamp(alpha, 0.0f, 1.0f);
    image.setEnabled(image.color.a > 0);
}

}  // namespace

// A fraction is dropped and a negative count reads as 0: 15.7 gives "+15 this run", -3 gives "+0
// this run".
std::string RunFeedback::runCoinsText(float coins) {
    return "+" + std::to_string(std::max(0, truncToInt(coins))) + " this run";
}

float RunFeedback::storedRecord() {
    const float best = world().prefs().getFloat("record", 0);
    return std::isfinite(best) && best >= 0 ? best : 0;
}

void RunFeedback::start() {
    if (fade) setAlpha(*fade, 0);
    if (hitFlash) {
        // The authored alpha has to be read before the next line sets it to 0, or the flash would
        // have no peak.
        flashPeak_ = hitFlash->color.a;
        setAlpha(*hitFlash, 0);
    }
    if (newBest) newBest->setActive(false);
    // Read now because showGameOver() stores a beaten record before its panel opens; read then,
    // the run would be compared with itself.
    recordAtStart_ = storedRecord();
}

void RunFeedback::beginFade(float from, float seconds) {
    fadeFrom_ = from;
    fadeSeconds_ = seconds;
    fadeTime_ = 0;
    if (fade) setAlpha(*fade, from);
}

void RunFeedback::stepFade(float dt) {
    if (fadeTime_ < 0) return;
    fadeTime_ += dt;
    // A length of 0 ends the fade at once instead of dividing by 0. Half way through a restart's
    // fade from 0.85 the opacity is 0.85 * 0.5 * 0.5, about 0.21.
    const float t = fadeSeconds_ > 0 ? std::min(1.0f, fadeTime_ / fadeSeconds_) : 1.0f;
    // Quick at first, gentle at the end.
    if (fade) setAlpha(*fade, fadeFrom_ * (1 - t) * (1 - t));
    if (t >= 1) fadeTime_ = -1;
}

void RunFeedback::stepFlash(float dt) {
    if (flashTime_ < 0) return;
    flashTime_ += dt;
    const float t = hitFlashTime > 0 ? std::min(1.0f, flashTime_ / hitFlashTime) : 1.0f;
    if (hitFlash) setAlpha(*hitFlash, flashPeak_ * (1 - t));
    if (t >= 1) flashTime_ = -1;
}

void RunFeedback::update() {
    const float dt = world().time().deltaTime;
    stepFade(dt);
    stepFlash(dt);
    const GameAttribute* run = GameAttribute::gameAttribute.get();
    if (!gui || !run) return;

    // ---- the run appears: the loading panel's colour fades off the street.
    if (!loaded_) {
        if (!(gui->patSysm && gui->patSysm->loadingComplete)) return;
        loaded_ = true;
        // The baselines start from the loaded run, not from the members' initial 0.
        lastDistance_ = run->distance;
        lastLife_ = run->life;
        beginFade(1, startFade);
        return;
    }

    // ---- a restart in place: the distance starts again from 0.
    if (run->distance < lastDistance_) {
        beginFade(restartFadeFrom, restartFade);
        // A reset may leave less life than the last frame had; taking it over here keeps that from
        // flashing as a hit.
        lastLife_ = run->life;
    }
    lastDistance_ = run->distance;

    // ---- a hit that takes life.
    if (run->life < lastLife_) {
        flashTime_ = 0;
        if (hitFlash) setAlpha(*hitFlash, flashPeak_);
    }
    lastLife_ = run->life;

    // ---- the game-over panel: this run against the record it started with.
    const bool over = gui->UI_GameOver && gui->UI_GameOver->activeSelf();
    if (over && !overShown_) {
        if (newBest) newBest->setActive(recordAtStart_ < run->distance);
        if (runCoins) runCoins->text = runCoinsText(run->coin);
    } else if (!over && overShown_) {
        if (newBest) newBest->setActive(false);
        // The finished run's record is stored by now, so it becomes the mark for the next run.
        recordAtStart_ = storedRecord();
    }
    overShown_ = over;
}

void RunFeedback::reflect(engine::TypeBuilder<RunFeedback>& b) {
    b.field("gui", &RunFeedback::gui)
        .field("fade", &RunFeedback::fade)
        .field("startFade", &RunFeedback::startFade)
        .field("restartFade", &RunFeedback::restartFade)
        .field("restartFadeFrom", &RunFeedback::restartFadeFrom)
        .field("hitFlash", &RunFeedback::hitFlash)
        .field("hitFlashTime", &RunFeedback::hitFlashTime)
        .field("newBest", &RunFeedback::newBest)
        .field("runCoins", &RunFeedback::runCoins);
    b.check([](RunFeedback& f) {
        const std::pair<const char*, float> times[] = {{"startFade", f.startFade},
                                                       {"restartFade", f.restartFade},
                                                       {"hitFlashTime", f.hitFlashTime}};
        // !(seconds >= 0) refuses NaN too; 0 is allowed and ends an effect on its first step.
        for (const auto& [name, seconds] : times)
            if (!(seconds >= 0)) throw engine::CheckFailure{name, "a time is not negative"};
        if (!(f.restartFadeFrom >= 0 && f.restartFadeFrom <= 1))
            throw engine::CheckFailure{"restartFadeFrom", "an opacity runs from 0 to 1"};
    });
}

}  // namespace game
