#pragma once
// The runner controller, on the runner template next to its character mover
// and animation controller. One movement frame: the key and swipe
// recognizers fill directInput, CheckLane steers between the three lanes
// (x = -1.8, 0, 1.8), MoveForward runs forward under gravity, jumps and rolls,
// and bounces back from side contacts. At life 0 it slides back and, 2 seconds
// later, starts the driver's game over. It also carries the four timed
// power-ups and takes the contacts with track items.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/runner/MyAnimationScripControlle.h"

namespace game {

class RotationScripCoin;

class ControlleScrip : public engine::Component {
public:
    enum class Position { Middle = 0, Left = 1, Right = 2 };
    enum class DirectionInput { Null = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

    engine::Ref<RotationScripCoin> coinRotate;  // the forward trigger; nothing reads it
    engine::Ref<engine::Object> magnet;         // the magnet zone
    float speedMove = 5;
    float gravity = 0;
    float jumpValue = 0;
    bool isRoll = false;
    bool isDoubleJump = false;
    bool isMultiply = false;
    engine::Ref<engine::CharacterController> characterController;
    float timeSprint = 0;
    float timeMagnet = 0;
    float timeMultiply = 0;
    float timeJump = 0;
    bool keyInput = false;
    bool touchInput = false;

    inline static engine::Ref<ControlleScrip> instace;

    void start() override;
    // Contacts of the runner's own collider with trigger volumes.
    void onTriggerEnter(engine::Collider& other) override;

    // Back behind the start line in the middle lane, every routine stopped,
    // and a fresh per-frame routine whose first movement frame runs at once.
    void Reset();

    // The power-ups: each (re)starts its effect and its countdown.
    void Sprint(float speed, float time);
    void Magnet(float time);
    void JumpDouble(float time);
    void Multiply(float time);

    // Raised by the roll animation: "EndRoll" ends the roll.
    void AnimEvent(const std::string& eventParam);

    Position positionStandNow() const { return positionStand; }
    DirectionInput directInputNow() const { return directInput; }

    static void reflect(engine::TypeBuilder<ControlleScrip>& b);

private:
    friend struct ControlleScripAccess;  // tests

    void WaitStart();
    engine::Routine UpdateAction();
    engine::Routine MoveBack();
    void CheckLane();
    void MoveForward();
    void CheckSideCollision();
    void Jump();
    void JumpSeccond();
    void QuickGround();
    void KeyInput();
    void DirectionAngleInput();
    void bounce(Position target);
    void playSound(const char* name);

    engine::Routine CancelSprint();
    engine::Routine CancleMagnet();
    engine::Routine CancleJumpDouble();
    engine::Routine CancleMultiply();

    bool activeInput = false;
    bool jumpSecond = false;
    engine::Vec3 moveDir{0};
    engine::Vec2 currentPos{0};
    Position positionStand = Position::Middle;
    DirectionInput directInput = DirectionInput::Null;
    MyAnimationScripControlle anim;
    engine::Vec3 direction{0};
    engine::Vec3 currectPosCharacter{0};
    float initialRunSpeed = 0;
    bool checkSideCollision = false;
    float countDeleyInput = 0;
};

}  // namespace game

LR_ENUM_NAMES(game::ControlleScrip::Position, {"Middle", 0}, {"Left", 1}, {"Right", 2});
LR_ENUM_NAMES(game::ControlleScrip::DirectionInput, {"Null", 0}, {"Left", 1}, {"Right", 2},
              {"Up", 3}, {"Down", 4});
