/*
 * Runs a controller's state machine and turns it into poses and events. Both the frame step and
 * the parameter setters go through ready(), which binds to the current controller and restarts the
 * machine when that differs from bound_. A frame then picks a transition, advances the playing
 * clips while collecting the events they pass, applies the pose, and only then sends the events.
 * States and parameters are indices into the bound controller's lists, so values_, current_ and
 * next_ mean something only while bound_ matches controller.target.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

namespace {
const std::string kNoName;
}

// ---------------------------------------------------------------- binding

bool Animator::ready() {
    if (!controller) return false;
    // Compared by address: the same controller keeps the running values, while a different one, or
    // the null left by onDisable, restarts the machine.
    if (bound_ == controller.target) return true;
    bound_ = controller.target;
    values_.clear();
    for (const AnimatorParameter& p : bound_->parameters) values_.push_back({p.b, p.i, p.f});
    if (!rig_.attached()) rig_.attach(object());
    // Every state's clip is bound now, and the poses have room for every
    // channel, so a transition first taken allocates nothing.
    for (const AnimatorState& s : bound_->states)
        if (s.clip) rig_.bind(*s.clip);
    for (Pose* p : {&a_, &b_, &out_, &start_}) p->reserve(rig_.channelCount());
    enter(current_, bound_->defaultState);
    next_ = {};
    inTransition_ = false;
    return true;
}

// Dropping bound_ is the whole rewind: the next ready() refills the values and enters the default
// state. Until then the old values_ and current_ remain, which is why readers compare bound_
// first.
void Animator::onDisable() {
    AnimatedComponent::onDisable();
    bound_ = nullptr;
}

// Resets the whole Playhead, not just its time, because advance() clears atStart after the first
// step. previous must go back to 0 too, or exitTimeReached would measure a jump from the old
// state's time.
void Animator::enter(Playing& p, int state) {
    p.state = state;
    p.head = Playhead{};
    p.previous = 0;
}

// ---------------------------------------------------------------- parameters

int Animator::parameter(int id, std::string_view name, ParameterKind kind) const {
    const int index = controller ? controller->parameterById(id) : -1;
    if (index >= 0 && controller->parameters[static_cast<size_t>(index)].kind == kind) return index;
    // Names arrive here already hashed, so a name and its id share one log line. An id stays
    // listed for the component's life, even across a change of controller.
    if (std::find(reportedIds_.begin(), reportedIds_.end(), id) == reportedIds_.end()) {
        reportedIds_.push_back(id);
        // Appended, not concatenated: g++ 12 at -O3 warns falsely on operator+ here.
        std::string which;
        if (name.empty())
            which.append("with id ").append(std::to_string(id));
        else
            which.append("\"").append(name).append("\"");
        std::string why;
        if (!controller)
            why = "it has no controller";
        else if (index < 0)
            why = std::string("its controller has no parameter ") + which;
        else
            why = "parameter " + which + " is a " +
                  kindName(controller->parameters[static_cast<size_t>(index)].kind) + ", not a " +
                  kindName(kind);
        world().log().write("animator on \"" + object().name() + "\": " + why + "; ignored");
    }
    return -1;
}

// The index must come from parameter(), which has checked it against the current controller. A
// const getter cannot bind, so until the machine is bound it reads the authored default.
Animator::Value Animator::valueOf(int index) const {
    if (bound_ && bound_ == controller.target) return values_[static_cast<size_t>(index)];
    const AnimatorParameter& p = controller->parameters[static_cast<size_t>(index)];
    return {p.b, p.i, p.f};
}

// Checks the parameter before binding, so a bad name starts nothing. ready() runs here too, so a
// value set before the first frame is kept: the later ready() in animate finds the controller
// bound and leaves values_ alone. Use the pointer at once, since a rebind refills values_.
Animator::Value* Animator::writable(int id, std::string_view name, ParameterKind kind) {
    const int index = parameter(id, name, kind);
    if (index < 0 || !ready()) return nullptr;
    return &values_[static_cast<size_t>(index)];
}

void Animator::setBool(std::string_view name, bool v) {
    if (Value* p = writable(stringToHash(name), name, ParameterKind::Bool)) p->b = v;
}
void Animator::setBool(int id, bool v) {
    if (Value* p = writable(id, {}, ParameterKind::Bool)) p->b = v;
}
bool Animator::getBool(std::string_view name) const {
    const int i = parameter(stringToHash(name), name, ParameterKind::Bool);
    return i >= 0 && valueOf(i).b;
}
bool Animator::getBool(int id) const {
    const int i = parameter(id, {}, ParameterKind::Bool);
    return i >= 0 && valueOf(i).b;
}

void Animator::setInteger(std::string_view name, int v) {
    if (Value* p = writable(stringToHash(name), name, ParameterKind::Int)) p->i = v;
}
void Animator::setInteger(int id, int v) {
    if (Value* p = writable(id, {}, ParameterKind::Int)) p->i = v;
}
int Animator::getInteger(std::string_view name) const {
    const int i = parameter(stringToHash(name), name, ParameterKind::Int);
    return i >= 0 ? valueOf(i).i : 0;
}
int Animator::getInteger(int id) const {
    const int i = parameter(id, {}, ParameterKind::Int);
    return i >= 0 ? valueOf(i).i : 0;
}

void Animator::setFloat(std::string_view name, float v) {
    if (Value* p = writable(stringToHash(name), name, ParameterKind::Float)) p->f = v;
}
void Animator::setFloat(int id, float v) {
    if (Value* p = writable(id, {}, ParameterKind::Float)) p->f = v;
}
float Animator::getFloat(std::string_view name) const {
    const int i = parameter(stringToHash(name), name, ParameterKind::Float);
    return i >= 0 ? valueOf(i).f : 0.0f;
}
float Animator::getFloat(int id) const {
    const int i = parameter(id, {}, ParameterKind::Float);
    return i >= 0 ? valueOf(i).f : 0.0f;
}

void Animator::setTrigger(std::string_view name) {
    if (Value* p = writable(stringToHash(name), name, ParameterKind::Trigger)) p->b = true;
}
void Animator::setTrigger(int id) {
    if (Value* p = writable(id, {}, ParameterKind::Trigger)) p->b = true;
}
void Animator::resetTrigger(std::string_view name) {
    if (Value* p = writable(stringToHash(name), name, ParameterKind::Trigger)) p->b = false;
}
void Animator::resetTrigger(int id) {
    if (Value* p = writable(id, {}, ParameterKind::Trigger)) p->b = false;
}
bool Animator::getTrigger(std::string_view name) const {
    const int i = parameter(stringToHash(name), name, ParameterKind::Trigger);
    return i >= 0 && valueOf(i).b;
}
bool Animator::getTrigger(int id) const {
    const int i = parameter(id, {}, ParameterKind::Trigger);
    return i >= 0 && valueOf(i).b;
}

// ---------------------------------------------------------------- states

const std::string& Animator::currentStateName() const {
    if (!controller) return kNoName;
    // Not bound yet, so the answer is the state that ready() would enter.
    if (bound_ != controller.target)
        return controller->states[static_cast<size_t>(controller->defaultState)].name;
    return bound_->states[static_cast<size_t>(current_.state)].name;
}

// Needs a bound controller and a valid state. Not wrapped: 3 seconds into a 2-second clip gives
// 1.5, and exitTimeReached relies on the whole part to count cycles.
double Animator::normalized(const Playing& p) const {
    return p.head.time / bound_->states[static_cast<size_t>(p.state)].clip->length;
}

float Animator::currentStateNormalizedTime() const {
    if (!controller || bound_ != controller.target) return 0;
    return static_cast<float>(normalized(current_));
}

const std::string& Animator::nextStateName() const {
    if (!inTransition_ || !bound_) return kNoName;
    return bound_->states[static_cast<size_t>(next_.state)].name;
}

float Animator::nextStateNormalizedTime() const {
    if (!inTransition_ || !bound_) return 0;
    return static_cast<float>(normalized(next_));
}

// ---------------------------------------------------------------- transitions

bool Animator::exitTimeReached(const AnimatorTransition& t) const {
    const double n = normalized(current_);
    const double e = t.exitTime;
    // In float, as authored: an exit time of 0.95 is reached at exactly 0.95.
    if (static_cast<float>(n) < t.exitTime) return false;
    const AnimationClip& clip = *bound_->states[static_cast<size_t>(current_.state)].clip;
    if (!clip.loops() || e >= 1) return true;
    // A looping clip reaches e < 1 in every cycle: open from e to the cycle's
    // end, and also when the last step jumped over a cycle's e.
    const double previous = current_.previous / clip.length;
    // With e = 0.9, a step from 1.8 to 2.1 ends at fraction 0.1, below e, but floor(2.1 - 0.9) = 1
    // exceeds floor(1.8 - 0.9) = 0, so the jump over 1.9 counts. A step from 2.1 to 2.3 gives 1
    // and 1, and the exit stays shut.
    return n - std::floor(n) >= e || std::floor(n - e) > std::floor(previous - e);
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    // An empty list holds, so a transition without conditions rests on its exit time alone.
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = values_[static_cast<size_t>(c.parameter)];
        bool holds = false;
        switch (bound_->parameters[static_cast<size_t>(c.parameter)].kind) {
            case ParameterKind::Bool:
            case ParameterKind::Trigger:
                holds = c.mode == ConditionMode::If ? v.b : !v.b;
                break;
            case ParameterKind::Int: {
                const int th = static_cast<int>(c.threshold);
                holds = c.mode == ConditionMode::Greater  ? v.i > th
                        : c.mode == ConditionMode::Less   ? v.i < th
                        : c.mode == ConditionMode::Equals ? v.i == th
                                                          : v.i != th;
                break;
            }
            case ParameterKind::Float:
                holds = c.mode == ConditionMode::Greater ? v.f > c.threshold : v.f < c.threshold;
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// Called once all conditions hold, so a trigger is not spent on a transition that fails another
// test. IfNot conditions leave theirs alone.
void Animator::takeTransition(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions)
        if (bound_->parameters[static_cast<size_t>(c.parameter)].kind == ParameterKind::Trigger &&
            c.mode == ConditionMode::If)
            values_[static_cast<size_t>(c.parameter)].b = false;
    if (t.duration <= 0) {
        enter(current_, t.to);
        return;
    }
    const AnimatorState& to = bound_->states[static_cast<size_t>(t.to)];
    rig_.bind(*to.clip);
    // The blend needs the pose from before either clip is applied this frame, so the capture comes
    // first.
    rig_.capture(start_);
    enter(next_, t.to);
    inTransition_ = true;
    transitionElapsed_ = 0;
    transitionSeconds_ = t.duration;
}

// Two passes keep "Any" ahead of the state's own transitions wherever they stand in the file. In
// the first, a bool that stays true would restart its target every frame but for the
// canTransitionToSelf test; the second lets a state go to itself freely.
void Animator::chooseTransition() {
    for (const AnimatorTransition& t : bound_->transitions)
        if (t.from == AnimatorTransition::kAny &&
            (t.to != current_.state || t.canTransitionToSelf) && conditionsHold(t)) {
            takeTransition(t);
            return;
        }
    for (const AnimatorTransition& t : bound_->transitions)
        if (t.from == current_.state && (!t.hasExitTime || exitTimeReached(t)) &&
            conditionsHold(t)) {
            takeTransition(t);
            return;
        }
}

// ---------------------------------------------------------------- the frame

void Animator::advance(Playing& p, float dt) {
    const AnimatorState& st = bound_->states[static_cast<size_t>(p.state)];
    float speed = st.speed;
    // Both factors multiply: a dt of 0.5 at speed 2 with the parameter at 0.5 moves the clip 0.5
    // seconds. An index below 0 means the state has no speed parameter.
    if (st.speedParameter >= 0) speed *= values_[static_cast<size_t>(st.speedParameter)].f;
    const double from = p.head.time;
    const double to = from + static_cast<double>(dt) * speed;
    scratch_.clear();
    eventsPassed(*st.clip, from, to, p.head.atStart, scratch_);
    for (const AnimationEvent* e : scratch_) passed_.emplace_back(st.clip, e);
    p.previous = from;
    p.head.time = to;
    p.head.atStart = false;
}

void Animator::animate(float dt) {
    if (!ready()) return;
    passed_.clear();

    // 1. A transition, on the parameters as this frame's updates left them.
    if (!inTransition_) chooseTransition();

    // 2. Time moves on; 3. the pose.
    advance(current_, dt);
    const AnimationClip& a = *bound_->states[static_cast<size_t>(current_.state)].clip;
    // Poses blended in a transition need only their angles.
    rig_.sample(a, a.clipTime(current_.head.time), a_, !inTransition_);
    if (inTransition_) {
        advance(next_, dt);
        // Counted before the weight is taken, so the first frame already blends: with dt 0.05 and
        // a duration of 0.25, w is 0.2. The divisor is above 0, as takeTransition jumps at once
        // for a duration of 0.
        transitionElapsed_ += dt;
        const float w = clamp01(transitionElapsed_ / transitionSeconds_);
        const AnimationClip& b = *bound_->states[static_cast<size_t>(next_.state)].clip;
        rig_.sample(b, b.clipTime(next_.head.time), b_, false);
        rig_.blend(a_, start_, b_, w, out_);
        rig_.apply(out_);
        if (w >= 1) {
            // The destination keeps the playhead it built up during the blend. The switch comes
            // before the events go out, so code they run sees the new state as current.
            current_ = next_;
            next_ = {};
            inTransition_ = false;
        }
    } else {
        rig_.apply(a_);
    }

    // 4. Events, once the pose is in place; an operation may disable or
    // destroy this component, and the rest then stay unsent.
    const Ref<Animator> self(this);
    for (const auto& [clip, event] : passed_) {
        if (!self || !isActiveAndEnabled()) break;
        relay_.send(*this, *clip, *event);
    }
}

void Animator::reflect(TypeBuilder<Animator>& b) {
    b.field("controller", &Animator::controller);
    b.check([](Animator& a) {
        // A missing controller is allowed; animate() then does nothing.
        if (!a.controller) return;
        for (const AnimatorState& st : a.controller->states)
            checkEventReceivers(a.object(), *st.clip, "controller",
                                "clip \"" + st.clipPath + "\" of state \"" + st.name + "\"");
    });
}

}  // namespace engine
