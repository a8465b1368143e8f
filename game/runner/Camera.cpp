/*
 * Places the view camera once per frame, in one of two modes chosen by the sign of the target's z.
 * posCamera and angleCam carry the smoothed pose from frame to frame, so whatever moves the camera
 * for good must write them too. While shake is set, the follow mode leaves the object to the
 * ShakeCamera routine, which hands back a rebuilt posCamera when it ends.
 */
#include "game/runner/Camera.h"

#include "engine/core/World.h"
#include "game/run/GameAttribute.h"
#include "game/track/PatternystemScrip.h"

namespace game {

using engine::lerp;
using engine::Vec3;

void Camera::start() {
    instace = this;
}

void Camera::lateUpdate() {
    if (!target) return;
    engine::Object& cam = object();
    const Vec3 t = target->position();
    const float dt = world().time().deltaTime;

    if (t.z >= 0) {
        if (shake) return;
        // The factor dt * 5 closes a tenth of the gap in a 0.02 s frame.
        posCamera.x = lerp(posCamera.x, t.x, dt * 5);
        posCamera.y = lerp(posCamera.y, t.y + height, dt * 5);
        // The run speed itself, not scaled by frame time: at speed 1 or more the
        // camera keeps the exact distance behind the runner.
        const float speed = GameAttribute::gameAttribute ? GameAttribute::gameAttribute->speed : 0;
        posCamera.z = lerp(posCamera.z, t.z + distance, speed);
        cam.setPosition(posCamera);
        const Vec3 e = cam.eulerAngles();
        angleCam.x = angle;
        angleCam.y = lerp(angleCam.y, 0.0f, dt);
        angleCam.z = e.z;
        // Yaw is smoothed twice, since angleCam.y itself decays toward 0; roll aims at its own
        // current value and so stays put.
        cam.setEulerAngles(lerp(e, angleCam, dt));
        return;
    }
    // Behind the start line the camera waits, once the track is there.
    if (!PatternystemScrip::instance || !PatternystemScrip::instance->loadingComplete) return;
    posCamera.x = lerp(posCamera.x, 0.0f, dt * 5);
    posCamera.y = lerp(posCamera.y, height, dt * 5);
    posCamera.z = distance;
    cam.setPosition(posCamera);
    faceAhead();
}

// Storing the pose in angleCam as well lets later smoothing start from the yaw shown now.
void Camera::faceAhead() {
    const Vec3 e = object().eulerAngles();
    angleCam = Vec3(angle, e.y, e.z);
    object().setEulerAngles(angleCam);
}

void Camera::Reset() {
    shake = false;
    posCamera = Vec3(0, height, distance);
    object().setPosition(posCamera);
    faceAhead();
}

void Camera::ActiveShake() {
    shake = true;
    startRoutine("ShakeCamera", ShakeCamera());
}

engine::Routine Camera::ShakeCamera() {
    engine::Object& cam = object();
    auto follow = [&](float x) {
        // Without a target the offsets are taken off here and added back below, so height and z
        // stay as they are.
        const Vec3 t = target ? target->position() : cam.position() - Vec3(0, height, distance);
        return Vec3(x, t.y + height, t.z + distance);
    };
    float count = 0;
    // The time is tested before the step is added: steps of 0.0625 s give four placements, ending
    // at 0.25.
    while (count <= 0.2f) {
        count += world().time().smoothDeltaTime;
        // A random walk sideways; height and distance follow the runner rigidly.
        cam.setPosition(follow(cam.position().x + world().random().range(-0.05f, 0.05f)));
        co_await engine::nextFrame();
    }
    // The follow step left posCamera.x alone during the shake on the track, so the next line reads
    // the x from before it.
    cam.setPosition(posCamera);  // drops the jitter
    posCamera = follow(cam.position().x);
    cam.setPosition(posCamera);
    faceAhead();
    shake = false;
}

void Camera::reflect(engine::TypeBuilder<Camera>& b) {
    b.field("target", &Camera::target)
        .field("angle", &Camera::angle)
        .field("distance", &Camera::distance)
        .field("height", &Camera::height)
        .field("posCamera", &Camera::posCamera)
        .field("angleCam", &Camera::angleCam)
        .field("shake", &Camera::shake)
        .op("Reset", &Camera::Reset)
        .op("ActiveShake", &Camera::ActiveShake);
}

}  // namespace game
