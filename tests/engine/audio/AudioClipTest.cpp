/*
 * Loads sound files through Assets and checks the clips that come out: sample data, length,
 * streaming, and the fault reported for files that cannot be read. The tests write generated WAV
 * or Ogg Vorbis bytes into a temporary folder, open Assets on it and ask for the clip by its path
 * in that folder. Short clips hold their samples in memory, while long ones leave samples() empty
 * and are checked through openStream(). The last test uses two folders and shows which one a path
 * under audio/gen/ is read from.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/ContentError.h"
#include "engine/scene/Assets.h"
#include "support/Run.h"

using namespace engine;
using namespace audiotest;

namespace {

std::vector<float> toFloat(const std::vector<int16_t>& s) {
    std::vector<float> f(s.size());
    for (size_t i = 0; i < s.size(); ++i) f[i] = s[i] / 32768.0f;
    return f;
}

// The fault of loading `bytes` as `path`, "" when it loads.
std::string loadFault(const std::string& path, const std::string& bytes) {
    testing_support::TempDir dir;
    dir.write(path, bytes);
    Assets assets(dir.path());
    try {
        AudioClip::loadAsset(assets, path);
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), path);
        return e.fault();
    }
    return "";
}

}  // namespace

TEST(AudioClip, ReadsPcm16WavFiles) {
    struct Case {
        const char* what;
        WavLayout layout;
    };
    // Three interleaved frames, {1, -1}, {300, -300} and {32767, -32768}: left and right differ in
    // sign, so swapped channels would show, and both ends of the 16-bit range are covered.
    const std::vector<int16_t> stereo = {1, -1, 300, -300, 32767, -32768};
    // The last case puts a 3-byte LIST chunk before fmt, padded to 4 bytes. A reader that skips 3
    // bytes instead of 4 would look for the next chunk at the wrong place.
    const Case cases[] = {
        {"mono 22050", {1, 1, 22050, 16, false, false, {0, 1000, -1000, 32767, -32768}}},
        {"stereo 44100", {1, 2, 44100, 16, false, false, stereo}},
        {"extensible 48000", {1, 2, 48000, 16, true, false, stereo}},
        {"odd chunk before fmt", {1, 1, 8000, 16, false, true, {5, 6, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        dir.write("audio/Jump.wav", wavBytes(c.layout));
        Assets assets(dir.path());
        const AudioClip& clip = assets.get<AudioClip>("audio/Jump.wav");
        EXPECT_EQ(clip.name(), "Jump");
        EXPECT_EQ(clip.sampleRate(), c.layout.rate);
        EXPECT_EQ(clip.channels(), c.layout.channels);
        EXPECT_EQ(clip.frames(), c.layout.samples.size() / static_cast<size_t>(c.layout.channels));
        EXPECT_EQ(clip.samples(), c.layout.samples);
        EXPECT_FALSE(clip.streamed());
        EXPECT_EQ(&assets.get<AudioClip>("audio/Jump.wav"), &clip);  // read once, kept
    }
}

TEST(AudioClip, LengthInSecondsAndLongClipsStream) {
    WavLayout shortOne;
    shortOne.rate = 8000;
    shortOne.samples = sine(440, 0.25, 8000);
    WavLayout longOne = shortOne;
    longOne.samples = sine(440, AudioClip::kStreamAboveSeconds + 1, 8000);
    WavLayout longStereo = longOne;
    longStereo.channels = 2;
    longStereo.listChunkFirst = true;  // the samples do not start at byte 44
    // Twice the seconds in one run of values gives the right count for two interleaved channels: 2
    // * (limit + 1) * 8000 values are (limit + 1) * 8000 frames.
    longStereo.samples = sine(220, 2 * (AudioClip::kStreamAboveSeconds + 1), 8000);
    testing_support::TempDir dir;
    dir.write("a/Short.wav", wavBytes(shortOne));
    dir.write("a/Long.wav", wavBytes(longOne));
    dir.write("a/Stereo.wav", wavBytes(longStereo));
    Assets assets(dir.path());
    const AudioClip& s = assets.get<AudioClip>("a/Short.wav");
    EXPECT_DOUBLE_EQ(s.lengthSeconds(), 0.25);
    EXPECT_FALSE(s.streamed());
    for (const auto& [path, layout] :
         {std::pair{"a/Long.wav", &longOne}, std::pair{"a/Stereo.wav", &longStereo}}) {
        SCOPED_TRACE(path);
        const AudioClip& l = assets.get<AudioClip>(path);
        EXPECT_DOUBLE_EQ(l.lengthSeconds(), AudioClip::kStreamAboveSeconds + 1);
        EXPECT_TRUE(l.streamed());
        EXPECT_TRUE(l.samples().empty());  // read from the file while playing
        // A stream gives the whole clip, then again after a rewind.
        const size_t channels = static_cast<size_t>(l.channels());
        auto stream = l.openStream();
        // Room for 10 frames more than the clip has, so the read below must stop at the end by
        // itself. read() counts frames, hence the factor for channels.
        std::vector<int16_t> all((l.frames() + 10) * channels);
        EXPECT_EQ(stream->read(all.data(), l.frames() + 10), l.frames());
        EXPECT_TRUE(std::equal(layout->samples.begin(), layout->samples.end(), all.begin()));
        EXPECT_EQ(stream->read(all.data(), 10), 0u);
        stream->rewind();
        EXPECT_EQ(stream->read(all.data(), 10), 10u);
        EXPECT_TRUE(std::equal(all.begin(), all.begin() + 10 * channels, layout->samples.begin()));
    }
    // A file gone since it was loaded plays nothing, and breaks nothing.
    std::filesystem::remove(dir.file("a/Long.wav"));
    std::vector<int16_t> block(64);
    // Assets still keeps the clip from the loop above, so only the stream meets the missing file.
    // Long.wav is mono, which lets 64 values hold 64 frames.
    EXPECT_EQ(assets.get<AudioClip>("a/Long.wav").openStream()->read(block.data(), 64), 0u);
}

TEST(AudioClip, RefusesBadFilesNamingThem) {
    WavLayout good;
    good.samples = {1, 2, 3, 4};
    WavLayout eightBit = good, floats = good, surround = good, empty = good, extFloat = good;
    eightBit.bits = 8;
    floats.format = 3;
    floats.bits = 32;
    surround.channels = 6;
    empty.samples.clear();
    extFloat.extensible = true;
    extFloat.format = 3;
    const std::string wav = wavBytes(good);
    const std::string tone = vorbisTone(22050, 20, 5, 1);
    // The whole file is 52 bytes: 12 of RIFF header, 24 of fmt chunk and 16 of data chunk. Cutting
    // 4 leaves a data chunk that claims 8 bytes and has 4.
    std::string cut = wav.substr(0, wav.size() - 4);  // data size says more than there is
    std::string noData = wav.substr(0, 36);           // header and fmt only
    // Sets the RIFF size to 28, which is 36 less the 8 bytes before WAVE, so the header agrees
    // with the length and only the data chunk is absent. The explicit length 4 keeps the NUL
    // bytes.
    noData.replace(4, 4, std::string("\x1c\0\0\0", 4));

    struct Case {
        const char* path;
        std::string bytes;
        const char* fault;
    };
    // The Vorbis cuts fall at chosen places. The first page takes 58 bytes (27 of header, 1 lacing
    // byte, a 30-byte packet), so 20 bytes end inside its header, while 70 bytes hold it whole and
    // break off in the second page, which carries the setup header.
    const Case cases[] = {
        {"audio/Hit.wav", wavBytes(eightBit),
         "unsupported WAV sample size of 8 bits; only 16-bit PCM is read"},
        {"audio/Hit.wav", wavBytes(floats),
         "unsupported WAV encoding (format 3); only 16-bit PCM is read"},
        {"audio/Hit.wav", wavBytes(extFloat),
         "unsupported WAV encoding (format 3); only 16-bit PCM is read"},
        {"audio/Hit.wav", wavBytes(surround),
         "unsupported channel count 6; clips are mono or stereo"},
        {"audio/Hit.wav", wavBytes(empty), "the file holds no sound"},
        {"audio/Hit.wav", cut, "the data chunk runs past the end of the file"},
        {"audio/Hit.wav", noData, "the WAV file has no data chunk"},
        {"audio/Hit.wav", "RIFF\4\0\0\0AVI ", "not a WAV file (no WAVE header)"},
        {"audio/Hit.mp3", "ID3\3\0\0\0\0\0\0", "not a WAV or Ogg Vorbis file"},
        {"audio/Music.ogg", "OggS" + std::string(60, '\x07'), "not a valid Ogg Vorbis stream"},
        {"audio/Music.ogg", tone.substr(0, 20), "not a valid Ogg Vorbis stream"},
        {"audio/Music.ogg", tone.substr(0, 70),
         "the Ogg Vorbis setup header is broken or cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(loadFault(c.path, c.bytes), c.fault);
    }

    testing_support::TempDir dir;
    Assets assets(dir.path());
    try {
        assets.get<AudioClip>("audio/Missing.wav");
        ADD_FAILURE() << "a missing file loaded";
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(), "audio/Missing.wav: /: cannot read the file");
    }
}

TEST(AudioClip, DecodesOggVorbis) {
    constexpr int kRate = 22050, kBin = 20, kPackets = 200;
    testing_support::TempDir dir;
    dir.write("audio/Tone.ogg", vorbisTone(kRate, kPackets, kBin, 1));
    Assets assets(dir.path());
    const AudioClip& clip = assets.get<AudioClip>("audio/Tone.ogg");
    EXPECT_EQ(clip.name(), "Tone");
    EXPECT_EQ(clip.channels(), 1);
    EXPECT_EQ(clip.sampleRate(), kRate);
    // Vorbis overlaps each block with the one before, so the first packet yields nothing and each
    // later one half a block of 256: 199 * 128 = 25472 frames.
    EXPECT_EQ(clip.frames(), static_cast<size_t>((kPackets - 1) * 128));
    EXPECT_FALSE(clip.streamed());
    // The tone sits at its bin's frequency, not an octave away.
    const std::vector<float> x = toFloat(clip.samples());
    // (20 + 0.5) * 22050 / 256 is about 1765.7 Hz. The checks below want 50 times less power, some
    // 17 dB, at 3531 Hz and at 883 Hz.
    const double tone = (kBin + 0.5) * kRate / 256.0;
    EXPECT_GT(rms(x), 0.01);
    EXPECT_GT(powerAt(x, 0, 1, tone, kRate), 50 * powerAt(x, 0, 1, tone * 2, kRate));
    EXPECT_GT(powerAt(x, 0, 1, tone, kRate), 50 * powerAt(x, 0, 1, tone / 2, kRate));
}

TEST(AudioClip, StreamsLongOggVorbis) {
    constexpr int kRate = 8000;
    // A packet adds 128 frames, so the quotient reaches the limit, and 20 more cover the rounding
    // and the first packet, which yields nothing.
    const int packets = static_cast<int>(AudioClip::kStreamAboveSeconds * kRate / 128) + 20;
    testing_support::TempDir dir;
    dir.write("audio/Music.ogg", vorbisTone(kRate, packets, 10, 1));
    Assets assets(dir.path());
    const AudioClip& clip = assets.get<AudioClip>("audio/Music.ogg");
    ASSERT_TRUE(clip.streamed());
    EXPECT_TRUE(clip.samples().empty());  // decoded while playing
    EXPECT_EQ(clip.frames(), static_cast<size_t>((packets - 1) * 128));
    auto stream = clip.openStream();
    std::vector<int16_t> block(4096);
    size_t total = 0, loud = 0;
    while (size_t n = stream->read(block.data(), block.size())) {
        total += n;
        // The comparison adds 1 for each sample above 100 of 32767, so a stream of silence with
        // the right length would still fail the check on loud.
        for (size_t i = 0; i < n; ++i) loud += std::abs(block[i]) > 100;
    }
    EXPECT_EQ(total, clip.frames());
    EXPECT_GT(loud, total / 4);
    stream->rewind();
    EXPECT_EQ(stream->read(block.data(), block.size()), block.size());
}

TEST(AudioClip, GeneratedSoundsComeFromTheBuildsFolder) {
    auto layout = [](std::vector<int16_t> samples) {
        WavLayout l;
        l.samples = std::move(samples);
        return wavBytes(l);
    };
    testing_support::TempDir content, made;
    made.write("audio/gen/Jump.wav", layout({1, 2, 3}));
    content.write("audio/gen/Jump.wav", layout({9, 9}));  // an old copy in the sources
    content.write("audio/gen/Shipped.wav", layout({4}));
    made.write("audio/Step.wav", layout({5}));  // outside audio/gen/: never looked up there

    Assets assets(content.path(), made.path());
    EXPECT_EQ(assets.get<AudioClip>("audio/gen/Jump.wav").samples(),
              std::vector<int16_t>({1, 2, 3}));
    EXPECT_EQ(assets.get<AudioClip>("audio/gen/Shipped.wav").samples(), std::vector<int16_t>({4}));
    EXPECT_FALSE(assets.fileExists("audio/Step.wav"));
    // The path starts with audio/gen/ but climbs out of it to a file that does exist in the made
    // folder, so a plain prefix test would find it.
    EXPECT_FALSE(assets.fileExists("audio/gen/../Step.wav"));

    const char* before = std::getenv("LANERUNNER_GENERATED");
    // Copies the value, since setenv may invalidate the pointer from getenv. After this, before
    // only tells whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("LANERUNNER_GENERATED", made.path().c_str(), 1);
    EXPECT_EQ(Assets::defaultGeneratedRoot(), made.path());
    EXPECT_EQ(Assets(content.path()).file("audio/gen/Jump.wav"), made.file("audio/gen/Jump.wav"));
    unsetenv("LANERUNNER_GENERATED");
    EXPECT_EQ(Assets::defaultGeneratedRoot(), LR_GENERATED_ASSETS_DIR);
    if (before) setenv("LANERUNNER_GENERATED", saved.c_str(), 1);
}
