/*
 * Plays the runner's clips through a state machine whose current state is a pointer to one of the
 * class's own methods. After start has found the controller and clip player and entered Run,
 * update calls the held method once a frame; it requests its clip, tests its exit and may store a
 * successor, which first runs on the next update. One table of names and methods serves both the
 * registry and the handle's codec, so a state is saved and loaded by name.
 */
#include "game/runner/AnimationScrip.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "game/run/GameAttribute.h"
#include "game/runner/ControlleScrip.h"

namespace game {

namespace {

// Pairs a state's saved name with its method. A state left out of the table would be dumped as
// null and could not be loaded by name.
struct NamedState {
    const char* name;
    void (AnimationScrip::*state)();
};
// Every state operation under its own name: the handle's codec and the
// operation table share it.
constexpr NamedState kStates[] = {
    {"Run", &AnimationScrip::Run},
    {"Jump", &AnimationScrip::Jump},
    {"JumpSecond", &AnimationScrip::JumpSecond},
    {"JumpLoop", &AnimationScrip::JumpLoop},
    {"TurnLeft", &AnimationScrip::TurnLeft},
    {"TurnRight", &AnimationScrip::TurnRight},
    {"Roll", &AnimationScrip::Roll},
    {"Dead", &AnimationScrip::Dead},
};

// A fraction of the clip's length: a 2 s clip at normal speed gives way after about 1.9 s.
constexpr float kExit = 0.95f;

// Without a run state the speed counts as 0, which also makes the ratio in Run 0.
float runSpeed() {
    const GameAttribute* r = GameAttribute::gameAttribute.get();
    return r ? r->speed : 0;
}

}  // namespace

void AnimationScrip::AnimationSet::reflect(engine::RecordBuilder<AnimationSet>& b) {
    b.field("animation", &AnimationSet::animation)
        .field("speedAnimation", &AnimationSet::speedAnimation);
}

void AnimationScrip::start() {
    controller = getComponent<ControlleScrip>();
    player_ = getComponent<engine::Animation>();
    // Sampled once as the reference speed, at which the run clip plays at exactly its own factor.
    default_Speed_Run = runSpeed();
    enter(&AnimationScrip::Run);
}

void AnimationScrip::update() {
    // An empty handle has to be skipped, since calling through a null member pointer is undefined.
    if (animationState) (this->*animationState.state)();
}

// ---------------------------------------------------------------- clips

engine::AnimationState* AnimationScrip::stateOf(const AnimationSet& set) {
    if (!player_ || !set.animation) return nullptr;
    return player_->state(set.animation->name);
}

void AnimationScrip::play(const AnimationSet& set) {
    if (player_ && set.animation) player_->play(set.animation->name);
}

// A missing player, clip or clip state counts as not ended, so a state waiting for its exit stays
// where it is.
bool AnimationScrip::ended(const AnimationSet& set) {
    const engine::AnimationState* s = stateOf(set);
    return s && s->normalizedTime() > kExit;
}

// ---------------------------------------------------------------- states

void AnimationScrip::Run() {
    play(run);
    // The ratio to the speed at the first frame; 0 where that speed was 0, as the runner does.
    const float ratio = default_Speed_Run != 0 ? runSpeed() / default_Speed_Run : 0;
    // If the run began at speed 5 and is now at 7.5, the ratio is 1.5, and a factor of 2 plays the
    // clip at 3.
    speed_Run = ratio * run.speedAnimation;
    if (engine::AnimationState* s = stateOf(run)) s->speed = speed_Run;
}

void AnimationScrip::Jump() {
    play(jumpUp);
    if (ended(jumpUp)) enter(&AnimationScrip::JumpLoop);
}

void AnimationScrip::JumpSecond() {
    // The second jump shows the roll clip.
    play(roll);
    if (ended(roll)) enter(&AnimationScrip::JumpLoop);
}

void AnimationScrip::JumpLoop() {
    // Cross-fades with the clip player's own default fade.
    if (player_ && jumpLoop.animation) player_->crossFade(jumpLoop.animation->name);
    const engine::CharacterController* mover =
        controller ? controller->characterController.get() : nullptr;
    // Landing, not clip time, ends this state. A missing controller or mover counts as airborne,
    // so the loop goes on.
    if (mover && mover->isGrounded()) enter(&AnimationScrip::Run);
}

void AnimationScrip::TurnLeft() {
    play(turnLeft);
    if (engine::AnimationState* s = stateOf(turnLeft)) s->speed = turnLeft.speedAnimation;
    if (ended(turnLeft)) enter(&AnimationScrip::Run);
}

void AnimationScrip::TurnRight() {
    play(turnRight);
    if (engine::AnimationState* s = stateOf(turnRight)) s->speed = turnRight.speedAnimation;
    if (ended(turnRight)) enter(&AnimationScrip::Run);
}

void AnimationScrip::Roll() {
    play(roll);
    const bool done = ended(roll);
    // The exit is tested once, so the flag and the transition agree. The flag must drop in the
    // frame that leaves, because Run does not touch it.
    if (controller) controller->isRoll = !done;
    if (done) enter(&AnimationScrip::Run);
}

void AnimationScrip::Dead() {
    play(dead);
}

// ---------------------------------------------------------------- registry

void AnimationScrip::reflect(engine::TypeBuilder<AnimationScrip>& b) {
    using A = AnimationScrip;
    b.field("run", &A::run)
        .field("turnLeft", &A::turnLeft)
        .field("turnRight", &A::turnRight)
        .field("jumpUp", &A::jumpUp)
        .field("jumpLoop", &A::jumpLoop)
        .field("jumpDown", &A::jumpDown)
        .field("roll", &A::roll)
        .field("dead", &A::dead)
        .field("animationState", &A::animationState)
        .field("controller", &A::controller)
        .field("speed_Run", &A::speed_Run)
        .field("default_Speed_Run", &A::default_Speed_Run);
    // Registering from the table keeps the operation names equal to the names the codec accepts.
    for (const NamedState& s : kStates) b.op(s.name, s.state);
    // Throws at the first problem found, so one check reports one clip at a time, in the order of
    // the list below.
    b.check([](A& a) {
        // Every clip a state plays must be one the clip player holds; jumpDown is never played.
        const engine::Animation* player = a.getComponent<engine::Animation>();
        if (!player)
            throw engine::CheckFailure{"", "needs an Animation (clip player) on its object"};
        const std::pair<const char*, const AnimationSet*> used[] = {
            {"run", &a.run},       {"turnLeft", &a.turnLeft}, {"turnRight", &a.turnRight},
            {"jumpUp", &a.jumpUp}, {"jumpLoop", &a.jumpLoop}, {"roll", &a.roll},
            {"dead", &a.dead}};
        for (const auto& entry : used) {
            const std::string name = entry.first;
            const AnimationSet* set = entry.second;
            if (!set->animation) throw engine::CheckFailure{name + "/animation", "no clip"};
            // Held means being the player's default clip or one in its list, compared by the asset
            // itself and not by its name.
            const bool held =
                (player->clip && player->clip.target == set->animation.target) ||
                std::any_of(player->clips.begin(), player->clips.end(),
                            [&](const auto& ref) { return ref.target == set->animation.target; });
            if (!held)
                throw engine::CheckFailure{
                    std::string(name) + "/animation",
                    "clip \"" + set->animation.path + "\" is not among the Animation's clips"};
        }
    });
}

}  // namespace game

// Null empties the handle. Names must match the table exactly, case included: "JumpLoop" loads,
// while "jumpLoop", the name of a clip set, is reported as unknown.
void engine::Codec<game::AnimationScrip::AnimationHandle>::load(
    game::AnimationScrip::AnimationHandle& v, const nlohmann::json& j, LoadContext& c) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string())
        c.fail(ContentError::BadValue,
               std::string("expected a state name or null, found ") + j.type_name());
    const std::string& name = j.get_ref<const std::string&>();
    for (const game::NamedState& s : game::kStates)
        if (name == s.name) {
            v.state = s.state;
            return;
        }
    c.fail(ContentError::UnknownName, "unknown state " + inQuotes(name));
}

// The reverse lookup, by comparing method pointers; an empty handle becomes null, which load turns
// back into an empty one.
nlohmann::json engine::Codec<game::AnimationScrip::AnimationHandle>::dump(
    const game::AnimationScrip::AnimationHandle& v) {
    for (const game::NamedState& s : game::kStates)
        if (v.state == s.state) return s.name;
    return nullptr;
}
