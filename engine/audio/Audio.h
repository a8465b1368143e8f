#pragma once
// The audio system of a world: it owns the sound backend, the live mixers and
// the bookkeeping of every playing source, and after each frame (afterFrame)
// advances mixer transitions in real time, moves the listener and the sources
// to their objects and sends changed group levels to the backend.
//
// Created on first use (audioOf), with the silent recording backend: tests and
// --headless runs hear nothing but can read what played. The window app calls
// useRealAudioDevice() once after making the world to hear it through OpenAL.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;
class RecordingAudioBackend;

class Audio final : public System {
public:
    // The project's mixer: used by sources that name no mixer and by one-shots at a point.
    static constexpr const char* kMainMixerPath = "audio/Main.mixer.json";

    explicit Audio(World& world);
    ~Audio() override;

    // ---- backend
    AudioBackend& backend() { return *backend_; }
    // Replaces the backend; sources that were playing start again on the new
    // one (one-shots in flight are dropped).
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // The backend if it is the recording one, else nullptr.
    RecordingAudioBackend* recording() const;

    // ---- mixers
    // The live instance of a mixer asset, made on first use.
    MixerInstance& mixer(const AudioMixer& asset);
    // kMainMixerPath when the assets have it, else a built-in Master/SFX/Music mix.
    MixerInstance& mainMixer();
    void setMainMixer(const AudioMixer& asset);
    // A linear gain over every mixer's output (1: as mixed; 0: silent),
    // for the engine itself (an ad card mutes the game). It leaves the
    // mixers' snapshots and exposed parameters alone, so the game may change
    // them meanwhile and gets its own mix back when the gain returns to 1.
    void setMasterGain(float gain);
    float masterGain() const { return masterGain_; }

    // ---- used by AudioSource, AudioListener and playClipAtPoint
    void play(AudioSource& source);
    void stop(AudioSource& source);
    void setPaused(AudioSource& source, bool paused);
    bool isPlaying(const AudioSource& source) const;
    void playOneShot(AudioSource& source, const AudioClip& clip, float volumeScale);
    void playAtPoint(const AudioClip& clip, const Vec3& position, float volume);
    // The source was disabled or destroyed: its sounds stop.
    void release(AudioSource& source);
    void addListener(AudioListener& listener);
    void removeListener(AudioListener& listener);
    // Where the world is heard from now (see AudioListener.h).
    ListenerPose listenerPose();

    void afterFrame(World& world) override;

private:
    struct MixerSlot {
        const AudioMixer* asset = nullptr;
        std::unique_ptr<MixerInstance> instance;
        int firstGroup = 0;  // backend group id of the mixer's group 0
        uint64_t pushedRevision = 0;
    };
    struct SourceEntry {
        const AudioSource* source = nullptr;
        Ref<AudioSource> ref;
        VoiceId voice = 0;
        bool paused = false;
        struct OneShot {
            VoiceId voice;
            float volumeScale;
        };
        std::vector<OneShot> oneShots;
    };

    MixerSlot& slotOf(const AudioMixer& asset);
    // Backend group id of a source's output; unknown names go to the root, logged once.
    int groupOf(const AudioSource& source);
    VoiceSettings settingsOf(const AudioSource& source, float volumeScale);
    VoiceStart startOf(const AudioClip& clip, VoiceKind kind, const VoiceSettings& s) const;
    SourceEntry& entryOf(const AudioSource& source);
    SourceEntry* findEntry(const AudioSource& source);
    const SourceEntry* findEntry(const AudioSource& source) const;
    void stopVoices(SourceEntry& e);
    void pushLevels(bool all);

    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<MixerSlot> mixers_;
    std::unique_ptr<AudioMixer> builtInMixer_;
    const AudioMixer* mainMixer_ = nullptr;
    int nextGroup_ = 0;
    float masterGain_ = 1;
    std::vector<SourceEntry> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    Ref<Object> camera_;  // the "MainCamera" object, while there is no listener
    std::vector<std::string> warned_;
};

// The audio system of a world, made on first use.
Audio& audioOf(World& world);

// Switches a world to the real sound device through OpenAL Soft (`device`
// empty: the default one). With no device it stays silent and writes one log
// line; returns whether the device opened.
bool useRealAudioDevice(World& world, const std::string& device = {});

}  // namespace engine
