#pragma once
// The animation controller component: runs the state machine of an
// AnimatorController asset on its object. Game code sets the controller's
// parameters; each frame, in the world's animation step (after routines,
// before lateUpdate), the animator
//   1. takes at most one transition (none while a transition is under way):
//      the first, in file order, of the "Any" transitions and then of the
//      current state's, whose conditions all hold and whose exit time (if it
//      has one) has come; the triggers its If conditions test are consumed
//   2. moves the playing states on by deltaTime x the state's speed (x its
//      speed parameter), both source and destination during a transition
//   3. writes the pose to the child transforms, cross-fading linearly over
//      the transition's duration, and raises the clips' animation events.
//
// A state's normalized time is its playing time / its clip's length and keeps
// growing past 1 whatever the clip's wrap mode; looping clips wrap the pose,
// others hold their last frame. An exit time e is reached once the normalized
// time is >= e; for a looping clip and e < 1 it is reached again in every cycle
// from e to the cycle's end.
//
// Parameters are read and written by name or by id (stringToHash(name)). A
// name or id the controller lacks, or of another kind, makes a setter do
// nothing and a getter return false / 0 (a log line once per name or id).
// A trigger stays set until a transition consumes it or resetTrigger clears it.
// Disabling the component (or its object) rewinds the machine: on the next
// frame it starts over in the default state with the default parameter values.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipRig.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetRef.h"

namespace engine {

class Animator final : public AnimatedComponent {
public:
    // ---- authored
    AssetRef<AnimatorController> controller;

    static int stringToHash(std::string_view name) { return parameterHash(name); }

    void setBool(std::string_view name, bool value);
    void setBool(int id, bool value);
    bool getBool(std::string_view name) const;
    bool getBool(int id) const;
    void setInteger(std::string_view name, int value);
    void setInteger(int id, int value);
    int getInteger(std::string_view name) const;
    int getInteger(int id) const;
    void setFloat(std::string_view name, float value);
    void setFloat(int id, float value);
    float getFloat(std::string_view name) const;
    float getFloat(int id) const;
    void setTrigger(std::string_view name);
    void setTrigger(int id);
    void resetTrigger(std::string_view name);
    void resetTrigger(int id);
    // Whether a trigger is set (waiting for a transition to consume it).
    bool getTrigger(std::string_view name) const;
    bool getTrigger(int id) const;

    // The state playing, the source one during a transition; "" without a controller.
    const std::string& currentStateName() const;
    float currentStateNormalizedTime() const;
    bool isInTransition() const { return inTransition_; }
    // The destination of the transition under way, "" when there is none.
    const std::string& nextStateName() const;
    float nextStateNormalizedTime() const;

    void onDisable() override;
    void animate(float deltaSeconds) override;

    static void reflect(TypeBuilder<Animator>& b);

private:
    struct Value {
        bool b = false;
        int i = 0;
        float f = 0;
    };
    struct Playing {
        int state = -1;
        Playhead head;
        double previous = 0;  // playing time before the last step
    };

    // Binds to the controller (again after it changed, or after a rewind).
    bool ready();
    // The parameter of that id and kind, or -1 (logged once; `name` may be
    // empty when the caller gave an id).
    int parameter(int id, std::string_view name, ParameterKind kind) const;
    // The running value, or the default before the machine has started.
    Value valueOf(int index) const;
    Value* writable(int id, std::string_view name, ParameterKind kind);
    void enter(Playing& p, int state);
    double normalized(const Playing& p) const;
    bool exitTimeReached(const AnimatorTransition& t) const;
    bool conditionsHold(const AnimatorTransition& t) const;
    void takeTransition(const AnimatorTransition& t);
    void chooseTransition();
    void advance(Playing& p, float dt);

    const AnimatorController* bound_ = nullptr;
    std::vector<Value> values_;
    Playing current_;
    Playing next_;
    bool inTransition_ = false;
    float transitionElapsed_ = 0;
    float transitionSeconds_ = 0;
    Pose start_;  // the pose when the transition began

    ClipRig rig_;
    EventRelay relay_;
    mutable std::vector<int> reportedIds_;  // unknown parameters already logged
    Pose a_, b_, out_;
    std::vector<std::pair<const AnimationClip*, const AnimationEvent*>> passed_;
    std::vector<const AnimationEvent*> scratch_;
};

}  // namespace engine
