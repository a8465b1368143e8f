// The OpenAL backend, mixed into memory through a loopback device: no sound
// card, and the same samples on every run.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlBackend.h"

using namespace engine;
using namespace audiotest;

namespace {

// Plays clips through a real mixer and judges the samples that come out: their level, their power
// at one frequency, and left against right. All but the last test work through Loopback, which
// gives a World an OpenAL backend and whose run() steps that world and pulls the matching samples.
// Nothing is mixed between calls to run(), so sound time moves only with world time. A test
// therefore has to run steps, and often drop them, to let a change settle or a clip end.
constexpr int kRate = 48000;
// 48000 / 60 is exactly 800, so a step and its mix last equally long; a rate that 60 does not
// divide would lose a fraction of a frame each step.
constexpr int kFramesPerStep = kRate / 60;

struct Loopback {
    World world;
    // Borrowed: the world's Audio owns the backend. It stays null when the device fails to open,
    // so a test must check it before calling run().
    OpenAlBackend* al = nullptr;

    Loopback() {
        std::string error;
        auto backend = OpenAlBackend::openLoopback(kRate, &error);
        EXPECT_TRUE(backend) << error;
        if (!backend) return;
        // Taken before the move below, which leaves `backend` empty.
        al = backend.get();
        audioOf(world).setBackend(std::move(backend));
    }
    Audio& audio() { return audioOf(world); }
    // Steps `steps` frames of 1/60 s, mixing each; interleaved stereo.
    std::vector<float> run(int steps) {
        // Two floats a frame: 15 steps give 15 * 800 * 2 = 24000 floats, a quarter of a second.
        std::vector<float> out(static_cast<size_t>(steps) * kFramesPerStep * 2);
        for (int i = 0; i < steps; ++i) {
            // The step comes before its mix, so what it hands to the backend can already be heard
            // in that frame's samples.
            world.step(1.0 / 60);
            al->render(out.data() + static_cast<size_t>(i) * kFramesPerStep * 2, kFramesPerStep);
        }
        return out;
    }
};

float peak(const std::vector<float>& x) {
    float m = 0;
    for (float v : x) m = std::max(m, std::abs(v));
    return m;
}

std::vector<float> tail(const std::vector<float>& x, double seconds) {
    // The frame count is cut to a whole number before doubling, so the tail starts on a left
    // sample and channel offsets 0 and 1 still hold. A signal shorter than `seconds` comes back
    // whole.
    const size_t n = std::min(x.size(), static_cast<size_t>(seconds * kRate) * 2);
    return {x.end() - static_cast<ptrdiff_t>(n), x.end()};
}

}  // namespace

TEST(OpenAlBackend, OneShotIsHeardAndAMutedGroupIsSilent) {
    Loopback lb;
    ASSERT_TRUE(lb.al);
    auto tone = sineClip("Tone", 1000, 1.0, 22050);
    playClipAtPoint(lb.world, *tone, Vec3(0, 0, 1));
    const std::vector<float> heard = lb.run(15);
    EXPECT_GT(rms(heard), 0.05);
    // 3000 Hz is the third harmonic, so a badly distorted tone fails here as well as one at the
    // wrong pitch.
    EXPECT_GT(powerAt(heard, 0, 2, 1000, kRate), 100 * powerAt(heard, 0, 2, 3000, kRate));

    // Muting SFX silences the one-shot already playing, and a new one.
    lb.audio().mainMixer().setFloat("sfxVol", -80);
    // One step is mixed and dropped, because the check below is on the peak and a single loud
    // sample left over from the change would fail it.
    lb.run(1);
    playClipAtPoint(lb.world, *tone, Vec3(0, 0, 1));
    EXPECT_LT(peak(lb.run(15)), 1e-6f);
    // And back.
    lb.audio().mainMixer().setFloat("sfxVol", 0);
    // By the end of this run the first tone has played 46 steps, about 0.77 of its 1.0 s, so
    // muting must have silenced the voices without ending them.
    EXPECT_GT(rms(lb.run(15)), 0.05);
}

TEST(OpenAlBackend, SoundsArePlacedAroundTheListener) {
    Loopback lb;
    ASSERT_TRUE(lb.al);
    auto tone = sineClip("Tone", 500, 0.3);
    Object& head = lb.world.createObject("Head");
    head.addComponent<AudioListener>();

    enum class Side { Left, Right, Ahead };
    struct Case {
        const char* what;
        float yaw;  // of the listener
        Vec3 source;
        Side side;
    };
    // At yaw 0 the listener faces +z with +x on its right. OpenAL's own axes are right-handed,
    // where the same facing has +x on the left, so the backend has to convert; yaw 90 shows that
    // the turn is converted too.
    const Case cases[] = {
        {"+x is on the right", 0, Vec3(4, 0, 0), Side::Right},
        {"-x is on the left", 0, Vec3(-4, 0, 0), Side::Left},
        {"a listener facing +x has +x ahead", 90, Vec3(4, 0, 0), Side::Ahead},
        {"and +z on its left", 90, Vec3(0, 0, 4), Side::Left},
        {"and -z on its right", 90, Vec3(0, 0, -4), Side::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        head.setEulerAngles(Vec3(0, c.yaw, 0));
        // Lets the turned head reach the backend before the clip starts.
        lb.run(1);
        playClipAtPoint(lb.world, *tone, c.source);
        // 12 steps are 0.2 s, inside the 0.3 s tone; the 10 more at the end of the loop pass its
        // end, so cases do not overlap.
        const std::vector<float> x = lb.run(12);
        const double left = rms(x, 0, 2), right = rms(x, 1, 2);
        // Keeps the ratios below from being decided by near silence.
        EXPECT_GT(left + right, 0.02);
        switch (c.side) {
            case Side::Right:
                EXPECT_GT(right, 1.5 * left);
                break;
            case Side::Left:
                EXPECT_GT(left, 1.5 * right);
                break;
            case Side::Ahead:
                EXPECT_NEAR(left / right, 1, 0.05);
                break;
        }
        lb.run(10);  // let it end
    }
    // Farther is quieter.
    head.setEulerAngles(Vec3(0));
    playClipAtPoint(lb.world, *tone, Vec3(0, 0, 1));
    const double near = rms(lb.run(12));
    lb.run(10);
    playClipAtPoint(lb.world, *tone, Vec3(0, 0, 8));
    // Gain goes as one over distance: 1 at distance 1 and 1/8 at 8. Both runs cover the same first
    // 0.2 s of the tone, so only distance differs.
    EXPECT_NEAR(rms(lb.run(12)) / near, 1.0 / 8, 0.03);
}

TEST(OpenAlBackend, LowPassSnapshotTakesTheHighsOutOfTheMix) {
    Loopback lb;
    ASSERT_TRUE(lb.al);
    ASSERT_TRUE(lb.al->hasEfx());
    auto mixer = AudioMixer::fromJson(nlohmann::json::parse(R"({
        "groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master"}],
        "snapshots": {"Unpaused": {}, "Paused": {"Master": {"lowpass": 500}}},
        "defaultSnapshot": "Unpaused"})"),
                                      "audio/Test.mixer.json");
    // The cutoff is set on Master while one-shots play in SFX, so it has to reach a child group.
    lb.audio().setMainMixer(*mixer);
    auto high = sineClip("High", 8000, 2), low = sineClip("Low", 200, 2);
    // Half volume each, so the two sines together stay within full scale.
    playClipAtPoint(lb.world, *high, Vec3(0), 0.5f);
    playClipAtPoint(lb.world, *low, Vec3(0), 0.5f);
    const std::vector<float> open = lb.run(20);
    lb.audio().mainMixer().transitionTo("Paused", 0);
    // The switch takes no time, but the two steps around it are dropped so that the old sound does
    // not count in the new measurement.
    lb.run(2);
    const std::vector<float> muffled = lb.run(20);
    const double highOpen = powerAt(open, 0, 2, 8000, kRate),
                 highMuffled = powerAt(muffled, 0, 2, 8000, kRate);
    const double lowOpen = powerAt(open, 0, 2, 200, kRate),
                 lowMuffled = powerAt(muffled, 0, 2, 200, kRate);
    // These are powers: 0.05 is about 13 dB down, and 0.7 allows the low tone to lose about 1.5
    // dB.
    EXPECT_LT(highMuffled, 0.05 * highOpen);
    EXPECT_GT(lowMuffled, 0.7 * lowOpen);
    // Open again.
    lb.audio().mainMixer().transitionTo("Unpaused", 0);
    lb.run(2);
    EXPECT_NEAR(powerAt(lb.run(20), 0, 2, 8000, kRate) / highOpen, 1, 0.1);
}

TEST(OpenAlBackend, APausedSnapshotLowersItsGroupsAsWellAsMuffling) {
    Loopback lb;
    ASSERT_TRUE(lb.al);
    // Music 12 dB down and everything low-passed: the volume part is the
    // groups' gain, heard whether or not the device filters.
    auto mixer = AudioMixer::fromJson(nlohmann::json::parse(R"({
        "groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master"},
                   {"name": "Music", "parent": "Master"}],
        "snapshots": {"Unpaused": {}, "Paused": {"Master": {"lowpass": 800}, "Music": {"volume": -12}}},
        "defaultSnapshot": "Unpaused"})"),
                                      "audio/Test.mixer.json");
    lb.audio().setMainMixer(*mixer);
    auto tone = sineClip("Low", 200, 3);
    Object& o = lb.world.createObject("Music");
    auto& music = o.addComponent<AudioSource>();
    music.output = "Music";
    // Fully 2D, so neither distance nor direction enters the level.
    music.spatialBlend = 0;
    music.clip = {tone.get(), "audio/Low.wav"};
    music.play();
    const double open = powerAt(lb.run(20), 0, 2, 200, kRate);
    lb.audio().mainMixer().transitionTo("Paused", 0);
    lb.run(2);
    const double paused = powerAt(lb.run(20), 0, 2, 200, kRate);
    // -12 dB is a sixteenth of the power; the 200 Hz tone passes the filter.
    EXPECT_NEAR(paused / open, 1.0 / 16, 0.02);
    lb.audio().mainMixer().transitionTo("Unpaused", 0);
    lb.run(2);
    EXPECT_NEAR(powerAt(lb.run(20), 0, 2, 200, kRate) / open, 1, 0.1);
}

TEST(OpenAlBackend, StreamedMusicLoopsOrEnds) {
    Loopback lb;
    ASSERT_TRUE(lb.al);
    // An Ogg Vorbis clip longer than kStreamAboveSeconds, at a rate of its own.
    const int packets = static_cast<int>(AudioClip::kStreamAboveSeconds * 8000 / 128) + 32;
    const std::string ogg = vorbisTone(8000, packets, 10, 1);
    auto music = AudioClip::decode({ogg.begin(), ogg.end()}, "audio/Music.ogg");
    ASSERT_TRUE(music->streamed());
    ASSERT_TRUE(music->samples().empty());
    const int clipSteps = static_cast<int>(music->lengthSeconds() * 60);

    Object& a = lb.world.createObject("Looping");
    auto& looping = a.addComponent<AudioSource>();
    looping.clip = {music.get(), "audio/Music.ogg"};
    looping.output = "Music";
    looping.loop = true;
    looping.play();
    std::vector<float> x = lb.run(clipSteps + 60);
    EXPECT_TRUE(looping.isPlaying());
    EXPECT_GT(rms(tail(x, 0.5)), 0.03);  // into its second time round
    EXPECT_NEAR(rms(tail(x, 0.5), 0, 2), rms(tail(x, 0.5), 1, 2), 1e-4);  // 2D: centred
    // Must be silent before the next part, whose last check is for silence.
    looping.stop();

    Object& b = lb.world.createObject("Once");
    auto& once = b.addComponent<AudioSource>();
    once.clip = {music.get(), "audio/Music.ogg"};
    once.play();
    // Stops half a second short of the end. The 60 steps that follow go half a second past it, so
    // their last 0.4 s begin about 0.1 s after the clip is over.
    x = lb.run(clipSteps - 30);
    EXPECT_TRUE(once.isPlaying());
    EXPECT_GT(rms(tail(x, 0.4)), 0.03);
    x = lb.run(60);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_LT(peak(tail(x, 0.4)), 1e-6f);
}

TEST(OpenAlBackend, LowPassCutoffMapsToHighFrequencyGain) {
    EXPECT_EQ(lowpassGainHf(kOpenLowpassHz), 1);
    EXPECT_EQ(lowpassGainHf(30000), 1);
    // Expects about 0.725, not 0.7071: the curve is scaled so that the open cutoff gives exactly
    // 1, and it stays at 1 above that.
    EXPECT_NEAR(lowpassGainHf(5000), 0.7071f / 0.9751f, 1e-3);
    EXPECT_LT(lowpassGainHf(500), 0.11f);
    EXPECT_LT(lowpassGainHf(500), lowpassGainHf(1000));
}
