#pragma once
// The arena player's walking and aiming, on the player's root beside its
// CharacterController, Animator and PlayerMovement.
//
// Walking: the "Horizontal" and "Vertical" axes (keys, a controller's left
// stick, the on-screen joystick) move the player along world x and z at
// `speed`, under gravity; the Animator's "IsWalking" says whether it walks.
//
// Aiming, turning at most `turnSpeed` degrees a second:
//  - with the pointer over the arena (a mouse moved there, a tap there), the
//    player faces the point under it at the gun's height;
//  - otherwise (keys, a controller, the on-screen stick and fire button, which
//    one pointer cannot hold together) it faces the way it walks, and while it
//    stands firing it turns to the nearest living enemy within `autoAimRange`.
//
// It works only while PlayerMovement is enabled: when the player's health
// disables that on death, the player stands, stops walking in the Animator,
// and its gun (PlayerClasseShooting on a child) is switched off with it.
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace game {

class PlayerMovement;
class PlayerClasseShooting;

class ShooterMover : public engine::Component {
public:
    float speed = 6;          // metres a second
    float turnSpeed = 900;    // degrees a second
    float gravity = 20;       // metres a second squared
    float autoAimRange = 12;  // metres

    void awake() override;
    void update() override;

    // Whether it aims at the pointer (rather than along its walk).
    bool aimingAtPointer() const { return pointerAim_; }

    static void reflect(engine::TypeBuilder<ShooterMover>& b);

private:
    void stand();
    void trackAimSource();
    bool pointerTarget(engine::Vec3& out) const;
    bool nearestEnemy(engine::Vec3& out) const;
    void turnToward(engine::Vec3 point, float dt);
    void turnAlong(engine::Vec3 direction, float dt);

    engine::Ref<engine::CharacterController> mover_;
    engine::Ref<engine::Animator> anim_;
    engine::Ref<PlayerMovement> movement_;
    engine::Ref<PlayerClasseShooting> gun_;
    float fallSpeed_ = 0;
    bool pointerAim_ = false;
    bool standing_ = false;  // stopped because PlayerMovement is off
    engine::Vec2 lastPointer_{0};
    bool pointerSeen_ = false;
    mutable std::vector<engine::Collider*> nearby_;  // scratch of the auto-aim, kept for its room
};

}  // namespace game
