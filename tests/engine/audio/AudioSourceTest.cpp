/*
 * Plays sounds through a stepped World and checks what the recording backend was told, so that no
 * sound device is needed except in the last test. AudioWorld sets up the content folder, the
 * mixer, the log and the world for a test. Starting a sound adds to the played list at once, while
 * changes to a source's fields, its object or the listener are checked after the next step. Time
 * passes only through steps, and the half-second clip lasts 30 of them at normal pitch.
 */
#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/ContentError.h"
#include "engine/scene/Assets.h"
#include "support/Run.h"

using namespace engine;
using namespace audiotest;

namespace {

constexpr double kFrame = 1.0 / 60;

const char* kMixer = R"({
  "groups": [{"name": "Master"}, {"name": "SFX", "parent": "Master"}, {"name": "Music", "parent": "Master"}],
  "exposed": {"sfxVol": "SFX", "musicVol": "Music"}
})";

// A content folder with a mixer and two clips, and a world on it.
struct AudioWorld {
    // Members are destroyed in reverse order: the world goes first, while the assets and log its
    // config points to still exist, and the folder goes last.
    testing_support::TempDir dir;
    std::unique_ptr<Assets> assets;
    Log log;
    std::unique_ptr<World> world;

    AudioWorld() {
        registerAudioTypes();
        WavLayout hit;
        hit.samples = sine(1000, 0.5, 22050);  // half a second
        dir.write("audio/Hit.wav", wavBytes(hit));
        dir.write("audio/Main.mixer.json", kMixer);
        assets = std::make_unique<Assets>(dir.path());
        log.setSink([](std::string_view) {});
        log.setCapture(true);
        WorldConfig config;
        config.assets = assets.get();
        config.log = &log;
        world = std::make_unique<World>(config);
    }
    World& w() { return *world; }
    const AudioClip& hit() { return assets->get<AudioClip>("audio/Hit.wav"); }
    // recording() is dereferenced without a check, so call this only while the recording backend
    // is in use.
    RecordingAudioBackend& rec() { return *audioOf(*world).recording(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world->step(kFrame);
    }
    // A source on a new object, fields set before it wakes.
    AudioSource& source(const std::string& name, Vec3 at = Vec3(0), bool playOnAwake = false) {
        Object& o = world->createObject(name);
        o.setActive(false);
        o.setPosition(at);
        auto& s = o.addComponent<AudioSource>();
        s.clip = {&hit(), "audio/Hit.wav"};
        // Set in either case, since a source starts playing when it wakes unless told otherwise,
        // as the scene test relies on.
        s.playOnAwake = playOnAwake;
        o.setActive(true);
        return s;
    }
};

}  // namespace

TEST(AudioSource, OneShotsAtAPointAreRecordedThroughSfx) {
    AudioWorld a;
    // Moves the clock off zero, so the frame 3 and the 3/60 s recorded below can be told from
    // unset values.
    a.steps(3);
    audioOf(a.w()).mainMixer().setFloat("sfxVol", -6.0206f);
    playClipAtPoint(a.w(), a.hit(), Vec3(1, 2, 3), 0.8f);
    playClipAtPoint(a.w(), a.hit(), Vec3(-4, 0, 9));  // overlapping, not queued
    const auto& played = a.rec().played();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].clip, "Hit");
    EXPECT_EQ(played[0].kind, VoiceKind::OneShot);
    EXPECT_EQ(played[0].group, "SFX");
    EXPECT_EQ(played[0].position, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(played[0].volume, 0.8f);
    // volume is what the caller asked for; gain also takes in the mixer: 0.8 * 0.5 from sfxVol at
    // -6.0206 dB is 0.4.
    EXPECT_NEAR(played[0].gain, 0.4f, 1e-4);
    EXPECT_EQ(played[0].spatialBlend, 1);
    EXPECT_EQ(played[0].frame, 3);
    EXPECT_NEAR(played[0].time, 3 * kFrame, 1e-6);
    EXPECT_EQ(played[1].position, Vec3(-4, 0, 9));
    EXPECT_EQ(a.rec().activeVoices(), 2u);
    // They end after the clip's half second.
    a.steps(29);
    EXPECT_EQ(a.rec().activeVoices(), 2u);
    a.steps(1);
    EXPECT_EQ(a.rec().activeVoices(), 0u);
    EXPECT_EQ(a.rec().countPlayed("Hit"), 2u);
}

TEST(AudioSource, PlayStopPauseAndLoop) {
    AudioWorld a;
    AudioSource& s = a.source("speaker", Vec3(0, 1, 0));
    EXPECT_TRUE(a.rec().played().empty());  // playOnAwake off
    EXPECT_FALSE(s.isPlaying());

    s.play();
    EXPECT_TRUE(s.isPlaying());
    ASSERT_EQ(a.rec().played().size(), 1u);
    EXPECT_EQ(a.rec().played()[0].kind, VoiceKind::Source);
    EXPECT_EQ(a.rec().played()[0].group, "Master");  // no output named
    a.steps(30);
    EXPECT_FALSE(s.isPlaying());  // a clip that does not loop ends

    s.loop = true;
    s.play();
    // 1.5 s, three times the clip's length, so only a looping voice is still going.
    a.steps(90);
    EXPECT_TRUE(s.isPlaying());
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    a.steps(60);
    s.unPause();
    EXPECT_TRUE(s.isPlaying());
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(a.rec().activeVoices(), 0u);

    // Play again restarts: one voice, not two.
    s.play();
    s.play();
    EXPECT_EQ(a.rec().activeVoices(), 1u);
    // One play before looping, one with it and the two just above; unPause resumes the old voice
    // and adds nothing to the list.
    EXPECT_EQ(a.rec().countPlayed("Hit"), 4u);

    // Without a clip nothing plays; a disabled source plays nothing.
    s.clip = {};
    // The looping voice still runs here, so a play without a clip must also end the voice it would
    // replace.
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(a.rec().activeVoices(), 0u);
    // The clip goes back in first, so that being disabled is the only thing left to keep the
    // source silent.
    s.clip = {&a.hit(), "audio/Hit.wav"};
    s.setEnabled(false);
    s.play();
    EXPECT_EQ(a.rec().activeVoices(), 0u);
}

TEST(AudioSource, FieldsFollowEveryFrameAndTheSourceStopsWithItsObject) {
    AudioWorld a;
    AudioSource& s = a.source("speaker", Vec3(0, 0, 5));
    s.output = "Music";
    s.loop = true;
    s.volume = 0.5f;
    s.spatialBlend = 1;
    s.play();
    auto clip2 = sineClip("Chime", 500, 2);
    s.playOneShot(*clip2, 0.5f);
    ASSERT_EQ(a.rec().played().size(), 2u);
    EXPECT_EQ(a.rec().played()[1].kind, VoiceKind::OneShot);
    EXPECT_EQ(a.rec().played()[1].group, "Music");
    // The shot's scale times the source's volume: 0.5 * 0.5. The scale is remembered, so with the
    // volume at 0.2 the same shot is later at 0.1.
    EXPECT_FLOAT_EQ(a.rec().played()[1].volume, 0.25f);

    s.object().setPosition(Vec3(3, 0, 5));
    s.volume = 0.2f;
    s.pitch = 2;
    a.steps(1);
    // Voices are numbered from 1 in the order they started: the source's own voice, then the
    // one-shot.
    const VoiceSettings* main = a.rec().voiceSettings(1);
    const VoiceSettings* shot = a.rec().voiceSettings(2);
    ASSERT_TRUE(main && shot);
    EXPECT_EQ(main->position, Vec3(3, 0, 5));
    EXPECT_FLOAT_EQ(main->volume, 0.2f);
    EXPECT_FLOAT_EQ(main->pitch, 2);
    EXPECT_TRUE(main->loop);
    EXPECT_FLOAT_EQ(shot->volume, 0.1f);  // still scaled
    EXPECT_FALSE(shot->loop);
    s.mute = true;
    a.steps(1);
    // Muting sets the volume to 0 but keeps the voice, which still has settings to read.
    EXPECT_EQ(a.rec().voiceSettings(1)->volume, 0);

    // Both voices must end with the object, the two-second one-shot included.
    a.w().destroy(s.object());
    a.steps(1);
    EXPECT_EQ(a.rec().activeVoices(), 0u);
}

TEST(AudioSource, UnknownOutputGroupPlaysThroughMasterAndSaysSoOnce) {
    AudioWorld a;
    AudioSource& s = a.source("speaker");
    s.output = "Voices";
    s.play();
    // A second play meets the same unknown group but must not log again.
    s.play();
    EXPECT_EQ(a.rec().played().back().group, "Master");
    ASSERT_EQ(a.log.captured().size(), 1u);
    EXPECT_EQ(
        a.log.captured()[0],
        "audio: mixer audio/Main.mixer.json has no group \"Voices\"; speaker plays through Master");
}

TEST(AudioSource, ScenesAuthorSourcesThatPlayOnAwake) {
    AudioWorld a;
    a.dir.write("scenes/Run.json", R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "clip": "audio/Hit.wav", "output": "Music",
         "mixer": "audio/Main.mixer.json", "loop": true, "volume": 0.7}]}]})");
    a.w().loadSceneNow("Run");
    // Loading alone wakes the source: the JSON leaves out playOnAwake and no step has run, yet one
    // voice is recorded.
    ASSERT_EQ(a.rec().played().size(), 1u);
    EXPECT_EQ(a.rec().played()[0].group, "Music");
    EXPECT_TRUE(a.rec().played()[0].loop);
    EXPECT_FLOAT_EQ(a.rec().played()[0].volume, 0.7f);
    auto* s = a.w().findFirst<AudioSource>();
    ASSERT_TRUE(s);
    a.steps(120);
    EXPECT_TRUE(s->isPlaying());

    struct Case {
        const char* component;
        const char* message;
    };
    // An authored output is checked against its mixer while loading and refused, unlike an output
    // set from code, which falls back to Master with a log line.
    const Case bad[] = {
        {R"({"type": "AudioSource", "clip": "audio/Nope.wav"})",
         "scenes/Bad.json: /objects/0/components/0/clip: unknown asset \"audio/Nope.wav\""},
        {R"({"type": "AudioSource", "mixer": "audio/Main.mixer.json", "output": "Voices"})",
         "scenes/Bad.json: /objects/0/components/0/output: mixer audio/Main.mixer.json has no "
         "group \"Voices\""},
        {R"({"type": "AudioSource", "volume": 1.5})",
         "scenes/Bad.json: /objects/0/components/0/volume: expected 0 to 1"},
        {R"({"type": "AudioSource", "spatialBlend": -1})",
         "scenes/Bad.json: /objects/0/components/0/spatialBlend: expected 0 (2D) to 1 (3D)"},
    };
    for (const Case& c : bad) {
        // Wraps the component as the first of the first object, which is why the paths in the
        // messages begin /objects/0/components/0.
        a.dir.write("scenes/Bad.json",
                    std::string(R"({"objects": [{"components": [)") + c.component + "]}]}");
        try {
            a.w().loadSceneNow("Bad");
            ADD_FAILURE() << "loaded " << c.component;
        } catch (const ContentError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(AudioSource, TheListenerFollowsItsObjectOrTheMainCamera) {
    AudioWorld a;
    a.steps(1);
    EXPECT_EQ(a.rec().listener().position, Vec3(0));  // nobody hears: the origin

    Object& camera = a.w().createObject("Main Camera");
    camera.setTag("MainCamera");
    camera.setPosition(Vec3(0, 3, -6));
    a.steps(1);
    EXPECT_EQ(a.rec().listener().position, Vec3(0, 3, -6));

    Object& head = a.w().createObject("Head");
    head.setPosition(Vec3(2, 1, 0));
    head.setEulerAngles(Vec3(0, 90, 0));  // facing +x
    // An enabled listener takes over from the main camera, which is still there.
    auto& listener = head.addComponent<AudioListener>();
    a.steps(1);
    EXPECT_EQ(a.rec().listener().position, Vec3(2, 1, 0));
    EXPECT_NEAR(a.rec().listener().forward.x, 1, 1e-5);
    EXPECT_NEAR(a.rec().listener().up.y, 1, 1e-5);
    head.setPosition(Vec3(2, 1, 7));
    a.steps(1);
    EXPECT_EQ(a.rec().listener().position, Vec3(2, 1, 7));

    // With the listener off, the position falls back to the camera's, not to the origin or the
    // last place heard.
    listener.setEnabled(false);
    a.steps(1);
    EXPECT_EQ(a.rec().listener().position, Vec3(0, 3, -6));
}

TEST(AudioSource, RealDeviceOpensOrFallsBackSilentlyWithOneLogLine) {
    // A device that does not exist: silent, one line.
    {
        AudioWorld a;
        EXPECT_FALSE(useRealAudioDevice(a.w(), "no such sound device"));
        EXPECT_NE(audioOf(a.w()).recording(), nullptr);
        ASSERT_EQ(a.log.captured().size(), 1u);
        EXPECT_EQ(a.log.captured()[0],
                  "audio: no sound device (the device \"no such sound device\" cannot be opened); "
                  "playing silently");
        playClipAtPoint(a.w(), a.hit(), Vec3(0));
        a.steps(2);
        EXPECT_EQ(a.rec().countPlayed("Hit"), 1u);
        EXPECT_EQ(a.log.captured().size(), 1u);
    }
    // The default device (the tests run with ALSOFT_DRIVERS=null): it opens, or
    // the machine has none and says so in one line.
    AudioWorld a;
    // Started on the recording backend before the switch, so the check below can tell whether a
    // playing voice moves over to the device.
    AudioSource& music = a.source("music");
    music.loop = true;
    music.play();
    const bool opened = useRealAudioDevice(a.w());
    if (opened) {
        EXPECT_EQ(audioOf(a.w()).backend().name(), "OpenAL");
        EXPECT_TRUE(a.log.captured().empty());
        EXPECT_TRUE(music.isPlaying());  // carried over to the device
    } else {
        EXPECT_EQ(a.log.captured().size(), 1u);
    }
    // From here either backend may be in place, so the last check uses the source and not rec().
    playClipAtPoint(a.w(), a.hit(), Vec3(1, 0, 0));
    a.steps(3);
    EXPECT_TRUE(music.isPlaying());
}
