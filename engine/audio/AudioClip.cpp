/*
 * Loads sound files into clips and opens streams that read them back as interleaved 16-bit frames.
 * The first four bytes decide between WAV and Ogg Vorbis, and content that cannot be used is
 * refused with a ContentError. A clip keeps its sound in one of three ways: decoded samples, the
 * encoded Ogg bytes, or the path of a WAV file to read during playback. openStream picks the
 * stream to match, each with its own position, so one clip can play several times at once. Streams
 * over samples or Ogg bytes borrow them from the clip, which must outlive them.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/ContentError.h"
#include "engine/scene/Assets.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {

namespace {

// Atomic, so clips made on different threads still get different serials.
std::atomic<uint64_t> gNextSerial{1};

// Never returns, so callers may go on after a failed check as if it had passed, with no return
// statement of their own.
[[noreturn]] void refuse(ContentError::Kind kind, const std::string& file,
                         const std::string& fault) {
    throw ContentError(kind, file, "", fault);
}

// Built byte by byte, so the result depends neither on the machine's byte order nor on the
// pointer's alignment.
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before it is shifted, since a top byte of 0x80 or more would not fit a
// signed int. The bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void checkChannels(int channels, const std::string& file) {
    if (channels < 1 || channels > 2)
        refuse(
            ContentError::MalformedFile, file,
            "unsupported channel count " + std::to_string(channels) + "; clips are mono or stereo");
}

// ---- WAV: RIFF chunks; "fmt " must say 16-bit PCM (plain or extensible).
struct WavData {
    int channels = 0;
    int sampleRate = 0;
    size_t dataOffset = 0;  // of the samples in the file
    std::vector<int16_t> samples;
};

// Expects the caller to have matched "RIFF" already. The walk only notes where the chunks lie and
// the format is checked afterwards, so fmt and data may come in either order; if one is repeated,
// the last counts.
WavData readWav(const std::vector<uint8_t>& b, const std::string& file) {
    if (b.size() < 12 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        refuse(ContentError::MalformedFile, file, "not a WAV file (no WAVE header)");
    const uint8_t* fmt = nullptr;
    size_t fmtSize = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Chunks start after the 12-byte file header. The condition guarantees a whole 8-byte chunk
    // header, so the subtractions from the file size below cannot wrap.
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint8_t* chunk = b.data() + at;
        const size_t size = le32(chunk + 4);
        const size_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The size is compared with the bytes left rather than added to the offset, as a huge
            // size could overflow the sum where size_t has 32 bits.
            if (size > b.size() - body)
                refuse(ContentError::MalformedFile, file,
                       "the fmt chunk runs past the end of the file");
            fmt = b.data() + body;
            fmtSize = size;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (size > b.size() - body)
                refuse(ContentError::MalformedFile, file,
                       "the data chunk runs past the end of the file");
            data = b.data() + body;
            dataSize = size;
        }
        if (size > b.size() - body) break;  // a trailing chunk we do not read anyway
        // A chunk at 12 with 5 bytes of content has its body at 20, so the next begins at 20 + 5 +
        // 1 = 26.
        at = body + size + (size & 1);      // chunks are padded to an even size
    }
    // The fields read below end at byte 16, so a shorter format chunk counts as none.
    if (!fmt || fmtSize < 16)
        refuse(ContentError::MalformedFile, file, "the WAV file has no format chunk");
    if (!data) refuse(ContentError::MalformedFile, file, "the WAV file has no data chunk");

    uint16_t format = le16(fmt);
    // The sub-format begins at byte 24 of the chunk, and its first two bytes hold the format code.
    // The size test keeps that read inside the chunk.
    if (format == 0xFFFE && fmtSize >= 40) format = le16(fmt + 24);  // extensible: sub-format
    WavData w;
    w.channels = le16(fmt + 2);
    w.sampleRate = static_cast<int>(le32(fmt + 4));
    const int bits = le16(fmt + 14);
    if (format != 1)
        refuse(ContentError::MalformedFile, file,
               "unsupported WAV encoding (format " + std::to_string(format) +
                   "); only 16-bit PCM is read");
    if (bits != 16)
        refuse(ContentError::MalformedFile, file,
               "unsupported WAV sample size of " + std::to_string(bits) +
                   " bits; only 16-bit PCM is read");
    // Must come before the frame count below, which divides by the number of channels.
    checkChannels(w.channels, file);
    // A rate too large for int has turned negative in the cast and is refused here as well.
    if (w.sampleRate < 1000 || w.sampleRate > 384000)
        refuse(ContentError::MalformedFile, file,
               "unsupported sample rate " + std::to_string(w.sampleRate));

    // Kept so that a long clip can later be read from its file without walking the chunks again.
    w.dataOffset = static_cast<size_t>(data - b.data());
    // Rounds down to whole frames: 10 bytes of stereo at 4 bytes a frame give 2 frames, and the
    // last 2 bytes are dropped.
    const size_t frames = dataSize / (2 * static_cast<size_t>(w.channels));
    w.samples.resize(frames * static_cast<size_t>(w.channels));
    for (size_t i = 0; i < w.samples.size(); ++i)
        w.samples[i] = static_cast<int16_t>(le16(data + 2 * i));
    return w;
}

// ---- Ogg Vorbis, through stb_vorbis.
std::string vorbisFault(int error) {
    switch (error) {
        case VORBIS_missing_capture_pattern:
        case VORBIS_invalid_first_page:
        case VORBIS_invalid_stream_structure_version:
        case VORBIS_bad_packet_type:
            return "not a valid Ogg Vorbis stream";
        case VORBIS_unexpected_eof:
            return "the Ogg Vorbis stream is cut short";
        case VORBIS_invalid_setup:
            return "the Ogg Vorbis setup header is broken or cut short";
        case VORBIS_feature_not_supported:
            return "the Ogg Vorbis stream cannot be decoded (an unsupported feature, or cut short)";
        case VORBIS_too_many_channels:
            return "the Ogg Vorbis stream has too many channels";
        case VORBIS_outofmem:
            return "the Ogg Vorbis stream needs too much memory";
        default:
            return "not a valid Ogg Vorbis stream (decoder error " + std::to_string(error) + ")";
    }
}

// The decoder reads the bytes in place, so the vector must stay alive and unchanged until the
// handle is closed. The size is passed as an int, hence the limit that decode sets on Ogg files.
stb_vorbis* openVorbis(const std::vector<uint8_t>& bytes, int* error) {
    *error = 0;
    return stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), error, nullptr);
}

// Owns the decoder handle and closes it, but not the encoded bytes the decoder reads from.
class VorbisStream final : public ClipStream {
public:
    VorbisStream(stb_vorbis* v, int channels) : v_(v), channels_(channels) {}
    ~VorbisStream() override { stb_vorbis_close(v_); }
    size_t read(int16_t* out, size_t frames) override {
        size_t done = 0;
        while (done < frames) {
            // The decoder takes its buffer length as an int counted in samples, not frames. A step
            // of at most 65536 frames keeps the product small: 131072 for stereo.
            const int want = static_cast<int>(std::min<size_t>(frames - done, 1 << 16));
            const int got = stb_vorbis_get_samples_short_interleaved(
                v_, channels_, out + done * static_cast<size_t>(channels_), want * channels_);
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        return done;
    }
    void rewind() override { stb_vorbis_seek_start(v_); }

private:
    stb_vorbis* v_;
    int channels_;
};

// Holds a reference to the samples, not a copy, so their vector must outlive the stream.
class MemoryStream final : public ClipStream {
public:
    MemoryStream(const std::vector<int16_t>& samples, int channels)
        : samples_(samples), channels_(static_cast<size_t>(channels)) {}
    size_t read(int16_t* out, size_t frames) override {
        // The position advances by no more than what is left, so this cannot go below zero; at the
        // end it is 0 and read returns 0.
        const size_t left = samples_.size() / channels_ - at_;
        const size_t n = std::min(frames, left);
        std::copy_n(samples_.data() + at_ * channels_, n * channels_, out);
        at_ += n;
        return n;
    }
    void rewind() override { at_ = 0; }

private:
    const std::vector<int16_t>& samples_;
    size_t channels_;
    size_t at_ = 0;
};

// A long WAV clip read from its file as it plays. A file cut short since it
// was loaded ends the clip early; one gone plays nothing.
class WavFileStream final : public ClipStream {
public:
    WavFileStream(const std::filesystem::path& file, size_t dataOffset, size_t frames, int channels)
        : in_(file, std::ios::binary),
          dataOffset_(static_cast<std::streamoff>(dataOffset)),
          frames_(frames),
          channels_(static_cast<size_t>(channels)) {
        in_.seekg(dataOffset_);
    }
    size_t read(int16_t* out, size_t frames) override {
        // The limit is the clip's frame count, not the end of the file, so chunks that follow the
        // samples are not played as sound.
        const size_t want = std::min(frames, frames_ - at_);
        if (want == 0 || !in_) return 0;
        // The caller's buffer takes the raw file bytes too, which saves a second buffer.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(out);
        in_.read(reinterpret_cast<char*>(bytes),
                 static_cast<std::streamsize>(want * channels_ * 2));
        // A short read is cut to whole samples, then to whole frames: 7 stereo bytes give 3
        // samples and 1 frame. It also leaves the stream in a failed state, so later reads return
        // 0 until rewind.
        const size_t samples = static_cast<size_t>(in_.gcount()) / 2;
        // In place: each sample's two bytes are read before they are written.
        for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(le16(bytes + 2 * i));
        const size_t got = samples / channels_;
        at_ += got;
        return got;
    }
    void rewind() override {
        // Seeking does nothing on a failed stream, so the flags are cleared first. Otherwise a
        // clip that hit the end of a shortened file could not start over.
        in_.clear();
        in_.seekg(dataOffset_);
        at_ = 0;
    }

private:
    std::ifstream in_;
    std::streamoff dataOffset_;
    size_t frames_;
    size_t channels_;
    size_t at_ = 0;
};

// Drops the folder and the last extension: "audio/coin.wav" becomes "coin".
std::string stemOf(const std::string& displayName) {
    return std::filesystem::path(displayName).stem().string();
}

}  // namespace

AudioClip::AudioClip() : serial_(gNextSerial++) {}
AudioClip::~AudioClip() = default;

// The asset path doubles as the display name, so errors name the path that was asked for rather
// than where the file lies on disk.
std::unique_ptr<AudioClip> AudioClip::loadAsset(Assets& assets, const std::string& path) {
    if (!assets.fileExists(path)) refuse(ContentError::MissingFile, path, "cannot read the file");
    return loadFile(assets.file(path), path);
}

// The file is read and decoded whole even when it will be streamed, so a broken one is refused at
// load and not during playback.
std::unique_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file,
                                               const std::string& displayName) {
    std::ifstream in(file, std::ios::binary);
    if (!in) refuse(ContentError::MissingFile, displayName, "cannot read the file");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) refuse(ContentError::MissingFile, displayName, "cannot read the file");
    std::unique_ptr<AudioClip> clip = decode(std::move(bytes), displayName);
    // Long WAV music is read from the file while it plays, not held decoded.
    if (clip->streamed() && clip->encoded_.empty()) {
        // From here on openStream reads this file, so it has to stay in place while the clip is in
        // use.
        clip->wavFile_ = file;
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<int16_t>().swap(clip->samples_);
    }
    return clip;
}

// Takes the bytes by value so that a long Ogg clip can keep them without a copy. A WAV decoded
// directly from memory keeps its samples whatever its length, as there is no file to go back to.
std::unique_ptr<AudioClip> AudioClip::decode(std::vector<uint8_t> bytes,
                                             const std::string& displayName) {
    std::unique_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = stemOf(displayName);

    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        WavData w = readWav(bytes, displayName);
        clip->channels_ = w.channels;
        clip->sampleRate_ = w.sampleRate;
        clip->frames_ = w.samples.size() / static_cast<size_t>(w.channels);
        clip->samples_ = std::move(w.samples);
        clip->wavDataOffset_ = w.dataOffset;
    } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        if (bytes.size() > static_cast<size_t>(INT32_MAX))
            refuse(ContentError::MalformedFile, displayName, "the file is too large");
        int error = 0;
        stb_vorbis* v = openVorbis(bytes, &error);
        if (!v) refuse(ContentError::MalformedFile, displayName, vorbisFault(error));
        const stb_vorbis_info info = stb_vorbis_get_info(v);
        clip->channels_ = info.channels;
        clip->sampleRate_ = static_cast<int>(info.sample_rate);
        // Counted in frames, and 0 when the decoder cannot tell the length.
        const unsigned length = stb_vorbis_stream_length_in_samples(v);
        if (info.channels < 1 || info.channels > 2 || info.sample_rate == 0) {
            // Nothing owns the handle yet and both calls below may throw, so it is closed first.
            // If the channel count is fine, the sample rate was the reason for coming here.
            stb_vorbis_close(v);
            checkChannels(info.channels, displayName);
            refuse(ContentError::MalformedFile, displayName, "unsupported sample rate 0");
        }
        const double seconds = static_cast<double>(length) / info.sample_rate;
        // An unknown length goes to the full decode, which finds the real one. For a known length,
        // 441000 frames at 44100 Hz make 10 seconds, and that is what the limit is compared with.
        if (length > 0 && seconds > kStreamAboveSeconds) {
            // Music: keep the file, decode while playing.
            stb_vorbis_close(v);
            clip->frames_ = length;
            clip->encoded_ = std::move(bytes);
        } else {
            // The stream takes over the handle and closes it on leaving the block, also if growing
            // the vector throws.
            VorbisStream stream(v, info.channels);
            std::vector<int16_t> all;
            std::vector<int16_t> block(4096 * static_cast<size_t>(info.channels));
            while (size_t got = stream.read(block.data(), 4096))
                all.insert(all.end(), block.begin(),
                           block.begin() +
                               static_cast<ptrdiff_t>(got * static_cast<size_t>(info.channels)));
            // Counted from what was really decoded, which may differ from the length the decoder
            // reported.
            clip->frames_ = all.size() / static_cast<size_t>(info.channels);
            clip->samples_ = std::move(all);
        }
    } else {
        refuse(ContentError::MalformedFile, displayName, "not a WAV or Ogg Vorbis file");
    }
    // Covers both formats: a WAV with an empty data chunk and an Ogg stream that decodes to
    // nothing end up here.
    if (clip->frames_ == 0)
        refuse(ContentError::MalformedFile, displayName, "the file holds no sound");
    return clip;
}

// Takes interleaved samples. Unlike decode it accepts an empty vector, giving a clip of 0 frames.
// Five stereo samples count as 2 frames.
std::unique_ptr<AudioClip> AudioClip::fromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples) {
    assert(sampleRate > 0 && (channels == 1 || channels == 2));
    std::unique_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->sampleRate_ = sampleRate;
    clip->channels_ = channels;
    // The assert is gone in builds with NDEBUG, so this test still avoids dividing by zero
    // channels.
    clip->frames_ = channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    clip->samples_ = std::move(samples);
    return clip;
}

// The file is tested first because a clip read from its WAV file has neither samples nor encoded
// bytes left, and would otherwise open as an empty memory stream.
std::unique_ptr<ClipStream> AudioClip::openStream() const {
    if (!wavFile_.empty())
        return std::make_unique<WavFileStream>(wavFile_, wavDataOffset_, frames_, channels_);
    if (encoded_.empty()) return std::make_unique<MemoryStream>(samples_, channels_);
    int error = 0;
    stb_vorbis* v = openVorbis(encoded_, &error);
    // The same bytes opened once at load; a failure now is a broken invariant.
    if (!v) return std::make_unique<MemoryStream>(samples_, channels_);
    // Each stream gets its own decoder over the shared bytes and closes it when destroyed.
    return std::make_unique<VorbisStream>(v, channels_);
}

}  // namespace engine
