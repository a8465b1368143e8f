#pragma once
// The runner's animation parameters, written by name id into its animation
// controller. All the runner's animation logic lives in the authored state
// machine; the code feeds it two booleans, one float and four triggers.
#include "engine/anim/Animator.h"
#include "engine/core/Handle.h"

namespace game {

class MyAnimationScripControlle {
public:
    // Parameter ids, computed once, the first time the class is used.
    struct k {
        static const int isDead;
        static const int isGrounded;
        static const int onRoll;
        static const int onJump;
        static const int onTurnRight;
        static const int onTurnLeft;
        static const int runSpeed;
    };

    MyAnimationScripControlle() = default;
    explicit MyAnimationScripControlle(engine::Animator* animator) : animator_(animator) {}

    engine::Animator* animator() const { return animator_.get(); }
    void setAnimator(engine::Animator* a) { animator_ = a; }

    bool isGrounded() const;
    void isGrounded(bool value);
    bool isDead() const;
    void isDead(bool value);

    void TurnLeft();
    void TurnRight();
    void Jump();
    // The second jump fires the roll trigger: the controller has no parameter of its own for it.
    void JumpSecond();
    void Roll();
    void SetRunSpeedMultiplier(float speed);

private:
    engine::Ref<engine::Animator> animator_;
};

}  // namespace game
