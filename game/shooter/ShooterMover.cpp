/*
 * Each update first settles whether the pointer or the walk steers the facing, then moves the
 * character controller, sets the walk flag and turns the object by one bounded step. The turn
 * takes the first source that applies: the pointer's target, the walk direction, then the nearest
 * enemy while Fire1 is held. Both kinds of target point pass through turnToward into turnAlong,
 * which alone writes the rotation. The handles filled in awake are tested before use: without a
 * PlayerMovement the player just stands, while another missing part drops its own share of the
 * work.
 */
#include "game/shooter/ShooterMover.h"

#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Assets.h"
#include "engine/ui/UiSystem.h"
#include "game/shooter/EnemyHealthClasse.h"
#include "game/shooter/PlayerClasseShooting.h"
#include "game/shooter/PlayerMovement.h"

namespace game {

namespace {

constexpr float kPi = 3.14159265358979f;

// The yaw (degrees) that faces a flat direction.
float yawOf(engine::Vec3 d) {
    // x goes first, so yaw 0 faces +z and 90 faces +x: (1, 0, 0) gives atan2(1, 0), which is 90
    // degrees.
    return std::atan2(d.x, d.z) * 180 / kPi;
}

// The shortest signed turn from one yaw to another, in (-180, 180].
float turnBetween(float from, float to) {
    // fmod keeps the sign of its input and stays within 360 either way, so one correction is
    // enough. From 350 to 10 the difference is -340, and adding 360 gives a turn of 20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

}  // namespace

void ShooterMover::awake() {
    mover_ = getComponent<engine::CharacterController>();
    anim_ = getComponent<engine::Animator>();
    movement_ = getComponent<PlayerMovement>();
    gun_ = getComponentInChildren<PlayerClasseShooting>(true);
}

void ShooterMover::update() {
    const PlayerMovement* movement = movement_.get();
    if (!movement || !movement->enabled()) {
        stand();
        return;
    }
    const float dt = world().time().deltaTime;
    engine::Input& input = world().input();
    // Runs before the aim is chosen, so a press made this frame already counts this frame.
    trackAimSource();

    // Walking: world x and z, never faster than `speed` on a diagonal.
    engine::Vec3 walk{input.axis("Horizontal"), 0, input.axis("Vertical")};
    const float amount = glm::length(walk);
    // Only a vector longer than 1 is cut: (1, 0, 1) has length 1.41 and becomes about 0.71 on each
    // axis, while a half-tilted stick at 0.5 keeps its half speed.
    if (amount > 1) walk /= amount;
    const bool walking = amount > 0.01f;
    if (engine::CharacterController* cc = mover_.get()) {
        // Gravity is added before the move and cleared after landing. A standing player is still
        // pushed down by one frame's worth, 20 * 0.02 = 0.4 at a 0.02 s frame. Without the reset
        // the speed would build up on the ground and be released at the first ledge.
        fallSpeed_ -= gravity * dt;
        cc->move(walk * (speed * dt) + engine::Vec3(0, fallSpeed_ * dt, 0));
        if (cc->isGrounded()) fallSpeed_ = 0;
    }
    if (engine::Animator* a = anim_.get()) a->setBool("IsWalking", walking);

    // Aiming.
    engine::Vec3 target;
    // When the pointer gives no point, such as a ray that misses the gun's level, the walk and
    // auto-aim branches still get their turn.
    if (pointerAim_ && pointerTarget(target)) {
        turnToward(target, dt);
    } else if (walking) {
        turnAlong(walk, dt);
    } else if (input.getButton("Fire1") && nearestEnemy(target)) {
        turnToward(target, dt);
    }
}

void ShooterMover::stand() {
    // update calls this on each frame that movement is off; the latch keeps the Animator and gun
    // calls to the first one.
    if (standing_) return;
    standing_ = true;
    if (engine::Animator* a = anim_.get()) a->setBool("IsWalking", false);
    if (PlayerClasseShooting* gun = gun_.get()) {
        gun->DisableEffects();
        gun->setEnabled(false);
    }
}

// The pointer aims once it moves or presses over the arena; a press on a
// widget (the on-screen stick or fire button) hands aiming back to the walk.
void ShooterMover::trackAimSource() {
    const engine::Input& input = world().input();
    const engine::UiSystem* ui = world().system<engine::UiSystem>();
    const bool overWidget = ui && ui->pointerOverWidget();
    const bool pressOnWidget = ui && input.pointerHeld() && ui->pressBeganOverWidget();
    const engine::Vec2 p = input.pointerPosition();
    // lastPointer_ starts at zero, so without pointerSeen_ the first position read would pass for
    // a movement and take over the aim.
    const bool moved = pointerSeen_ && p != lastPointer_;
    lastPointer_ = p;
    pointerSeen_ = true;
    // Tested before movement, so a drag that began on the stick and slides out over the arena
    // still does not aim. When neither branch applies, the earlier choice stands.
    if (pressOnWidget || (input.pointerWentDown() && overWidget)) {
        pointerAim_ = false;
    } else if ((moved || input.pointerWentDown()) && !overWidget) {
        pointerAim_ = true;
    }
}

// Where the ray from the main camera through the pointer meets the level of the gun.
bool ShooterMover::pointerTarget(engine::Vec3& out) const {
    engine::World& w = world();
    const engine::ViewCamera* camera = engine::ViewCamera::main(w);
    const engine::Vec2 screen = w.input().screenSize();
    // Also guards the divisions by the screen size below.
    if (!camera || screen.x <= 0 || screen.y <= 0) return false;
    const engine::Vec2 p = w.input().pointerPosition();
    const engine::Mat4 toWorld = glm::inverse(camera->view(screen.x / screen.y).viewProjection);
    // Maps pixels to -1..1: x = 600 on a screen 800 wide gives 0.5. The same point at depth -1 and
    // at depth 1 then gives the two ends of the ray.
    const engine::Vec2 ndc{2 * p.x / screen.x - 1, 2 * p.y / screen.y - 1};
    const engine::Vec4 nearH = toWorld * engine::Vec4(ndc, -1, 1);
    const engine::Vec4 farH = toWorld * engine::Vec4(ndc, 1, 1);
    // Unprojected points need the divide by w to become world positions.
    if (nearH.w == 0 || farH.w == 0) return false;
    const engine::Vec3 from = engine::Vec3(nearH) / nearH.w;
    const engine::Vec3 dir = engine::Vec3(farH) / farH.w - from;
    const PlayerClasseShooting* gun = gun_.get();
    // Without a gun, the level is one unit above the player's own position.
    const float level = gun ? gun->object().position().y : object().position().y + 1;
    if (std::abs(dir.y) < 1e-6f) return false;
    // t is 0 at the near plane and 1 at the far one. From height 10 with dir.y -20 and level 1, t
    // is 0.45. A t of 0 or less means the level lies behind the ray's start, and a nearly level
    // ray was refused above, before this division.
    const float t = (level - from.y) / dir.y;
    if (t <= 0) return false;
    out = from + dir * t;
    return true;
}

// The nearest living enemy within reach.
bool ShooterMover::nearestEnemy(engine::Vec3& out) const {
    const std::optional<int> layer = world().assets().layerByName("Shootable");
    if (!layer) return false;
    const engine::Vec3 here = object().position();
    // The query takes a bit mask, not a layer number: layer 9 becomes 1 << 9 = 512.
    engine::physicsOf(world()).overlapSphere(here, autoAimRange, 1u << *layer, nearby_);
    float best = std::numeric_limits<float>::max();
    for (engine::Collider* c : nearby_) {
        const EnemyHealthClasse* enemy = c->object().getComponent<EnemyHealthClasse>();
        // The health is looked up on the collider's own object, so a collider whose object lacks
        // it is passed over.
        if (!enemy || enemy->dead()) continue;
        engine::Vec3 to = c->object().position() - here;
        // Candidates are ranked by flat distance, so height does not affect which one wins.
        to.y = 0;
        const float d = glm::length(to);
        if (d < best) {
            best = d;
            out = c->object().position();
        }
    }
    // best still at its starting value means no candidate was accepted, and out was left as it
    // came.
    return best < std::numeric_limits<float>::max();
}

void ShooterMover::turnToward(engine::Vec3 point, float dt) {
    turnAlong(point - object().position(), dt);
}

void ShooterMover::turnAlong(engine::Vec3 direction, float dt) {
    direction.y = 0;
    // Too short to give a direction, as when the target is right above or below; the yaw stays.
    if (glm::length(direction) < 1e-4f) return;
    const float yaw = yawOf(object().forward());
    const float turn = turnBetween(yaw, yawOf(direction));
    // At 900 degrees a second and a 0.02 s frame the limit is 18 degrees, so a 50 degree turn
    // takes steps of 18, 18 and 14. The last step is the exact remainder, so the turn does not
    // overshoot.
    const float most = turnSpeed * dt;
    const float step = std::abs(turn) <= most ? turn : std::copysign(most, turn);
    if (step != 0) object().setEulerAngles({0, yaw + step, 0});
}

void ShooterMover::reflect(engine::TypeBuilder<ShooterMover>& b) {
    b.field("speed", &ShooterMover::speed)
        .field("turnSpeed", &ShooterMover::turnSpeed)
        .field("gravity", &ShooterMover::gravity)
        .field("autoAimRange", &ShooterMover::autoAimRange)
        .field("pointerAim", &ShooterMover::pointerAim_)
        .check([](ShooterMover& m) {
            // Written as a negated comparison so that NaN fails too; the same goes for turnSpeed.
            if (!(m.speed >= 0)) throw engine::CheckFailure{"speed", "the speed is not negative"};
            if (!(m.turnSpeed > 0))
                throw engine::CheckFailure{"turnSpeed", "the turn speed is more than 0"};
        });
}

}  // namespace game
