#pragma once
// The audible backend, on OpenAL Soft with EFX. Mono clips are placed in the
// world around the listener (inverse-distance fall-off from 1 unit, clamped
// at 500); stereo clips are heard flat. Long clips are streamed through a
// short queue of buffers refilled in advance(). A group's gain scales its
// voices; a group's low-pass cutoff becomes an EFX low-pass on them.
//
// Also opens as a loopback device that mixes into memory only when render()
// is called: no sound card, exact and instant, for tests and capture tools.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class OpenAlBackend final : public AudioBackend {
public:
    // The most voices playing at once; a new one-shot then takes the oldest one-shot's place.
    static constexpr int kMaxVoices = 64;

    // Opens a sound device (`device` empty: the default one). nullptr, with
    // the reason in *error, when there is none.
    static std::unique_ptr<OpenAlBackend> open(const std::string& device, std::string* error);
    // A loopback device mixing stereo float samples at `sampleRate`.
    static std::unique_ptr<OpenAlBackend> openLoopback(int sampleRate, std::string* error);

    ~OpenAlBackend() override;

    // Loopback only: mixes the next `frames` frames into `out` (interleaved
    // left, right; 2 * frames floats).
    void render(float* out, int frames);
    bool loopback() const;
    bool hasEfx() const;
    std::string deviceName() const;

    // ---- AudioBackend
    std::string name() const override { return "OpenAL"; }
    void setGroupLevels(int group, const std::string& name, const GroupLevels& levels) override;
    void setListener(const ListenerPose& pose) override;
    VoiceId startVoice(const VoiceStart& start) override;
    void updateVoice(VoiceId voice, const VoiceSettings& settings) override;
    void pauseVoice(VoiceId voice, bool paused) override;
    void stopVoice(VoiceId voice) override;
    bool voicePlaying(VoiceId voice) const override;
    void advance(double realSeconds) override;

    struct Impl;

private:
    explicit OpenAlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The EFX high-frequency gain (at its 5 kHz reference) that stands for a
// low-pass cutoff: a one-pole response, 1 at kOpenLowpassHz and above.
float lowpassGainHf(float cutoffHz);

}  // namespace engine
