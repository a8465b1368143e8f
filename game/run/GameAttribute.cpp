#include "game/run/GameAttribute.h"

#include "game/runner/Camera.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/Item.h"
#include "game/track/PatternystemScrip.h"

#include <charconv>
#include <stdexcept>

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
    speed = starterSpeed;
    life = starterLife;
}

void GameAttribute::Reset() {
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
    distance += world().time().smoothDeltaTime * amountCount;
}

void GameAttribute::Pause(bool isPause) {
    pause = isPause;
}

void GameAttribute::Resume() {
    pause = false;
}

void GameAttribute::PauseByName(const std::string& isPause) {
    if (isPause == "true")
        Pause(true);
    else if (isPause == "false")
        Pause(false);
    else
        throw std::invalid_argument("GameAttribute.Pause takes \"true\" or \"false\", not \"" +
                                    isPause + "\"");
}

void GameAttribute::CountDistanceByName(const std::string& amountCount) {
    float value = 0;
    const char* end = amountCount.data() + amountCount.size();
    const auto [ptr, ec] = std::from_chars(amountCount.data(), end, value);
    if (ec != std::errc() || ptr != end || amountCount.empty())
        throw std::invalid_argument("GameAttribute.CountDistance takes a number, not \"" +
                                    amountCount + "\"");
    CountDistance(value);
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
        .op("Pause", &GameAttribute::PauseByName)
        .op("Resume", &GameAttribute::Resume)
        .op("CountDistance", &GameAttribute::CountDistanceByName);
}

}  // namespace game
