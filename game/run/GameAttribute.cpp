#include "game/run/GameAttribute.h"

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
    b.op("Pause", &GameAttribute::PauseByName)
        .op("Resume", &GameAttribute::Resume)
        .op("CountDistance", &GameAttribute::CountDistanceByName);
}

}  // namespace game
