/*
 * Passes the runner's state to an Animator through integer ids. Each access tests the reference
 * first, so a wrapper without an animator ignores writes and reads false. The two booleans hold
 * until they are written again, while a trigger is a one-time request that the state machine uses
 * up.
 */
#include "game/runner/MyAnimationScripControlle.h"

namespace game {

using engine::Animator;

// The strings must match the parameter names in the authored controller exactly; hashing them here
// spares the per-frame writes a name lookup.
const int MyAnimationScripControlle::k::isDead = Animator::stringToHash("isDead");
const int MyAnimationScripControlle::k::isGrounded = Animator::stringToHash("isGrounded");
const int MyAnimationScripControlle::k::onRoll = Animator::stringToHash("onRoll");
const int MyAnimationScripControlle::k::onJump = Animator::stringToHash("onJump");
const int MyAnimationScripControlle::k::onTurnRight = Animator::stringToHash("onTurnRight");
const int MyAnimationScripControlle::k::onTurnLeft = Animator::stringToHash("onTurnLeft");
const int MyAnimationScripControlle::k::runSpeed = Animator::stringToHash("runSpeed");

// False can mean airborne or simply that no animator is set.
bool MyAnimationScripControlle::isGrounded() const {
    return animator_ && animator_->getBool(k::isGrounded);
}
void MyAnimationScripControlle::isGrounded(bool value) {
    if (animator_) animator_->setBool(k::isGrounded, value);
}
bool MyAnimationScripControlle::isDead() const {
    return animator_ && animator_->getBool(k::isDead);
}
void MyAnimationScripControlle::isDead(bool value) {
    if (animator_) animator_->setBool(k::isDead, value);
}
void MyAnimationScripControlle::TurnLeft() {
    if (animator_) animator_->setTrigger(k::onTurnLeft);
}
void MyAnimationScripControlle::TurnRight() {
    if (animator_) animator_->setTrigger(k::onTurnRight);
}
void MyAnimationScripControlle::Jump() {
    if (animator_) animator_->setTrigger(k::onJump);
}
void MyAnimationScripControlle::JumpSecond() {
    if (animator_) animator_->setTrigger(k::onRoll);
}
void MyAnimationScripControlle::Roll() {
    if (animator_) animator_->setTrigger(k::onRoll);
}
// Receives a ratio to the starting run speed, not a speed in units.
void MyAnimationScripControlle::SetRunSpeedMultiplier(float speed) {
    if (animator_) animator_->setFloat(k::runSpeed, speed);
}

}  // namespace game
