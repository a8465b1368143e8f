#pragma once
// What the audio system asks of a sound backend: voices (one playing clip
// each) with their settings, mixer groups with their levels, and the
// listener's pose. The system decides everything (which group, what volume,
// where); a backend only renders it, or records it. Two backends exist: the
// recording one (silent; tests and --headless) and OpenAL Soft.
// All calls come from the main thread.
#include <cstdint>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Math.h"

namespace engine {

class AudioClip;

using VoiceId = uint32_t;  // 0 is no voice

enum class VoiceKind { OneShot, Source };

// A voice's settings; the system sends them at the start and again whenever
// the source moves or changes.
struct VoiceSettings {
    float volume = 1;  // the source's volume (times a one-shot's scale); group gain apart
    float pitch = 1;   // playback speed, > 0
    bool loop = false;
    float spatialBlend = 1;  // 0: heard flat (2D), 1: placed in the world (3D)
    Vec3 position{0};        // world position
    int group = 0;           // a group id given to setGroupLevels
};

struct VoiceStart {
    const AudioClip* clip = nullptr;  // outlives the voice
    VoiceKind kind = VoiceKind::OneShot;
    VoiceSettings settings;
    double time = 0;          // game time of the request
    double unscaledTime = 0;  // real time of the request
    int64_t frame = 0;
};

struct ListenerPose {
    Vec3 position{0};
    Vec3 forward{0, 0, 1};
    Vec3 up{0, 1, 0};
};

// A group's levels as the mix stands, parents included.
struct GroupLevels {
    float gain = 1;                    // linear
    float lowpassHz = kOpenLowpassHz;  // kOpenLowpassHz: no filter
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string name() const = 0;

    // A group's current levels (sent once for every group, then on changes).
    // `name` is the group's name in its mixer, e.g. "SFX".
    virtual void setGroupLevels(int group, const std::string& name, const GroupLevels& levels) = 0;
    virtual void setListener(const ListenerPose& pose) = 0;

    // Starts a voice; 0 when it cannot play (out of voices).
    virtual VoiceId startVoice(const VoiceStart& start) = 0;
    virtual void updateVoice(VoiceId voice, const VoiceSettings& settings) = 0;
    virtual void pauseVoice(VoiceId voice, bool paused) = 0;
    virtual void stopVoice(VoiceId voice) = 0;
    // True from the start until stopped or, when not looping, played to its end
    // (a paused voice still counts). Ended voices are noticed in advance().
    virtual bool voicePlaying(VoiceId voice) const = 0;

    // Once a frame, with the frame's real duration: refills streams and
    // retires voices that have ended.
    virtual void advance(double realSeconds) = 0;
};

}  // namespace engine
