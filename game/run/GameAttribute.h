#pragma once
// The run state of the run scene: speed, life, distance and coins of the run in
// progress, and the flags that say whether it is going on, paused or protected.
// Every part of a run reads and writes the fields directly through
// GameAttribute::gameAttribute. The object outlives scene loads; a newer
// instance that starts takes the static reference over.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class GameAttribute : public engine::Component {
public:
    float starterSpeed = 5;  // run speed at the start of a run, units per second
    float starterLife = 1;   // life at the start of a run
    float distance = 0;      // units covered in this run
    float coin = 0;          // coins of this run (a multiplier may make it fractional)
    int level = 0;
    bool isPlaying = false;
    bool pause = false;
    bool ageless = false;      // while set, obstacles do nothing to the runner
    bool deleyDetect = false;  // while set, every contact with a track item is ignored
    float multiplyValue = 0;   // coin factor of the last score multiplier picked up
    float speed = 5;           // current run speed, units per second
    float life = 3;            // the run ends at 0 or less

    // The current run state, for every other component.
    inline static engine::Ref<GameAttribute> gameAttribute;

    // Before the first frame: publishes itself, survives scene loads, and
    // assigns the run-start values.
    void start() override;

    // The run reset: run-start values, then the item, the track, the camera and
    // the runner are reset, and the runner's four power-up timers cleared.
    void Reset();
    // An obstacle hit shakes the follow camera.
    void ActiveShakeCamera();

    // distance += smoothed frame time × amountCount.
    void CountDistance(float amountCount);
    void Pause(bool isPause);
    void Resume();

    static void reflect(engine::TypeBuilder<GameAttribute>& b);

private:
    // The values every run begins with; multiplyValue and the starter values stay.
    void assignRunStartValues();
};

}  // namespace game
