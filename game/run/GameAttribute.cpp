/*
 * Holds the state of one run and puts it back to its starting values, at the first start and on
 * each reset. A reset works outward: the fields here first, then the item, track, camera and
 * runner through their static references, each skipped when absent. Pausing is only a flag here,
 * so code that should stand still has to test it.
 */
#include "game/run/GameAttribute.h"

#include "game/runner/Camera.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/Item.h"
#include "game/track/PatternystemScrip.h"

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace game {

void GameAttribute::start() {
    gameAttribute = this;
    object().setSurvivesSceneLoad(true);
    assignRunStartValues();
}

void GameAttribute::assignRunStartValues() {
    distance = 0;
    coin = 0;
    level = 0;
    isPlaying = true;
    pause = false;
    ageless = false;
    deleyDetect = false;
    // Speed and life come from the starter values, not from the defaults of their own fields: with
    // the defaults, life becomes 1 although the field is declared as 3.
    speed = starterSpeed;
    life = starterLife;
}

void GameAttribute::Reset() {
    // The fields go first, so whatever the resets below read from here already belongs to the new
    // run.
    assignRunStartValues();
    if (Item* item = Item::instance.get()) item->Reset();
    if (PatternystemScrip* track = PatternystemScrip::instance.get()) track->Reseted();
    if (Camera* cam = Camera::instace.get()) cam->Reset();
    if (ControlleScrip* runner = ControlleScrip::instace.get()) {
        runner->Reset();
        // After the runner's own reset, which stopped the countdowns.
        runner->timeJump = 0;
        runner->timeMagnet = 0;
        runner->timeMultiply = 0;
        runner->timeSprint = 0;
    }
}

void GameAttribute::ActiveShakeCamera() {
    if (Camera* cam = Camera::instace.get()) cam->ActiveShake();
}

void GameAttribute::CountDistance(float amountCount) {
    // A smoothed frame time of 0.02 s and an amount of 5 add 0.1 units.
    distance += world().time().smoothDeltaTime * amountCount;
}

void GameAttribute::Pause(bool isPause) {
    pause = isPause;
}

void GameAttribute::Resume() {
    pause = false;
}

void GameAttribute::reflect(engine::TypeBuilder<GameAttribute>& b) {
    b.field("starterSpeed", &GameAttribute::starterSpeed)
        .field("starterLife", &GameAttribute::starterLife)
        .field("distance", &GameAttribute::distance)
        .field("coin", &GameAttribute::coin)
        .field("level", &GameAttribute::level)
        .field("isPlaying", &GameAttribute::isPlaying)
        .field("pause", &GameAttribute::pause)
        .field("ageless", &GameAttribute::ageless)
        .field("deleyDetect", &GameAttribute::deleyDetect)
        .field("multiplyValue", &GameAttribute::multiplyValue)
        .field("speed", &GameAttribute::speed)
        .field("life", &GameAttribute::life);
    b.op("Reset", &GameAttribute::Reset)
        .op("ActiveShakeCamera", &GameAttribute::ActiveShakeCamera)
        .op("Pause", &GameAttribute::Pause)
        .op("Resume", &GameAttribute::Resume)
        .op("CountDistance", &GameAttribute::CountDistance);
}

}  // namespace game
