#pragma once
// A sound clip: 16-bit samples at the file's own rate, mono or stereo, read
// from a WAV (PCM 16-bit) or Ogg Vorbis file under assets/. Scene fields refer
// to clips by path (AssetRef<AudioClip>, e.g. "audio/Jump.wav"); the clip's
// name is the file's stem ("Jump").
//
// Short clips are decoded once and kept. Clips longer than kStreamAboveSeconds
// (music) are streamed: an Ogg one keeps only its encoded bytes and is decoded
// while it plays, a WAV one read from a file keeps only where its samples lie
// and reads them from the file while it plays; the backends read every
// streamed clip through openStream().
// A clip must outlive the sounds playing it (assets live as long as their Assets).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Assets;

// Reads a clip's frames in order, from the start.
class ClipStream {
public:
    virtual ~ClipStream() = default;
    // Writes up to `frames` interleaved frames; returns how many were written
    // (fewer only at the end of the clip).
    virtual size_t read(int16_t* out, size_t frames) = 0;
    virtual void rewind() = 0;
};

class AudioClip {
public:
    // Longer clips are streamed rather than handed whole to the sound device.
    static constexpr double kStreamAboveSeconds = 8.0;

    // The asset loader: a .wav or .ogg file relative to the assets folder.
    // Throws ContentError naming the file for a missing, malformed or
    // unsupported file.
    static std::unique_ptr<AudioClip> loadAsset(Assets& assets, const std::string& path);
    // Reads any file; errors name `displayName`.
    static std::unique_ptr<AudioClip> loadFile(const std::filesystem::path& file,
                                               const std::string& displayName);
    // Decodes a file held in memory; the kind is told by its first bytes.
    static std::unique_ptr<AudioClip> decode(std::vector<uint8_t> bytes,
                                             const std::string& displayName);
    // A clip made in code (generated sounds, tests). `samples` are interleaved.
    static std::unique_ptr<AudioClip> fromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    size_t frames() const { return frames_; }
    double lengthSeconds() const { return static_cast<double>(frames_) / sampleRate_; }
    bool streamed() const { return lengthSeconds() > kStreamAboveSeconds; }
    // Interleaved samples; empty for a streamed clip read from a file (use openStream()).
    const std::vector<int16_t>& samples() const { return samples_; }
    std::unique_ptr<ClipStream> openStream() const;
    // Unique for the life of the process (backends key their caches by it).
    uint64_t serial() const { return serial_; }

private:
    AudioClip();
    std::string name_;
    int sampleRate_ = 0;
    int channels_ = 0;
    size_t frames_ = 0;
    std::vector<int16_t> samples_;
    std::vector<uint8_t> encoded_;  // a streamed Ogg clip's file
    // A streamed WAV clip's file and where its samples begin in it.
    std::filesystem::path wavFile_;
    size_t wavDataOffset_ = 0;
    uint64_t serial_;
};

}  // namespace engine
