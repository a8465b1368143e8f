// The silent backend keeps the latest played events, oldest first, and the
// voices that have not ended.
#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "engine/audio/RecordingAudioBackend.h"

using namespace engine;

namespace {

// Starts voices stamped with a frame number and checks which events and voices the silent backend
// still holds. There is no device to play them, so advance() moves their time on: a voice goes
// when its clip's length has been advanced or it is stopped, and a looping one stays.
VoiceId start(RecordingAudioBackend& rec, const AudioClip& clip, int64_t frame, bool loop = false) {
    VoiceStart s;
    s.clip = &clip;
    s.frame = frame;
    s.settings.loop = loop;
    return rec.startVoice(s);
}

TEST(RecordingBackend, KeepsTheLatestEventsInTheOrderTheyPlayed) {
    RecordingAudioBackend rec;
    const auto clip = audiotest::sineClip("Beep", 440, 0.1);
    const size_t extra = 5;
    // The frame is the start's index, so with five starts too many, frames 0 to 4 must be dropped
    // and 5 come first.
    for (size_t i = 0; i < RecordingAudioBackend::kMaxEvents + extra; ++i)
        start(rec, *clip, static_cast<int64_t>(i));
    const auto& played = rec.played();
    ASSERT_EQ(played.size(), RecordingAudioBackend::kMaxEvents);
    EXPECT_EQ(played.front().frame, static_cast<int64_t>(extra));
    EXPECT_EQ(played.back().frame,
              static_cast<int64_t>(RecordingAudioBackend::kMaxEvents + extra - 1));
    int64_t expected = static_cast<int64_t>(extra);
    for (const PlayedEvent& e : played) {
        ASSERT_EQ(e.frame, expected);
        EXPECT_EQ(e.clip, "Beep");
        ++expected;
    }
    EXPECT_EQ(rec.countPlayed("Beep"), RecordingAudioBackend::kMaxEvents);
    rec.clearPlayed();
    EXPECT_TRUE(rec.played().empty());
    start(rec, *clip, 99);
    ASSERT_EQ(rec.played().size(), 1u);
    EXPECT_EQ(rec.played()[0].frame, 99);
}

TEST(RecordingBackend, VoicesEndByTheirClipUnlessStoppedOrLooping) {
    RecordingAudioBackend rec;
    const auto clip = audiotest::sineClip("Beep", 440, 0.5);
    const VoiceId a = start(rec, *clip, 0);
    const VoiceId b = start(rec, *clip, 0, true);
    const VoiceId c = start(rec, *clip, 0);
    rec.stopVoice(c);
    EXPECT_TRUE(rec.voicePlaying(a));
    EXPECT_TRUE(rec.voicePlaying(b));
    EXPECT_FALSE(rec.voicePlaying(c));
    rec.pauseVoice(a, true);
    rec.advance(1.0);
    EXPECT_TRUE(rec.voicePlaying(a)) << "paused voices do not move on";
    rec.pauseVoice(a, false);
    // The second spent paused counted for nothing; these 0.6 s alone pass the 0.5 s clip.
    rec.advance(0.6);
    EXPECT_FALSE(rec.voicePlaying(a));
    // The settings go with the voice, so a caller must expect null once it has ended.
    EXPECT_EQ(rec.voiceSettings(a), nullptr);
    ASSERT_NE(rec.voiceSettings(b), nullptr);
    EXPECT_TRUE(rec.voiceSettings(b)->loop);
    EXPECT_EQ(rec.activeVoices(), 1u);
}

}  // namespace
