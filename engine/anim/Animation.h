#pragma once
// The clip player: plays the clips it holds on the child transforms of its
// object, by clip name, switching at once or cross-fading, and raises the
// clips' animation events on the object's components.
//
// Each clip has one state that persists while the component lives: its speed
// (kept across plays), its playing time and whether it plays. Playing time
// grows by deltaTime x speed in the world's animation step (after routines,
// before lateUpdate). What a state shows at the end of its clip follows the
// clip's wrap mode:
//   loop   the pose wraps; time and normalizedTime keep growing (2.5 = half
//          way through the third cycle)
//   once   the pose holds the last frame, time stays at the length
//          (normalizedTime 1) and the clip stops playing, yet stays the
//          current clip: play(name) of it again does not restart it
//   clamp  like once, but the clip keeps playing (isPlaying stays true)
// A clip that stops, or that another clip replaces, is rewound to 0.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ClipRig.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetRef.h"

namespace engine {

class AnimationState {
public:
    const std::string& name() const { return clip_->name; }
    const AnimationClip& clip() const { return *clip_; }

    // Multiplies the frame time; 0 freezes the clip, a negative speed plays it
    // backwards. Kept when the clip is played again.
    float speed = 1;

    float time() const { return static_cast<float>(head_.time); }
    // Moves the playhead without raising the events between; a once-clip that
    // had ended plays on from there.
    void setTime(float seconds);
    float normalizedTime() const { return static_cast<float>(head_.time / clip_->length); }
    void setNormalizedTime(float t) { setTime(t * clip_->length); }
    float length() const { return clip_->length; }
    // Advancing now (a once-clip that reached its end is not).
    bool playing() const { return playing_ && !ended_; }

private:
    friend class Animation;
    explicit AnimationState(const AnimationClip& clip) : clip_(&clip) {}

    const AnimationClip* clip_;
    Playhead head_;
    bool playing_ = false;  // started and neither stopped nor replaced
    bool ended_ = false;    // a once-clip at its end: shows the last frame, no longer advances
};

class Animation final : public AnimatedComponent {
public:
    // ---- authored
    std::vector<AssetRef<AnimationClip>> clips;
    bool playAutomatically =
        true;  // plays `clip` before the first frame, unless a clip plays by then
    AssetRef<AnimationClip> clip;  // the default clip; playable by name even when not in `clips`

    // ---- set by code
    // Out of sight (a pooled copy parked off the road): the clips keep time,
    // fade and raise their events, but no pose is sampled or written. The
    // first frame back on stage shows the pose of the time reached.
    bool offstage = false;

    // Switches to the clip without blending; every other clip stops. A clip
    // already playing (also one fading in or out) continues where it is.
    // False, and a log line once per name, for a clip it does not hold.
    bool play(std::string_view name);
    // Plays the default clip.
    bool play();
    // Blends from the pose as it stands to the clip over fadeSeconds: each
    // driven channel goes linearly from the outgoing pose to the clip's. The
    // outgoing clip keeps playing (and raising events) until the fade ends; a
    // fade started during another fade blends from the frozen in-between pose.
    // The clip continues if it already plays (no-op if it is the clip being
    // faded to or the current one), else starts at 0.
    bool crossFade(std::string_view name, float fadeSeconds = 0.3f);
    // Stops and rewinds every clip; the pose stays as it is.
    void stop();
    bool isPlaying(std::string_view name);
    bool isPlaying();
    // The clip's state, or nullptr when it holds no clip of that name.
    AnimationState* state(std::string_view name);
    // True while a cross-fade is under way.
    bool isFading() const { return fading_; }

    void start() override;
    void animate(float deltaSeconds) override;
    bool recyclable() const override { return true; }
    void onRecycle() override;

    static void reflect(TypeBuilder<Animation>& b);

private:
    AnimationState* find(std::string_view name);
    void sync();
    void ensureRig();
    void startState(AnimationState& s);
    void stopState(AnimationState& s);
    void advance(AnimationState& s, float dt);
    void unknownClip(std::string_view name);
    void prepareRig(const AnimationClip& first);

    std::vector<std::unique_ptr<AnimationState>> states_;
    AnimationState* current_ = nullptr;
    // The fade: from a live outgoing state, or (fadeFrom_ null) from frozen_.
    bool fading_ = false;
    AnimationState* fadeFrom_ = nullptr;
    float fadeElapsed_ = 0;
    float fadeSeconds_ = 0;
    Pose frozen_;  // the pose when the fade began

    ClipRig rig_;
    EventRelay relay_;
    std::vector<std::string> unknownNames_;
    // Per frame, kept to spare allocations.
    Pose to_, from_, out_;
    std::vector<std::pair<const AnimationClip*, const AnimationEvent*>> passed_;
    std::vector<const AnimationEvent*> scratch_;
    // Reuse of a recycled player: its states, and its rig as binding its
    // first clip left it, so a later life rebinds nothing.
    std::vector<std::unique_ptr<AnimationState>> spareStates_;
    bool recycled_ = false;
    bool rigFresh_ = true;  // nothing bound yet in this life
    ClipRig rigStart_;
    const AnimationClip* rigStartClip_ = nullptr;
};

}  // namespace engine
