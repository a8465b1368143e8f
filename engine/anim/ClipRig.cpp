/*
 * Turns animation clips into transform writes and component calls. Each curve of a bound clip maps
 * to a channel, one per child path and property, and poses are arrays indexed by channel. sample
 * and capture fill poses, blend mixes them, and apply writes one to the transforms and remembers
 * what it wrote, which the next capture hands back. The rig needs its root attached first, since
 * targets are looked up under it. Events take a separate path: eventsPassed collects those a
 * playhead crossed, EventRelay calls the matching operations, and checkEventReceivers tests the
 * same names and arguments ahead of play.
 */
#include "engine/anim/ClipRig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

// The results point into clip.events, so they hold only while that list is unchanged. Their order
// is the list's own, or its reverse when playing backward, so the list must be in ascending time.
void eventsPassed(const AnimationClip& clip, double from, double to, bool includeFrom,
                  std::vector<const AnimationEvent*>& out) {
    if (clip.events.empty() || (from == to && !includeFrom)) return;
    const bool forward = to >= from;
    auto within = [&](double t) {
        if (forward) return (t > from || (includeFrom && t == from)) && t <= to;
        return (t < from || (includeFrom && t == from)) && t >= to;
    };
    const auto& events = clip.events;
    // Without looping, playing time and clip time are the same scale, so event times are compared
    // directly.
    if (!clip.loops()) {
        if (forward) {
            for (const AnimationEvent& e : events)
                if (within(e.time)) out.push_back(&e);
        } else {
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (within(it->time)) out.push_back(&*it);
        }
        return;
    }
    // Cycle k shows the clip's time t at playing time k * length + t; a cycle
    // more on each side covers events at the very ends. At the playing time a
    // fresh start begins from, only the events of its own cycle are due (the
    // end of the cycle before never played).
    const double length = clip.length;
    const auto startCycle = static_cast<int64_t>(std::floor(from / length));
    // The extra cycle matters when playing backward: with length 2, going from 4.5 to 4, an event
    // at time 2 of cycle 1 falls on 4, while floor(4 / 2) is already 2.
    const auto lo = static_cast<int64_t>(std::floor(std::min(from, to) / length)) - 1;
    const auto hi = static_cast<int64_t>(std::floor(std::max(from, to) / length));
    // With length 2 and a fresh start at 4, startCycle is 2: an event at time 0 is due (cycle 2),
    // one at time 2 is not (cycle 1), though both fall on 4.
    auto due = [&](int64_t k, const AnimationEvent& e) {
        const double t = static_cast<double>(k) * length + e.time;
        return t == from ? includeFrom && k == startCycle : within(t);
    };
    if (forward) {
        for (int64_t k = lo; k <= hi; ++k)
            for (const AnimationEvent& e : events)
                if (due(k, e)) out.push_back(&e);
    } else {
        for (int64_t k = hi; k >= lo; --k)
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (due(k, *it)) out.push_back(&*it);
    }
}

// Only the flags are cleared: a reused pose keeps stale numbers in the other two arrays, and its
// capacity, so resetting to the same size allocates nothing.
void Pose::reset(size_t channels) {
    // A channel's value is read only where its flag says it has one.
    values.resize(channels);
    turns.resize(channels);
    flags.assign(channels, kNone);
}

void Pose::reserve(size_t channels) {
    values.reserve(channels);
    turns.reserve(channels);
    flags.reserve(channels);
}

// attached() reports that this ran, not that the root still exists; resolve checks for that.
void ClipRig::attach(Object& root) {
    root_ = &root;
    attached_ = true;
}

// Bindings are cached by the clip's address, so its curves must not change once bound. The
// reference points into bindings_, and binding another clip may move it.
const ClipRig::Binding& ClipRig::bindingOf(const AnimationClip& clip) {
    for (const Binding& b : bindings_)
        if (b.clip == &clip) return b;
    Binding b{&clip, {}};
    // Clips that drive the same property of the same child share a channel, which is what lets
    // their poses blend. If one clip's curves took channels 0 and 1, another that shares the
    // second and adds a new one gets 1 and 2.
    for (const AnimationCurve& curve : clip.curves) {
        int found = -1;
        for (size_t i = 0; i < channels_.size(); ++i)
            if (channels_[i].path == curve.path && channels_[i].property == curve.property)
                found = static_cast<int>(i);
        if (found < 0) {
            found = static_cast<int>(channels_.size());
            channels_.push_back(Channel{curve.path, curve.property, {}, Vec3(0), false, false});
        }
        b.channels.push_back(found);
    }
    bindings_.push_back(std::move(b));
    return bindings_.back();
}

// Binding may raise the channel count. Poses made earlier are then shorter, and Pose::has reports
// the new channels as empty in them.
void ClipRig::bind(const AnimationClip& clip) {
    bindingOf(clip);
}

// A target that is gone is searched for again by path, so a replacement child is picked up. A
// failed search is not remembered either: it is logged once per channel but repeated on each call.
Object* ClipRig::resolve(Channel& ch) {
    if (Object* o = ch.target.get()) return o;
    Object* root = root_.get();
    if (!root) return nullptr;
    Object* o = ch.path.empty() ? root : root->findChild(ch.path);
    if (!o) {
        if (!ch.reported) {
            ch.reported = true;
            root->world().log().write("animation: " + inQuotes(root->name()) + " has no child \"" +
                                      ch.path + "\"; its " + propertyName(ch.property) +
                                      " curves are skipped");
        }
        return nullptr;
    }
    ch.target = o;
    return o;
}

void ClipRig::sample(const AnimationClip& clip, float clipSeconds, Pose& out, bool turned) {
    const Binding& b = bindingOf(clip);
    // Sized after bindingOf, which may just have added channels.
    out.reset(channels_.size());
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        const auto ch = static_cast<size_t>(b.channels[i]);
        const AnimationCurve& curve = clip.curves[i];
        if (turned && curve.property == AnimProperty::LocalEulerAngles) {
            out.turns[ch] = curve.sampleRotation(clipSeconds, out.values[ch]);
            out.flags[ch] = Pose::kSampled | Pose::kTurned;
        } else {
            out.values[ch] = curve.sample(clipSeconds);
            out.flags[ch] = Pose::kSampled;
        }
    }
}

void ClipRig::capture(Pose& out) {
    out.reset(channels_.size());
    for (size_t i = 0; i < channels_.size(); ++i) {
        Channel& ch = channels_[i];
        // The remembered value is preferred to the transform's because it keeps whole turns: 370
        // written stays 370, where reading back would give 10.
        if (ch.written) {
            out.values[i] = ch.last;
            out.flags[i] = Pose::kSampled;
            continue;
        }
        Object* o = resolve(ch);
        // A channel without a target keeps kNone, so blend and apply pass over it.
        if (!o) continue;
        switch (ch.property) {
            case AnimProperty::LocalPosition:
                out.values[i] = o->localPosition();
                break;
            case AnimProperty::LocalEulerAngles:
                out.values[i] = o->localEulerAngles();
                break;
            case AnimProperty::LocalScale:
                out.values[i] = o->localScale();
                break;
        }
        // Marks the angles as read back, which tells blend that their turn count is arbitrary.
        out.flags[i] = Pose::kFromTransform;
    }
}

// `out` must be a different pose from the three inputs, since it is reset before they are read.
void ClipRig::blend(const Pose& from, const Pose& start, const Pose& to, float w, Pose& out) const {
    out.reset(channels_.size());
    for (size_t i = 0; i < channels_.size(); ++i) {
        const Pose* source = from.has(i) ? &from : start.has(i) ? &start : nullptr;
        if (!to.has(i)) {
            if (source) {
                out.values[i] = source->values[i];
                out.turns[i] = source->turns[i];
                // The rotation is passed on with its flag, but kFromTransform becomes kSampled.
                out.flags[i] = Pose::kSampled | (source->flags[i] & Pose::kTurned);
            }
            continue;
        }
        // With nothing to blend from, both ends are the clip's value, so the channel shows it in
        // full whatever w is.
        Vec3 a = source ? source->values[i] : to.values[i];
        const Vec3& b = to.values[i];
        // Angles read back from a transform come in [0, 360); take the turn
        // nearest the clip's so a blend toward -10 from 350 does not spin.
        if (source && source->flags[i] == Pose::kFromTransform &&
            channels_[i].property == AnimProperty::LocalEulerAngles)
            for (int k = 0; k < 3; ++k) a[k] += 360.0f * std::round((b[k] - a[k]) / 360.0f);
        // For a read-back 350 and a clip value of 20, a is now -10, so w = 0.5 gives 5 rather than
        // 185.
        out.values[i] = lerp(a, b, w);
        // kTurned stays off because turns was not blended; apply then builds the rotation from the
        // angles.
        out.flags[i] = Pose::kSampled;
    }
}

void ClipRig::apply(const Pose& pose) {
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (!pose.has(i)) continue;
        Channel& ch = channels_[i];
        Object* o = resolve(ch);
        if (!o) continue;
        const Vec3& v = pose.values[i];
        switch (ch.property) {
            case AnimProperty::LocalPosition:
                o->setLocalPosition(v);
                break;
            case AnimProperty::LocalEulerAngles:
                if (pose.flags[i] & Pose::kTurned)
                    o->setLocalRotation(pose.turns[i]);
                else
                    o->setLocalEulerAngles(v);
                break;
            case AnimProperty::LocalScale:
                o->setLocalScale(v);
                break;
        }
        // The angles are kept even when the rotation was written from turns. From here on capture
        // returns this value and no longer looks at the transform, so changes made to it elsewhere
        // go unseen.
        ch.last = v;
        ch.written = true;
    }
}

void EventRelay::send(Component& player, const AnimationClip& clip, const AnimationEvent& event) {
    Object& object = player.object();
    bool reached = false;
    // By index: an operation may add components to the object.
    for (size_t i = 0; i < object.componentCount(); ++i) {
        Component& c = object.component(i);
        if (!c.isActiveAndEnabled()) continue;
        const OpInfo* op = c.type().op(event.function);
        if (!op) continue;
        reached = true;
        op->call(c, event.stringParameter);
    }
    // Names are remembered per relay, not per clip: a second clip raising the same unanswered
    // event adds no line.
    if (reached || std::find(reported_.begin(), reported_.end(), event.function) != reported_.end())
        return;
    reported_.push_back(event.function);
    player.world().log().write("animation event " + inQuotes(event.function) + " of clip \"" +
                               clip.name + "\" on \"" + object.name() +
                               "\" reaches no enabled component with an operation of that name");
}

// Returns the first fault in component order, worded to follow the event's name and time in
// checkEventReceivers. Disabled components count here, although send skips them.
std::string eventArgumentFault(const Object& object, const AnimationEvent& event) {
    // Every operation the event reaches that takes an argument must take this text.
    bool takesText = false;
    for (size_t i = 0; i < object.componentCount(); ++i) {
        const TypeInfo& type = object.component(i).type();
        const OpInfo* op = type.op(event.function);
        if (!op || op->arg == ArgKind::None) continue;
        takesText = true;
        if (op->fault(type.name, event.stringParameter).empty()) continue;
        if (event.stringParameter.empty())
            return "gives no argument, but " + type.name + "." + op->name + " takes " +
                   argKindName(op->arg);
        return "gives " + inQuotes(event.stringParameter) + ", but " +
               op->fault(type.name, event.stringParameter);
    }
    // Reached when no operation objected. Text is still refused if none of them takes an argument,
    // as it would be dropped unseen.
    if (event.stringParameter.empty() || takesText) return {};
    return "gives the text " + inQuotes(event.stringParameter) + ", but no operation " +
           inQuotes(event.function) + " on this object takes one";
}

// Stops at the first event that fails. A missing receiver is tested first, so the argument check
// runs only when some operation has the name.
void checkEventReceivers(const Object& object, const AnimationClip& clip, const std::string& path,
                         const std::string& what) {
    for (const AnimationEvent& event : clip.events) {
        bool found = false;
        for (size_t i = 0; i < object.componentCount() && !found; ++i)
            found = object.component(i).type().op(event.function) != nullptr;
        if (!found)
            throw CheckFailure{path, what + " raises the event " + inQuotes(event.function) +
                                         ", but no component on this object has an operation "
                                         "of that name"};
        if (const std::string fault = eventArgumentFault(object, event); !fault.empty()) {
            // Large enough for any %g number: at most 13 characters, plus 7 of surrounding text
            // and the terminator.
            char at[32];
            std::snprintf(at, sizeof at, " at %g s ", static_cast<double>(event.time));
            throw CheckFailure{path, what + ": the event " + inQuotes(event.function) + at + fault};
        }
    }
}

}  // namespace engine
