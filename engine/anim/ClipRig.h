#pragma once
// What the clip player and the animation controller share: playheads and the
// events they pass, the transform channels a clip's curves drive under one
// animated object, poses sampled from clips and blended, and the delivery of
// animation events to the object's components.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace engine {

class Component;

struct Playhead {
    double time = 0;      // seconds of playing; a looping clip's keeps growing past its length
    bool atStart = true;  // events at this very time are still due (a fresh start)
};

// Appends the events of `clip` whose time lies between `from` and `to` (`to`
// included, `from` only when `includeFrom`), in the order they are passed.
// Times are playing times: a looping clip raises its events on every cycle,
// another only within [0, length].
void eventsPassed(const AnimationClip& clip, double from, double to, bool includeFrom,
                  std::vector<const AnimationEvent*>& out);

// One value per channel; a channel a pose does not drive has no value.
struct Pose {
    static constexpr uint8_t kNone = 0, kSampled = 1, kFromTransform = 2;
    // With kSampled: `turns` holds the rotation of the channel's Euler angles.
    static constexpr uint8_t kTurned = 4;
    std::vector<Vec3> values;
    std::vector<Quat> turns;
    std::vector<uint8_t> flags;

    void reset(size_t channels);
    void reserve(size_t channels);
    bool has(size_t i) const { return i < flags.size() && flags[i] != kNone; }
};

class ClipRig {
public:
    // The object whose children the curves name; set once, before anything else.
    void attach(Object& root);
    bool attached() const { return attached_; }

    size_t channelCount() const { return channels_.size(); }
    // Makes sure every curve of `clip` has its channel.
    void bind(const AnimationClip& clip);
    // The pose `clip` shows at `clipSeconds`; with `turned`, its Euler angles
    // as rotations too. A pose to be blended needs only the angles, the blend
    // being of those (its rotations are made from them, to the same bit).
    void sample(const AnimationClip& clip, float clipSeconds, Pose& out, bool turned = true);
    // The pose the channels show now: the values last written, or the
    // transforms' own for channels never written.
    void capture(Pose& out);
    // `to` weighted by w over `from`; channels `to` does not drive follow
    // `from`, channels `from` does not drive start from `start`.
    void blend(const Pose& from, const Pose& start, const Pose& to, float w, Pose& out) const;
    // Writes the channels a pose drives to their transforms.
    void apply(const Pose& pose);

private:
    struct Channel {
        std::string path;
        AnimProperty property;
        Ref<Object> target;
        Vec3 last{0};
        bool written = false;
        bool reported = false;  // a missing target was logged
    };
    struct Binding {
        const AnimationClip* clip;
        std::vector<int> channels;  // per curve
    };
    const Binding& bindingOf(const AnimationClip& clip);
    Object* resolve(Channel& ch);

    Ref<Object> root_;
    bool attached_ = false;
    std::vector<Channel> channels_;
    std::vector<Binding> bindings_;
};

// Delivers animation events to the components of the animated object: every
// enabled component whose type registered an operation of the event's name
// gets it called, with the event's text for operations that take a string.
// An event that reaches no component is logged once per name.
class EventRelay {
public:
    void send(Component& player, const AnimationClip& clip, const AnimationEvent& event);

private:
    std::vector<std::string> reported_;
};

// Why the event's argument does not suit the operations it calls on `object`
// ("" when it does). Operations say today only whether they take text, so
// what this refuses is text that no receiver takes; the one place to check an
// argument's kind once operations declare it.
std::string eventArgumentFault(const Object& object, const AnimationEvent& event);

// Throws CheckFailure (at `path`) when an event of `clip` names an operation
// that no component on `object` registers, or gives one an argument it cannot take.
void checkEventReceivers(const Object& object, const AnimationClip& clip, const std::string& path,
                         const std::string& what);

}  // namespace engine
