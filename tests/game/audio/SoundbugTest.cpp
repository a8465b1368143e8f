// The run scene's sound list: effects played by name at the main camera, and
// the music started once the track has loaded, at the earliest 0.5 s after
// the scene began. Heard on the silent recording backend.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/World.h"
#include "game/audio/Soundbug.h"
#include "game/track/PatternystemScrip.h"

using game::Soundbug;

namespace {

// Builds a small world with a track, a tagged camera and a sound list, steps it in fixed frames
// and reads back what was recorded. SoundScene does the set-up and takes the first step in its
// constructor, so a test begins with the sound list already started. The effect tests call
// PlayingSound directly and look at the recorded events or the log. The music test calls nothing
// on the list; it sets loadingComplete on the track between frames and lets time run.
constexpr double kDt = 1.0 / 60;

// Members are destroyed in reverse order, so the world goes before the log and the clips it points
// to; keep it declared after them. The raw pointers refer to things living in the world and own
// nothing.
struct SoundScene {
    std::vector<std::unique_ptr<engine::AudioClip>> clips;  // outlive the world
    engine::Log log;
    std::unique_ptr<engine::World> world;
    Soundbug* sounds = nullptr;
    game::PatternystemScrip* track = nullptr;
    engine::Object* camera = nullptr;

    // `entries`: (clip name, sound name) pairs, in list order.
    explicit SoundScene(const std::vector<std::pair<std::string, std::string>>& entries,
                        bool loaded = true) {
        // The empty sink keeps log lines off the output, while capture keeps them readable for the
        // tests.
        log.setSink([](std::string_view) {});
        log.setCapture(true);
        world = std::make_unique<engine::World>(engine::WorldConfig{1, nullptr, nullptr, &log});
        engine::Object& idle = world->createObject("Track");
        // Made inactive before the component is added: the track serves here as the holder of
        // loadingComplete, which the tests set by hand.
        idle.setActive(false);
        track = &idle.addComponent<game::PatternystemScrip>();
        track->loadingComplete = loaded;
        // The instance is static, so each new scene must point it at its own track; the table
        // tests build several scenes in a row.
        game::PatternystemScrip::instance = track;
        camera = &world->createObject("Main Camera");
        camera->setTag("MainCamera");
        // Away from zero on all three axes, so a sound left at the origin would fail the position
        // check.
        camera->setPosition({0.5f, 2.5f, -4});
        sounds = &world->createObject("Sounds").addComponent<Soundbug>();
        // The binding named clip hides the member function, hence this-> in the call. The pair
        // {"StepA", "Step"} becomes a clip StepA with the path audio/StepA.wav, listed under the
        // name Step.
        for (const auto& [clip, name] : entries)
            sounds->sound_List.push_back({{this->clip(clip), "audio/" + clip + ".wav"}, name});
        // The first frame starts the sound list; the log is cleared after it, so a test sees just
        // the lines it causes itself.
        world->step(kDt);
        log.clearCaptured();
    }
    // Makes a silent mono clip at 8000 samples a second: the default 0.01 s gives 80 samples. The
    // returned pointer stays good when the vector grows, because the clip itself sits on the heap.
    const engine::AudioClip* clip(const std::string& name, double seconds = 0.01) {
        clips.push_back(engine::AudioClip::fromSamples(
            name, 8000, 1, std::vector<int16_t>(static_cast<size_t>(8000 * seconds), 0)));
        return clips.back().get();
    }
    // The pointer is dereferenced unchecked, so the world's audio must be running on the recording
    // backend.
    engine::RecordingAudioBackend& recording() { return *engine::audioOf(*world).recording(); }
};

}  // namespace

TEST(Soundbug, ANameNotInTheListPlaysNothing) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* name;
    } cases[] = {
        {"empty list", {}, "Jump"},
        {"five entries without it",
         {{"A", "Step"}, {"B", "Roll"}, {"C", "GetCoin"}, {"D", "HitOBJ"}, {"E", "GetItem"}},
         "Jump"},
        {"letter case differs", {{"A", "Step"}}, "step"},
        {"upper case", {{"A", "Step"}}, "STEP"},
        {"trailing space", {{"A", "Step"}}, "Step "},
        {"empty name", {{"A", "Step"}}, ""},
    };
    for (const Case& c : cases) {
        SoundScene s(c.entries);
        s.sounds->PlayingSound(c.name);
        // The extra frame gives a sound or log line that comes late the chance to show up.
        s.world->step(kDt);
        EXPECT_EQ(s.recording().played().size(), 0u) << c.what;
        EXPECT_EQ(s.log.captured().size(), 0u) << c.what << ": nothing logged";
    }
}

TEST(Soundbug, PlaysTheFirstEntryOfTheNameOnceAtTheMainCamera) {
    SoundScene s({{"Coin", "GetCoin"}, {"StepA", "Step"}, {"StepB", "Step"}});
    s.sounds->PlayingSound("Step");
    s.sounds->PlayingSound("Step");
    s.sounds->PlayingSound("GetCoin");
    // No frame is stepped between the requests and this check, so PlayingSound has to start its
    // sound within the call.
    const auto& played = s.recording().played();
    ASSERT_EQ(played.size(), 3u) << "overlapping requests overlap";
    EXPECT_EQ(played[0].clip, "StepA");
    EXPECT_EQ(played[1].clip, "StepA");
    EXPECT_EQ(played[2].clip, "Coin");
    EXPECT_EQ(s.recording().countPlayed("StepB"), 0u);
    for (const engine::PlayedEvent& e : played) {
        EXPECT_EQ(e.kind, engine::VoiceKind::OneShot);
        EXPECT_EQ(e.position, engine::Vec3(0.5f, 2.5f, -4));
        EXPECT_EQ(e.volume, 1);
    }
    // The camera moves: the next sound is placed where it is now.
    s.camera->setPosition({1, 2, 30});
    s.sounds->PlayingSound("GetCoin");
    EXPECT_EQ(s.recording().played().back().position, engine::Vec3(1, 2, 30));
}

TEST(Soundbug, TheMusicWaitsHalfASecondAndForTheTrack) {
    struct Case {
        const char* what;
        double loadedAt;  // game time at which loading completes; 0: before the scene
    } cases[] = {{"loaded before", 0}, {"loaded at 0.3 s", 0.3}, {"loaded at 1.2 s", 1.2}};
    for (const Case& c : cases) {
        SoundScene s({{"Step", "Step"}}, c.loadedAt == 0);
        const double began = s.world->time().time;  // the sound list started in that frame
        auto& music = s.world->createObject("Music").addComponent<engine::AudioSource>();
        music.playOnAwake = false;
        // Needed by the isPlaying check at the end: the clip lasts 1 s and in the first two cases
        // starts about 0.5 s into a 2 s run.
        music.loop = true;
        music.clip = {s.clip("Theme", 1), "audio/Theme.wav"};
        // Set after the list's first frame, which is early enough because the music is not due
        // before 0.5 s.
        s.sounds->bgmSound = &music;
        double loadedFrameTime = -1;
        // 120 frames are 2 s, enough to pass the latest loading time of 1.2 s and to reveal a
        // second start.
        for (int i = 0; i < 120; ++i) {
            if (!s.track->loadingComplete && s.world->time().time >= c.loadedAt) {
                s.track->loadingComplete = true;
                // The flag is set before the step, and the step moves time on by one frame, so the
                // first frame to see it has this time.
                loadedFrameTime = s.world->time().time + kDt;
            }
            s.world->step(kDt);
        }
        const auto themes = s.recording().played("Theme");
        ASSERT_EQ(themes.size(), 1u) << c.what << ": started once";
        const double at = themes[0].time;
        EXPECT_GE(at - began, 0.5 - 1e-6) << c.what << ": not before 0.5 s";
        // Whichever condition is met last decides the start. Loading at 0.3 s is over before the
        // half second is, so that case is judged like the one loaded beforehand.
        if (c.loadedAt > 0.5)
            EXPECT_NEAR(at, loadedFrameTime, 1e-6)
                << c.what << ": in the first frame loading is complete";
        else
            EXPECT_LT(at - began, 0.5 + kDt) << c.what << ": as soon as 0.5 s have passed";
        EXPECT_TRUE(music.isPlaying()) << c.what;
    }
}
