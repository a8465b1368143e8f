#pragma once
// The follow camera of the run scene, on the view camera's object. It waits at
// the start line until the runner crosses z = 0, then keeps behind and above it
// with per-axis smoothing and a fixed downward pitch; it snaps back to its start
// pose on a run reset and shakes sideways for a fifth of a second on a hit.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class Camera : public engine::Component {
public:
    engine::Ref<engine::Object> target;  // the runner; set by the run driver
    float angle = 15;                    // pitch held by the camera, degrees (positive looks down)
    float distance = -4;                 // offset from the target along z (negative: behind)
    float height = 2.5f;                 // offset above the target

    inline static engine::Ref<Camera> instace;

    void start() override;
    // The follow step, after every per-frame call.
    void lateUpdate() override;

    // Back to the start pose behind the start line.
    void Reset();
    // Starts a shake; the follow step holds still on the track while it runs.
    void ActiveShake();

    static void reflect(engine::TypeBuilder<Camera>& b);

private:
    engine::Routine ShakeCamera();
    // The pose the camera turns toward: the authored pitch, current yaw and roll.
    void faceAhead();

    engine::Vec3 posCamera{0};
    engine::Vec3 angleCam{0};
    bool shake = false;
};

}  // namespace game
