#pragma once
// The character's clip-state animation, the alternative to the runner's
// authored state machine (MyAnimationScripControlle over an Animator): it sits
// on the runner's object next to ControlleScrip and a clip player
// (engine::Animation) and plays the clips itself. Its current state is one of
// its own state operations, held in animationState and called once a frame;
// each state plays its clip and, when its exit holds, hands over to the next.
//
//   Run         play run at the run speed's ratio      never leaves
//   Jump        play jumpUp                            > 0.95  -> JumpLoop
//   JumpSecond  play roll                              > 0.95  -> JumpLoop
//   JumpLoop    cross-fade to jumpLoop (default fade)  grounded -> Run
//   TurnLeft    play turnLeft at its speedAnimation    > 0.95  -> Run
//   TurnRight   play turnRight at its speedAnimation   > 0.95  -> Run
//   Roll        play roll, isRoll true until           > 0.95  -> Run
//   Dead        play dead                              never leaves
//
// Exits compare the clip's normalized time strictly above 0.95, tested in the
// same frame after the play request. A clip already playing continues, so a
// state asking for it every frame does not restart it.
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetRef.h"

namespace game {

class ControlleScrip;

class AnimationScrip : public engine::Component {
public:
    // One clip and its playback-speed factor.
    struct AnimationSet {
        engine::AssetRef<engine::AnimationClip> animation;
        float speedAnimation = 1;  // read by Run, TurnLeft and TurnRight only
        static void reflect(engine::RecordBuilder<AnimationSet>& b);
    };

    // A call with no arguments of one of AnimationScrip's own state
    // operations; empty before the first frame. Read and written by state name.
    struct AnimationHandle {
        void (AnimationScrip::*state)() = nullptr;
        explicit operator bool() const { return state != nullptr; }
        bool operator==(const AnimationHandle&) const = default;
    };

    AnimationSet run, turnLeft, turnRight, jumpUp, jumpLoop, jumpDown, roll, dead;
    AnimationHandle animationState;

    // Before the first frame: finds the controller and the clip player, samples
    // the run speed and enters Run.
    void start() override;
    // Calls the held state once.
    void update() override;

    // One frame of each state.
    void Run();
    void Jump();
    void JumpSecond();
    void JumpLoop();
    void TurnLeft();
    void TurnRight();
    void Roll();
    void Dead();

    static void reflect(engine::TypeBuilder<AnimationScrip>& b);

private:
    friend struct AnimationScripAccess;  // tests

    // Switches to the set's clip without blending (a playing clip continues).
    void play(const AnimationSet& set);
    engine::AnimationState* stateOf(const AnimationSet& set);
    // Whether the set's clip has passed its exit, strictly above 0.95.
    bool ended(const AnimationSet& set);
    void enter(void (AnimationScrip::*next)()) { animationState.state = next; }

    engine::Ref<ControlleScrip> controller;
    float speed_Run = 0;
    float default_Speed_Run = 0;
    engine::Ref<engine::Animation> player_;  // the clip player, found before the first frame
};

}  // namespace game

// The held state by the name of its operation ("Run", "JumpLoop" ...), or null.
template <>
struct engine::Codec<game::AnimationScrip::AnimationHandle> {
    static void load(game::AnimationScrip::AnimationHandle& v, const nlohmann::json& j,
                     LoadContext& c);
    static nlohmann::json dump(const game::AnimationScrip::AnimationHandle& v);
};
