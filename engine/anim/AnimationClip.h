#pragma once
// An animation clip: keyframed curves that move child transforms of an animated
// object, plus timed events that call operations on that object's components.
// Clips are assets read from JSON (format in docs/animation.md), shared by the
// clip player (Animation) and the animation controller (Animator).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Assets;

// What happens when the playing time passes the clip's length.
enum class WrapMode {
    Loop,   // starts over; the pose wraps, the playing time keeps growing
    Once,   // holds the last frame and stops playing
    Clamp,  // holds the last frame and keeps playing
};

enum class AnimProperty { LocalPosition, LocalEulerAngles, LocalScale };

struct Keyframe {
    float time = 0;
    Vec3 value{0};
};

struct AnimationCurve {
    std::string path;  // child path from the animated object, "" for itself, "Body/ArmL"
    AnimProperty property = AnimProperty::LocalPosition;
    std::vector<Keyframe> keys;  // strictly increasing times, at least one

    // Linear between keys, the end keys' values outside them. Euler angles are
    // plain numbers here, so a key of 350 after one of 10 turns the long way.
    Vec3 sample(float clipSeconds) const;

    // A localEulerAngles curve's keys as rotations, made by prepare() (a
    // loaded clip's curves are prepared): per key the whole rotation and its
    // turn about each axis, so that a sample between two keys turns only the
    // angles that differ between them.
    struct KeyTurns {
        Quat whole;
        Quat about[3];  // x, y, z; each of the key's angle plus 0, as a blend leaves it
        // Bit a: this key and the next share axis a's angle (a finite one),
        // which a sample between them then takes from `about`.
        uint8_t heldToNext = 0;
    };
    std::vector<KeyTurns> turns;
    void prepare();
    // The rotation the curve shows, with its Euler angles in `euler`: equal
    // to the bit to quatFromEuler(sample(clipSeconds)), with or without prepare().
    Quat sampleRotation(float clipSeconds, Vec3& euler) const;
};

struct AnimationEvent {
    float time = 0;
    std::string function;         // an operation name of a component on the animated object
    std::string stringParameter;  // passed to operations that take a string
};

class AnimationClip {
public:
    std::string name;  // what Animation::play and friends call it
    std::string file;  // the asset path it came from ("" for clips built in code)
    float length = 1;  // seconds, > 0
    WrapMode wrapMode = WrapMode::Once;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // in time order

    bool loops() const { return wrapMode == WrapMode::Loop; }
    // The time within the clip that a playing time shows: wrapped for a looping
    // clip, held at the ends otherwise.
    float clipTime(double playingSeconds) const;
    // Prepares every curve (see AnimationCurve::prepare); loadAsset does.
    void prepare();

    // Reads a clip file (path relative to the assets folder). Throws ContentError.
    static std::unique_ptr<AnimationClip> loadAsset(Assets& assets, const std::string& path);
};

const char* propertyName(AnimProperty p);

}  // namespace engine
