/*
 * Drives the runner from one routine, UpdateAction, which on each playing frame reads input, picks
 * and steers the lane, then moves the body. The stages talk through shared fields: the recognizers
 * write directInput, CheckLane turns it into positionStand and the sideways velocity direction,
 * and MoveForward adds that to moveDir for a single move call. A side contact sets
 * checkSideCollision, which mutes input until the runner settles in a lane or a second passes. The
 * power-ups run beside this as countdown routines, one per effect, found and stopped by name.
 */
#include "game/runner/ControlleScrip.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/audio/Soundbug.h"
#include "game/run/GameAttribute.h"
#include "game/run/GameControllerScrip.h"
#include "game/runner/CalculateScrip.h"
#include "game/runner/Camera.h"
#include "game/runner/RotationScripCoin.h"
#include "game/track/Item.h"
#include "game/track/PatternystemScrip.h"

namespace game {

using engine::CharacterController;
using engine::Input;
using engine::Key;
using engine::lerp;
using engine::Vec3;

namespace {
// Dereferenced without a check, so the run state must exist before start() reads its speed.
GameAttribute& runState() {
    return *GameAttribute::gameAttribute;
}
}  // namespace

void ControlleScrip::start() {
    instace = this;
    // Named now, the routines of a run (the runner's, its zones', those it
    // sets going on items and the camera's) allocate nothing when they first
    // start; the same goes for the pickup effects parented to the runner.
    for (const char* name :
         {"UpdateAction", "MoveBack", "CancelSprint", "CancleMagnet", "CancleJumpDouble",
          "CancleMultiply", "UseAbsorb", "MovingItem", "ShakeCamera"})
        engine::World::intern(name);
    object().reserveChildren(64);
    characterController = getComponent<CharacterController>();
    anim = MyAnimationScripControlle(getComponent<engine::Animator>());
    jumpSecond = false;
    // The speed at this moment becomes the base that MoveForward divides by for the animation
    // rate.
    speedMove = initialRunSpeed = runState().speed;
    if (magnet) magnet->setActive(false);
    // The movement routine begins 0.2 seconds later, through WaitStart.
    invoke("WaitStart", 0.2);
}

void ControlleScrip::WaitStart() {
    startRoutine("UpdateAction", UpdateAction());
}

// Stopping the routines also stops the countdowns that would have cleared the power-up flags and
// the magnet, so both are cleared here by hand. UpdateAction has to start after stopAllRoutines,
// or it would be stopped with the rest. The height is kept; only x and z go back.
void ControlleScrip::Reset() {
    const Vec3 p = object().position();
    object().setPosition({0, p.y, -5});
    anim.isDead(false);
    positionStand = Position::Middle;
    jumpSecond = isRoll = isDoubleJump = isMultiply = false;
    if (magnet) magnet->setActive(false);
    stopAllRoutines();
    startRoutine("UpdateAction", UpdateAction());
}

engine::Routine ControlleScrip::UpdateAction() {
    while (true) {
        GameAttribute& r = runState();
        // Death is checked before pause: a dead runner dies also while paused.
        if (r.life > 0) {
            // While paused, not playing or still loading, the routine keeps looping but moves
            // nothing, so it picks up again by itself.
            if (!r.pause && r.isPlaying && PatternystemScrip::instance &&
                PatternystemScrip::instance->loadingComplete) {
                if (keyInput) KeyInput();
                // Runs after the keys, so with both enabled a swipe recognized in this frame
                // replaces the key command.
                if (touchInput) DirectionAngleInput();
                // Must precede MoveForward, which adds the sideways velocity computed here to its
                // move.
                CheckLane();
                MoveForward();
            }
            co_await engine::nextFrame();
        } else {
            // Runs alongside the two-second wait below rather than before it.
            startRoutine("MoveBack", MoveBack());
            anim.isDead(true);
            co_await engine::seconds(2);
            if (GameControllerScrip* driver = GameControllerScrip::instace.get())
                driver->startRoutine("ResetGame", driver->ResetGame());
            // Ends the per-frame routine for this life; only Reset() or WaitStart() starts
            // another.
            co_return;
        }
    }
}

engine::Routine ControlleScrip::MoveBack() {
    engine::Object& o = object();
    const float targetZ = o.position().z - 0.5f;
    while (true) {
        const Vec3 p = o.position();
        o.setPosition(lerp(p, Vec3(p.x, p.y, targetZ), 2 * world().time().deltaTime));
        const bool complete = o.position().z - targetZ < 0.05f;
        co_await engine::nextFrame();
        if (complete) break;
    }
    co_await engine::nextFrame();
}

void ControlleScrip::playSound(const char* name) {
    if (Soundbug* s = Soundbug::instance.get()) s->PlayingSound(name);
}

// Both the lane and the command are copied first, so a lane change made in step 1 does not alter
// the steering of the same frame. Commands that point past an outer lane, such as Left while in
// Left, match no branch and are ignored.
void ControlleScrip::CheckLane() {
    const Position p = positionStand;
    const DirectionInput d = directInput;
    const bool grounded = characterController && characterController->isGrounded();

    // 1. The command may set a new target lane; this frame still steers by p.
    auto change = [&](Position to, bool left) {
        // In the air the lane still changes and the step sound still plays, but the turn animation
        // is left out.
        if (grounded) {
            if (left)
                anim.TurnLeft();
            else
                anim.TurnRight();
        }
        positionStand = to;
        playSound("Step");
    };
    if (p == Position::Middle && d == DirectionInput::Left)
        change(Position::Left, true);
    else if (p == Position::Middle && d == DirectionInput::Right)
        change(Position::Right, false);
    else if (p == Position::Left && d == DirectionInput::Right)
        change(Position::Middle, false);
    else if (p == Position::Right && d == DirectionInput::Left)
        change(Position::Middle, true);

    // 2. The lateral step toward lane p.
    const float dt = world().time().deltaTime;
    const float x = object().position().x;
    // The factor dt * 500 reaches 1 at a 2 ms frame, so at ordinary frame rates the full sideways
    // speed of 6 is there at once. Crossing a lane width of 1.8 then takes about 0.3 seconds.
    auto slide = [&](float toward) { direction = lerp(direction, Vec3(toward, 0, 0), dt * 500); };
    // Ends the slide: the sideways velocity drops to zero and the small rest is eased out on the
    // position directly. Arriving also lifts the input block left by a bounce.
    auto settle = [&](float c) {
        direction = Vec3(0);
        checkSideCollision = false;
        const Vec3 pos = object().position();
        object().setPosition(lerp(pos, Vec3(c, pos.y, pos.z), dt * 6));
    };
    switch (p) {
        case Position::Middle:
            // The middle can be reached from both sides, so it needs a dead band: x = 0.3 slides
            // left, x = -0.3 slides right, and x = 0.04 settles.
            if (x > 0.05f)
                slide(-6);
            else if (x < -0.05f)
                slide(6);
            else
                settle(0);
            break;
        case Position::Left:
            // An outer lane is approached from one side only, so reaching or passing its centre is
            // enough to settle: -1.7 still slides, -1.85 is eased back.
            if (x > -1.8f)
                slide(-6);
            else
                settle(-1.8f);
            break;
        case Position::Right:
            if (x < 1.8f)
                slide(6);
            else
                settle(1.8f);
            break;
    }

    // 3. Roll, on the ground and in the air alike.
    if (d == DirectionInput::Down) {
        anim.Roll();
        // Stays set until the animation raises "EndRoll" through AnimEvent.
        isRoll = true;
        playSound("Roll");
    }
}

// Builds the velocity of the frame in moveDir and moves once. On the ground the old velocity is
// dropped; in the air the vertical part carries over, so jumps and gravity add up across frames.
void ControlleScrip::MoveForward() {
    speedMove = runState().speed;
    // A run begun at speed 5 and now at 7.5 gives 1.5; a zero base gives 0 instead of a division
    // by zero.
    anim.SetRunSpeedMultiplier(initialRunSpeed != 0 ? speedMove / initialRunSpeed : 0);
    const bool grounded = characterController && characterController->isGrounded();
    anim.isGrounded(grounded);
    if (grounded) {
        moveDir = Vec3(0);
        // An unused second jump ends with its airborne phase, so a later plain
        // jump cannot take it after the power-up has run out.
        jumpSecond = false;
        if (directInput == DirectionInput::Up) {
            Jump();
            // Granted after the first jump, since the reset above runs on every grounded frame.
            if (isDoubleJump) jumpSecond = true;
        }
    } else if (directInput == DirectionInput::Up && jumpSecond) {
        JumpSeccond();
        // Spent at once, so each takeoff gives at most one extra jump.
        jumpSecond = false;
    } else if (directInput == DirectionInput::Down) {
        QuickGround();
    }
    const float dt = world().time().deltaTime;
    // Cleared before the run speed is added, or an airborne runner would gain that speed again
    // every frame.
    moveDir.z = 0;
    moveDir += object().forward() * speedMove;
    // Applied on the ground too, after the reset, so with a positive gravity a grounded runner is
    // still pressed down a little.
    moveDir.y -= gravity * dt;
    // Comes before the move, so it judges contacts already reported; a new target lane is steered
    // toward from the next CheckLane on.
    CheckSideCollision();
    if (characterController) characterController->move((moveDir + direction) * dt);
}

void ControlleScrip::Jump() {
    playSound("Jump");
    anim.Jump();
    moveDir.y += jumpValue;
}

// Adds to the present vertical speed instead of replacing it: with jumpValue 10, a fall at -4
// becomes -4 + 11.5 = 7.5, so a late second jump climbs less.
void ControlleScrip::JumpSeccond() {
    anim.JumpSecond();
    moveDir.y += 1.15f * jumpValue;
}

// Also relative to the present speed: with jumpValue 10, a rise at 10 turns into a drop at -20.
void ControlleScrip::QuickGround() {
    moveDir.y += -3 * jumpValue;
}

// Sends the runner to another lane and sets checkSideCollision, which keeps the same contact from
// bouncing it again on the next frame.
void ControlleScrip::bounce(Position target) {
    world().log().write("Hit");
    if (Camera* cam = Camera::instace.get()) cam->ActiveShake();
    positionStand = target;
    checkSideCollision = true;
}

// Treats a side contact as a hit only while the runner is still short of its lane. Heading right
// at x = 0.9 it is sent back to the middle; resting at 1.8 against something it is not.
void ControlleScrip::CheckSideCollision() {
    const int flags = characterController ? characterController->collisionFlags() : 0;
    // Exactly sides, or sides and below: any contact above excludes it.
    const bool side = flags == CharacterController::Sides ||
                      flags == (CharacterController::Sides | CharacterController::Below);
    const float x = object().position().x;
    if (positionStand == Position::Right && side && x < 1.75f && !checkSideCollision)
        bounce(Position::Middle);
    else if (positionStand == Position::Left && side && x > -1.75f && !checkSideCollision)
        bounce(Position::Middle);
    // On the way to the middle the sign of x tells where the runner came from: a contact at x =
    // -0.6 returns it to the left lane. A bounce made just above has already set
    // checkSideCollision, so both cannot happen in one frame.
    if (positionStand == Position::Middle && side && !checkSideCollision) {
        if (x < -0.05f)
            bounce(Position::Left);
        else if (x > 0.05f)
            bounce(Position::Right);
    }
    // Upper limit of one second on the input block, for a runner that does not reach a lane centre
    // sooner.
    if (checkSideCollision) {
        countDeleyInput += world().time().deltaTime;
        if (countDeleyInput >= 1) {
            checkSideCollision = false;
            countDeleyInput = 0;
        }
    }
}

// Gives one command per key press. A key going down arms activeInput, a recognized arrow disarms
// it, and the next frame without a new press resets the command to Null, so holding an arrow does
// not repeat it.
void ControlleScrip::KeyInput() {
    const Input& in = world().input();
    if (in.anyKeyDown()) {
        activeInput = true;
    } else if (!activeInput) {
        directInput = DirectionInput::Null;
        return;
    }
    // The press stays armed, so an arrow still held when the block lifts takes effect then.
    if (checkSideCollision) {
        directInput = DirectionInput::Null;
        return;
    }
    static constexpr std::pair<Key, DirectionInput> kArrows[] = {
        {Key::Left, DirectionInput::Left},
        {Key::Right, DirectionInput::Right},
        {Key::Up, DirectionInput::Up},
        {Key::Down, DirectionInput::Down}};
    // Table order settles ties: with Left and Up both held, Left wins.
    for (const auto& [key, command] : kArrows)
        if (in.getKey(key)) {
            directInput = command;
            activeInput = false;
            return;
        }
}

// Recognizes a swipe while the pointer is still down, as soon as it is more than 20 from the press
// point on an axis, without waiting for the release. One press yields at most one command, because
// recognizing it clears activeInput.
void ControlleScrip::DirectionAngleInput() {
    const Input& in = world().input();
    if (in.pointerWentDown()) {
        currentPos = in.pointerPosition();
        activeInput = true;
    }
    if (in.pointerHeld() && !checkSideCollision && activeInput) {
        const engine::Vec2 now = in.pointerPosition();
        const float a = CalculateScrip::GetAngle(Vec3(currentPos, 0), Vec3(now, 0));
        const float dx = now.x - currentPos.x;
        const float dy = now.y - currentPos.y;
        DirectionInput command = DirectionInput::Null;
        // Moving by (30, 10) gives a slope of about 18 degrees and means Right; (30, 40) gives
        // about 53 and means Up.
        if (dx > 20) {
            if (-45 < a && a < 45)
                command = DirectionInput::Right;
            else if (a >= 45)
                command = DirectionInput::Up;
            else if (a <= -45)
                command = DirectionInput::Down;
        } else if (dx < -20) {
            // The slope's sign flips for leftward movement: (-30, 40) gives about -53 degrees and
            // still means Up, hence the swapped cases.
            if (-45 < a && a < 45)
                command = DirectionInput::Left;
            else if (a >= 45)
                command = DirectionInput::Down;
            else if (a <= -45)
                command = DirectionInput::Up;
        } else if (dy > 20 && dx > 0) {
            if (a <= 90) command = DirectionInput::Up;
        } else if (dy > 20 && dx < 0) {
            if (a >= -89) command = DirectionInput::Up;
        } else if (dy < -20 && dx > 0) {
            if (a > -89) command = DirectionInput::Down;
        } else if (dy < -20 && dx < 0) {
            if (a < 89) command = DirectionInput::Down;
        }
        if (command != DirectionInput::Null) {
            directInput = command;
            activeInput = false;
        }
    }
    // Comes last, so a release clears whatever command stood before.
    if (in.pointerWentUp()) {
        directInput = DirectionInput::Null;
        activeInput = false;
    }
}

void ControlleScrip::AnimEvent(const std::string& eventParam) {
    if (eventParam == "EndRoll") isRoll = false;
}

// ---------------------------------------------------------------- items and power-ups

void ControlleScrip::onTriggerEnter(engine::Collider& other) {
    if (!other.object().compareTag("Item")) return;
    Item* item = other.object().getComponent<Item>();
    if (!item) return;
    if (item->useAbsorb) {
        // The magnet's pull ends before the item is taken.
        item->useAbsorb = false;
        item->stopAllRoutines();
    }
    item->ItemGet();
}

// The old countdown is stopped first because both would subtract from the same timeSprint and
// drain it twice as fast. The new time replaces the rest: with 3 seconds left, a pickup of 5
// leaves 5, not 8.
void ControlleScrip::Sprint(float speed, float time) {
    stopRoutines("CancelSprint");
    runState().speed = speed;
    timeSprint = time;
    startRoutine("CancelSprint", CancelSprint());
}

void ControlleScrip::Magnet(float time) {
    stopRoutines("CancleMagnet");
    // The zone object is the effect itself: switched on here, and off by the countdown or by
    // Reset().
    if (magnet) magnet->setActive(true);
    timeMagnet = time;
    startRoutine("CancleMagnet", CancleMagnet());
}

void ControlleScrip::JumpDouble(float time) {
    stopRoutines("CancleJumpDouble");
    isDoubleJump = true;
    timeJump = time;
    startRoutine("CancleJumpDouble", CancleJumpDouble());
}

void ControlleScrip::Multiply(float time) {
    stopRoutines("CancleMultiply");
    isMultiply = true;
    timeMultiply = time;
    startRoutine("CancleMultiply", CancleMultiply());
}

// The countdowns consult neither the pause flag nor the run state.
engine::Routine ControlleScrip::CancelSprint() {
    while (timeSprint > 0) {
        timeSprint -= world().time().deltaTime;
        co_await engine::nextFrame();
    }
    // The speed comes back from the driver's step count, one step more than counted.
    GameAttribute& r = runState();
    // Rebuilt rather than restored from a saved value, so steps counted during the sprint are
    // kept: starter speed 5, step 0.5 and a count of 3 give 5 + 4 * 0.5 = 7.
    r.speed = r.starterSpeed;
    if (GameControllerScrip* driver = GameControllerScrip::instace.get())
        for (int i = 0; i < driver->countAddSpeed + 1; ++i) r.speed += driver->speedAdd;
}

engine::Routine ControlleScrip::CancleMagnet() {
    while (timeMagnet > 0) {
        timeMagnet -= world().time().deltaTime;
        co_await engine::nextFrame();
    }
    if (magnet) magnet->setActive(false);
}

engine::Routine ControlleScrip::CancleJumpDouble() {
    while (timeJump > 0) {
        timeJump -= world().time().deltaTime;
        co_await engine::nextFrame();
    }
    // A second jump already granted in the air stays usable until landing, since jumpSecond is a
    // separate flag.
    isDoubleJump = false;
}

engine::Routine ControlleScrip::CancleMultiply() {
    while (timeMultiply > 0) {
        timeMultiply -= world().time().deltaTime;
        co_await engine::nextFrame();
    }
    isMultiply = false;
}

// The names are given as strings apart from the members, so renaming a member here leaves its
// registered name unchanged unless both are edited.
void ControlleScrip::reflect(engine::TypeBuilder<ControlleScrip>& b) {
    b.field("coinRotate", &ControlleScrip::coinRotate)
        .field("magnet", &ControlleScrip::magnet)
        .field("speedMove", &ControlleScrip::speedMove)
        .field("gravity", &ControlleScrip::gravity)
        .field("jumpValue", &ControlleScrip::jumpValue)
        .field("isRoll", &ControlleScrip::isRoll)
        .field("isDoubleJump", &ControlleScrip::isDoubleJump)
        .field("isMultiply", &ControlleScrip::isMultiply)
        .field("characterController", &ControlleScrip::characterController)
        .field("timeSprint", &ControlleScrip::timeSprint)
        .field("timeMagnet", &ControlleScrip::timeMagnet)
        .field("timeMultiply", &ControlleScrip::timeMultiply)
        .field("timeJump", &ControlleScrip::timeJump)
        .field("activeInput", &ControlleScrip::activeInput)
        .field("jumpSecond", &ControlleScrip::jumpSecond)
        .field("moveDir", &ControlleScrip::moveDir)
        .field("currentPos", &ControlleScrip::currentPos)
        .field("keyInput", &ControlleScrip::keyInput)
        .field("touchInput", &ControlleScrip::touchInput)
        .field("positionStand", &ControlleScrip::positionStand)
        .field("directInput", &ControlleScrip::directInput)
        .field("direction", &ControlleScrip::direction)
        .field("currectPosCharacter", &ControlleScrip::currectPosCharacter)
        .field("initialRunSpeed", &ControlleScrip::initialRunSpeed)
        .field("checkSideCollision", &ControlleScrip::checkSideCollision)
        .field("countDeleyInput", &ControlleScrip::countDeleyInput)
        .op("WaitStart", &ControlleScrip::WaitStart)
        .op("Reset", &ControlleScrip::Reset)
        .op("AnimEvent", &ControlleScrip::AnimEvent)
        .check([](ControlleScrip& c) {
            // Without these the runner could never move: refuse the template instead.
            if (!c.getComponent<CharacterController>())
                throw engine::CheckFailure{"",
                                           "the runner needs a CharacterController on its object"};
            if (!c.getComponent<engine::Animator>())
                throw engine::CheckFailure{"", "the runner needs an Animator on its object"};
            if (!c.magnet) throw engine::CheckFailure{"magnet", "the magnet zone must be set"};
        });
}

}  // namespace game
