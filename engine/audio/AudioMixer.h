#pragma once
// The audio mixer: a tree of groups (Master at the root, children such as SFX
// and Music), each with a volume in decibels and an optional low-pass cutoff;
// exposed parameters that the game sets by name; and snapshots, named sets of
// group levels the mix moves between over a given time.
//
// AudioMixer is the authored asset (e.g. "audio/Main.mixer.json", see
// docs/audio.md); MixerInstance is its live state, one per asset in each
// world's audio system (Audio::mixer()). A group's level is its snapshot
// volume plus the exposed parameters on it, and its gain includes its parents'.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Codec.h"

namespace engine {

class Assets;
class World;

// Decibels to a linear gain: 0 dB is 1; kSilentDb and below are 0.
float dbToGain(float db);
inline constexpr float kSilentDb = -80.0f;
inline constexpr float kMaxDb = 20.0f;
// A cutoff at or above this is no filtering at all.
inline constexpr float kOpenLowpassHz = 22000.0f;

struct GroupLevel {
    float volumeDb = 0;
    float lowpassHz = kOpenLowpassHz;
};

class AudioMixer {
public:
    struct Group {
        std::string name;
        int parent = -1;   // index of the parent group; -1 for the root
        GroupLevel level;  // used where a snapshot does not name the group
    };
    struct Snapshot {
        std::string name;
        std::vector<GroupLevel> levels;  // one per group, in group order
    };
    struct Exposed {
        std::string name;
        int group = 0;  // the group whose volume it sets
    };

    // The asset loader. Throws ContentError naming the file and JSON path.
    static std::unique_ptr<AudioMixer> loadAsset(Assets& assets, const std::string& path);
    static std::unique_ptr<AudioMixer> fromJson(const nlohmann::json& j, const std::string& file);
    // Master with SFX and Music under it, all at 0 dB, exposing "sfxVol" and
    // "musicVol": the mix when the project authors none.
    static std::unique_ptr<AudioMixer> makeDefault();

    const std::string& file() const { return file_; }
    const std::vector<Group>& groups() const { return groups_; }
    const std::vector<Snapshot>& snapshots() const { return snapshots_; }
    const std::vector<Exposed>& exposed() const { return exposed_; }
    int defaultSnapshot() const { return defaultSnapshot_; }  // -1: none authored
    int groupIndex(std::string_view name) const;
    int snapshotIndex(std::string_view name) const;
    int exposedIndex(std::string_view name) const;

private:
    std::string file_;
    std::vector<Group> groups_;
    std::vector<Snapshot> snapshots_;
    std::vector<Exposed> exposed_;
    int defaultSnapshot_ = -1;
};

// The live state of a mixer. Transitions run in real (unscaled) time, so the
// mix still moves while game time is frozen (a pause overlay sets timeScale 0
// and then transitions to its muffled snapshot).
class MixerInstance {
public:
    explicit MixerInstance(const AudioMixer& mixer);

    const AudioMixer& mixer() const { return *mixer_; }

    // Sets an exposed parameter in dB (clamped to [kSilentDb, kMaxDb]).
    // False, and nothing changes, for a name the mixer does not expose.
    bool setFloat(std::string_view name, float db);
    // The parameter's value; false for an unknown name (out untouched).
    bool getFloat(std::string_view name, float* out) const;
    // Moves every group from its level now to the snapshot's over `seconds`
    // of real time (at once for 0). False for an unknown snapshot.
    bool transitionTo(std::string_view snapshot, float seconds);
    // The snapshot last transitioned to (the default one at first; "" if none).
    const std::string& snapshot() const { return target_; }
    bool transitioning() const { return duration_ > 0 && elapsed_ < duration_; }

    // Advances a transition by real seconds (called by the audio system each frame).
    void advance(double realSeconds);

    // A group's own level now: the snapshot's (mid-transition: between) plus its parameters.
    GroupLevel ownLevel(int group) const;
    // Linear gain of a group with its parents', and the lowest cutoff on its way to Master.
    float gain(int group) const;
    float lowpassHz(int group) const;
    // Changes whenever any level changes, so the system pushes levels only then.
    uint64_t revision() const { return revision_; }

private:
    const AudioMixer* mixer_;
    std::vector<GroupLevel> from_, to_, now_;
    std::vector<float> params_;  // per exposed parameter, dB
    std::string target_;
    double elapsed_ = 0, duration_ = 0;
    uint64_t revision_ = 1;
};

// A scene field naming one snapshot of a mixer: "audio/Main.mixer.json#Paused".
struct MixerSnapshotRef {
    const AudioMixer* mixer = nullptr;
    std::string path;  // the mixer's asset path
    std::string name;  // the snapshot's name
    explicit operator bool() const { return mixer != nullptr; }
    bool operator==(const MixerSnapshotRef&) const = default;
    // Transitions the world's instance of the mixer to this snapshot. No-op when empty.
    void transitionTo(World& world, float seconds) const;
};

template <>
struct Codec<MixerSnapshotRef> {
    static void load(MixerSnapshotRef& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(const MixerSnapshotRef& v);
};

}  // namespace engine
