#include "engine/anim/Animation.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

void AnimationState::setTime(float seconds) {
    head_.time = seconds;
    head_.atStart = seconds == 0;
    if (ended_) ended_ = speed >= 0 ? seconds >= clip_->length : seconds <= 0;
}

// ---------------------------------------------------------------- states

void Animation::sync() {
    auto have = [&](const AnimationClip* c) {
        return std::any_of(states_.begin(), states_.end(),
                           [&](const auto& s) { return s->clip_ == c; });
    };
    auto add = [&](const AssetRef<AnimationClip>& ref) {
        if (!ref || have(ref.target)) return;
        auto spare = std::find_if(spareStates_.begin(), spareStates_.end(),
                                  [&](const auto& st) { return st->clip_ == ref.target; });
        if (spare == spareStates_.end()) {
            states_.push_back(std::unique_ptr<AnimationState>(new AnimationState(*ref)));
            return;
        }
        states_.push_back(std::move(*spare));
        spareStates_.erase(spare);
    };
    // Clips set in code after the component was made join here; states are
    // never dropped, so speeds persist.
    for (const auto& ref : clips) add(ref);
    add(clip);
}

AnimationState* Animation::find(std::string_view name) {
    sync();
    for (const auto& s : states_)
        if (s->name() == name) return s.get();
    return nullptr;
}

AnimationState* Animation::state(std::string_view name) {
    return find(name);
}

void Animation::ensureRig() {
    if (!rig_.attached()) rig_.attach(object());
}

// Called before the first binding of a life. A recycled player's rig comes
// back as a fresh one stands once it has bound `first`.
void Animation::prepareRig(const AnimationClip& first) {
    if (!rigFresh_) return;
    rigFresh_ = false;
    if (!recycled_) return;
    if (rigStartClip_ != &first) {
        rigStart_ = ClipRig();
        rigStart_.bind(first);
        rigStartClip_ = &first;
    }
    rig_ = rigStart_;
    rig_.attach(object());
}

void Animation::onRecycle() {
    spareStates_.reserve(spareStates_.size() + states_.size());
    for (auto& s : states_) {
        *s = AnimationState(*s->clip_);
        spareStates_.push_back(std::move(s));
    }
    states_.clear();
    // States for the clips as set now wait among the spares, for sync() to take.
    auto spare = [&](const AssetRef<AnimationClip>& ref) {
        if (ref && std::none_of(spareStates_.begin(), spareStates_.end(),
                                [&](const auto& st) { return st->clip_ == ref.target; }))
            spareStates_.push_back(std::unique_ptr<AnimationState>(new AnimationState(*ref)));
    };
    for (const auto& ref : clips) spare(ref);
    spare(clip);
    states_.reserve(spareStates_.size());
    current_ = nullptr;
    fading_ = false;
    fadeFrom_ = nullptr;
    fadeElapsed_ = 0;
    fadeSeconds_ = 0;
    relay_ = EventRelay();
    unknownNames_.clear();
    offstage = false;
    recycled_ = true;
    rigFresh_ = true;
    // The rig for the default clip, made now (a spare is made ahead of play)
    // and copied in at the first binding, as the rig holds room for it by then.
    if (clip && rigStartClip_ != clip.target) {
        rigStart_ = ClipRig();
        rigStart_.bind(*clip);
        rigStartClip_ = clip.target;
        rig_ = rigStart_;
        for (Pose* p : {&to_, &from_, &out_, &frozen_}) p->reset(rigStart_.channelCount());
    }
}

void Animation::startState(AnimationState& s) {
    s.head_ = Playhead{};
    s.playing_ = true;
    s.ended_ = false;
}

void Animation::stopState(AnimationState& s) {
    s.head_ = Playhead{};
    s.playing_ = false;
    s.ended_ = false;
}

void Animation::unknownClip(std::string_view name) {
    if (std::find(unknownNames_.begin(), unknownNames_.end(), name) != unknownNames_.end()) return;
    unknownNames_.emplace_back(name);
    world().log().write("animation: \"" + object().name() + "\" has no clip \"" +
                        std::string(name) + "\"");
}

// ---------------------------------------------------------------- playing

bool Animation::play(std::string_view name) {
    AnimationState* s = find(name);
    if (!s) {
        unknownClip(name);
        return false;
    }
    ensureRig();
    if (!s->playing_) startState(*s);
    for (const auto& other : states_)
        if (other.get() != s && other->playing_) stopState(*other);
    current_ = s;
    fading_ = false;
    fadeFrom_ = nullptr;
    return true;
}

bool Animation::play() {
    sync();
    if (!clip) {
        unknownClip("(default clip)");
        return false;
    }
    return play(clip->name);
}

bool Animation::crossFade(std::string_view name, float fadeSeconds) {
    if (fadeSeconds <= 0) return play(name);
    AnimationState* s = find(name);
    if (!s) {
        unknownClip(name);
        return false;
    }
    if (s == current_ && s->playing_) return true;
    ensureRig();
    prepareRig(s->clip());
    rig_.bind(s->clip());

    AnimationState* outgoing = nullptr;
    if (!fading_ && current_ && current_->playing_) outgoing = current_;
    // Frozen pose: the start of channels the outgoing clip does not drive, or
    // the whole source when a fade is cut short.
    rig_.capture(frozen_);
    for (const auto& other : states_)
        if (other.get() != s && other.get() != outgoing && other->playing_) stopState(*other);
    if (!s->playing_) startState(*s);
    current_ = s;
    fadeFrom_ = outgoing;
    fading_ = true;
    fadeElapsed_ = 0;
    fadeSeconds_ = fadeSeconds;
    return true;
}

void Animation::stop() {
    for (const auto& s : states_) stopState(*s);
    current_ = nullptr;
    fading_ = false;
    fadeFrom_ = nullptr;
}

bool Animation::isPlaying(std::string_view name) {
    AnimationState* s = find(name);
    return s && s->playing();
}

bool Animation::isPlaying() {
    sync();
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->playing(); });
}

void Animation::start() {
    // A clip played before the first frame (by a component started earlier) wins.
    if (playAutomatically && clip && !current_) play(clip->name);
}

// ---------------------------------------------------------------- the frame

void Animation::advance(AnimationState& s, float dt) {
    if (!s.playing_ || s.ended_) return;
    const AnimationClip& c = s.clip();
    const double from = s.head_.time;
    double to = from + static_cast<double>(dt) * s.speed;
    if (!c.loops()) to = std::clamp(to, 0.0, static_cast<double>(c.length));
    // Most clips raise no events (a coin's spin): they pass none.
    if (!c.events.empty()) {
        scratch_.clear();
        eventsPassed(c, from, to, s.head_.atStart, scratch_);
        for (const AnimationEvent* e : scratch_) passed_.emplace_back(&c, e);
    }
    s.head_.time = to;
    s.head_.atStart = false;
    if (c.wrapMode == WrapMode::Once && (s.speed >= 0 ? to >= c.length : to <= 0)) s.ended_ = true;
}

void Animation::animate(float dt) {
    if (!current_) return;
    ensureRig();
    passed_.clear();

    // 1. Time moves on for the clip shown and the one fading out.
    advance(*current_, dt);
    if (fading_ && fadeFrom_) advance(*fadeFrom_, dt);

    // 2. The pose.
    const AnimationClip& c = current_->clip();
    prepareRig(c);
    if (offstage) {
        // Bound, and room made, as a sample would: coming back allocates nothing.
        rig_.bind(c);
        const size_t n = rig_.channelCount();
        for (Pose* p : {&to_, &from_, &out_})
            if (p->flags.capacity() < n) p->reserve(n);
        if (fading_) {
            fadeElapsed_ += dt;
            if (clamp01(fadeElapsed_ / fadeSeconds_) >= 1) {
                if (fadeFrom_) stopState(*fadeFrom_);
                fadeFrom_ = nullptr;
                fading_ = false;
            }
        }
    } else {
        // Poses blended in a fade need only their angles.
        rig_.sample(c, c.clipTime(current_->head_.time), to_, !fading_);
        if (fading_) {
            fadeElapsed_ += dt;
            const float w = clamp01(fadeElapsed_ / fadeSeconds_);
            if (fadeFrom_) {
                const AnimationClip& fc = fadeFrom_->clip();
                rig_.sample(fc, fc.clipTime(fadeFrom_->head_.time), from_, false);
            } else {
                from_ = frozen_;
            }
            rig_.blend(from_, frozen_, to_, w, out_);
            rig_.apply(out_);
            if (w >= 1) {
                if (fadeFrom_) stopState(*fadeFrom_);
                fadeFrom_ = nullptr;
                fading_ = false;
            }
        } else {
            rig_.apply(to_);
        }
    }

    // 3. Events, once the pose is in place. An operation may stop or replace
    // clips, or disable or destroy this component: the rest then stay unsent.
    const Ref<Animation> self(this);
    for (const auto& [clipOf, event] : passed_) {
        if (!self || !isActiveAndEnabled()) break;
        relay_.send(*this, *clipOf, *event);
    }
}

void Animation::reflect(TypeBuilder<Animation>& b) {
    b.field("clips", &Animation::clips)
        .field("playAutomatically", &Animation::playAutomatically)
        .field("clip", &Animation::clip);
    b.check([](Animation& a) {
        for (size_t i = 0; i < a.clips.size(); ++i) {
            if (!a.clips[i]) continue;
            const AnimationClip& c = *a.clips[i];
            for (size_t k = 0; k < i; ++k)
                if (a.clips[k] && a.clips[k]->name == c.name && a.clips[k].target != &c)
                    throw CheckFailure{
                        "clips/" + std::to_string(i),
                        "a second clip named \"" + c.name + "\" (also " + a.clips[k].path + ")"};
            checkEventReceivers(a.object(), c, "clips/" + std::to_string(i),
                                "clip \"" + c.name + "\"");
        }
        if (a.clip) {
            for (const auto& ref : a.clips)
                if (ref && ref->name == a.clip->name && ref.target != a.clip.target)
                    throw CheckFailure{"clip", "the default clip is named \"" + a.clip->name +
                                                   "\" like another clip (" + ref.path + ")"};
            checkEventReceivers(a.object(), *a.clip, "clip", "clip \"" + a.clip->name + "\"");
        }
    });
}

}  // namespace engine
