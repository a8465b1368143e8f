#pragma once
// The run driver: waits for the track to load, spawns the runner from its
// first template and hands it to the follow camera, then every frame advances
// the run's distance and raises the speed by speedAdd every
// speedAddEveryDistance units, up to speedMax. Its ResetGame routine is the
// game over.
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TemplateRef.h"

namespace game {

class PatternystemScrip;
class Camera;

class GameControllerScrip : public engine::Component {
public:
    engine::Ref<PatternystemScrip> patSysm;
    engine::Ref<Camera> cameraFol;
    float speedAddEveryDistance = 300;
    float speedAdd = 0.5f;
    float speedMax = 20;
    int selectPlayer = 0;
    std::vector<engine::TemplateRef> playerPref;
    engine::Vec3 posStart{0};
    int countAddSpeed = 0;  // speed steps of this run; the sprint's end reads it

    inline static engine::Ref<GameControllerScrip> instace;

    void start() override;

    // The game over: the run stops, the game-over panel comes up, the speed-step
    // counters are cleared.
    engine::Routine ResetGame();

    float distanceCheckNow() const { return distanceCheck; }

    static void reflect(engine::TypeBuilder<GameControllerScrip>& b);

private:
    engine::Routine WaitLoading();
    engine::Routine InitPlayer();
    engine::Routine UpdatePerDistance();

    float percentCount = 0;
    float distanceCheck = 0;
};

}  // namespace game
