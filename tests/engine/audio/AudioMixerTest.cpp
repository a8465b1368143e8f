/*
 * Exercises the mixer from JSON text to the gains a backend receives: parsing, refusal of bad
 * files, the tree of groups, exposed parameters, and snapshots. A mixer asset holds the authored
 * levels, and a MixerInstance on top of it holds the parameters and the running mix. One test
 * builds an instance by hand, while those that need a World write the same JSON to a temporary
 * folder and get the instance from the world's audio. Transitions of more than 0 seconds move on
 * only as the world is stepped.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/ContentError.h"
#include "engine/scene/Assets.h"
#include "support/Run.h"

using namespace engine;
using nlohmann::json;

namespace {

// Transitions are timed in steps of this length: 30 steps are half a second.
constexpr double kFrame = 1.0 / 60;

// Voice hangs two levels below Master, so gains must multiply through SFX. Paused puts Music at
// -26 dB, 20 below its authored -6, and cuts Master at 1000 Hz; Unpaused names no group and so
// means the authored levels.
const char* kMainMixer = R"({
  "groups": [
    {"name": "Master"},
    {"name": "SFX", "parent": "Master"},
    {"name": "Music", "parent": "Master", "volume": -6},
    {"name": "Voice", "parent": "SFX"}
  ],
  "exposed": {"sfxVol": "SFX", "musicVol": "Music", "masterVol": "Master"},
  "snapshots": {
    "Unpaused": {},
    "Paused": {"Master": {"lowpass": 1000}, "Music": {"volume": -26}}
  },
  "defaultSnapshot": "Unpaused"
})";

std::unique_ptr<AudioMixer> mainMixer() {
    return AudioMixer::fromJson(json::parse(kMainMixer), "audio/Main.mixer.json");
}

}  // namespace

TEST(AudioMixer, DecibelsToGain) {
    // Gain is 10^(dB / 20), so -20 gives 0.1 and 6.0206 gives 2. At -80 and below it is exactly 0:
    // the jump lies between -79.9, still about 0.0001, and -80.
    const std::pair<float, float> cases[] = {
        {0, 1},   {-6.0206f, 0.5f}, {-20, 0.1f}, {6.0206f, 2}, {-79.9f, 1.0116e-4f},
        {-80, 0}, {-120, 0},
    };
    for (auto [db, gain] : cases)
        EXPECT_NEAR(dbToGain(db), gain, gain * 1e-3 + 1e-7) << db << " dB";
}

TEST(AudioMixer, ReadsGroupsParametersAndSnapshots) {
    auto m = mainMixer();
    ASSERT_EQ(m->groups().size(), 4u);
    EXPECT_EQ(m->groups()[0].parent, -1);
    EXPECT_EQ(m->groups()[m->groupIndex("Voice")].parent, m->groupIndex("SFX"));
    EXPECT_EQ(m->exposed()[m->exposedIndex("musicVol")].group, m->groupIndex("Music"));
    EXPECT_EQ(m->snapshots()[m->defaultSnapshot()].name, "Unpaused");
    // A snapshot's unnamed groups keep their authored levels.
    const auto& paused = m->snapshots()[m->snapshotIndex("Paused")];
    EXPECT_FLOAT_EQ(paused.levels[m->groupIndex("Master")].lowpassHz, 1000);
    EXPECT_FLOAT_EQ(paused.levels[m->groupIndex("Music")].volumeDb, -26);
    EXPECT_FLOAT_EQ(paused.levels[m->groupIndex("Music")].lowpassHz, kOpenLowpassHz);
    const auto& unpaused = m->snapshots()[m->snapshotIndex("Unpaused")];
    EXPECT_FLOAT_EQ(unpaused.levels[m->groupIndex("Music")].volumeDb, -6);
}

TEST(AudioMixer, RefusesBadMixerFiles) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each text breaks one rule, and the message must name the file, the place as a JSON pointer,
    // and the fault. A parent has to be listed before its child, which rules out cycles: A naming
    // a later B is refused though B exists. A default snapshot is only demanded when there are
    // snapshots, so the cases without any reach their own fault.
    const Case cases[] = {
        {R"([])", "m.json: /: expected an object, found array"},
        {R"({"groups": []})", "m.json: /groups: expected a non-empty list of groups"},
        {R"({"groups": [{"name": "Master"}], "extra": 1})", "m.json: /extra: unknown key"},
        {R"({"groups": [{"name": "Master", "parent": "X"}]})",
         "m.json: /groups/0/parent: the first group is the root and has no parent"},
        {R"({"groups": [{"name": "Master"}, {"name": "SFX"}]})",
         "m.json: /groups/1: missing \"parent\" (only the first group is the root)"},
        {R"({"groups": [{"name": "Master"}, {"name": "A", "parent": "B"}, {"name": "B", "parent": "Master"}]})",
         "m.json: /groups/1/parent: no earlier group named \"B\""},
        {R"({"groups": [{"name": "Master"}, {"name": "Master", "parent": "Master"}]})",
         "m.json: /groups/1/name: a second group named \"Master\""},
        {R"({"groups": [{"name": "Master", "volume": "loud"}]})",
         "m.json: /groups/0/volume: expected a number, found string"},
        {R"({"groups": [{"name": "Master", "volume": 30}]})",
         "m.json: /groups/0/volume: expected -80 to 20 dB"},
        {R"({"groups": [{"name": "Master"}], "exposed": {"sfxVol": "SFX"}})",
         "m.json: /exposed/sfxVol: no group named \"SFX\""},
        {R"({"groups": [{"name": "Master"}], "snapshots": {"P": {"Music": {}}}, "defaultSnapshot": "P"})",
         "m.json: /snapshots/P/Music: no group named \"Music\""},
        {R"({"groups": [{"name": "Master"}], "snapshots": {"P": {"Master": {"lowpass": 5}}}, "defaultSnapshot": "P"})",
         "m.json: /snapshots/P/Master/lowpass: expected 10 to 22000 Hz"},
        {R"({"groups": [{"name": "Master"}], "snapshots": {"P": {"Master": {"pitch": 1}}}, "defaultSnapshot": "P"})",
         "m.json: /snapshots/P/Master/pitch: unknown key"},
        {R"({"groups": [{"name": "Master"}], "snapshots": {"P": {}}})",
         "m.json: /: missing \"defaultSnapshot\" (the mix before any transition)"},
        {R"({"groups": [{"name": "Master"}], "snapshots": {"P": {}}, "defaultSnapshot": "Q"})",
         "m.json: /defaultSnapshot: no snapshot named \"Q\""},
        // Keys are shown escaped: a NUL would end the line early.
        {R"({"groups": [{"name": "Master"}], "exposed": {"sfx\u0000Vol": "SFX"}})",
         "m.json: /exposed/sfx\\u0000Vol: no group named \"SFX\""},
    };
    for (const Case& c : cases) {
        try {
            // The texts must be valid JSON: a syntax error would throw the parser's own exception,
            // which the catch below does not take.
            AudioMixer::fromJson(json::parse(c.text), "m.json");
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const ContentError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(AudioMixer, ExposedParametersSetGroupVolumesInDecibels) {
    auto asset = mainMixer();
    MixerInstance m(*asset);
    const int sfx = asset->groupIndex("SFX"), voice = asset->groupIndex("Voice"),
              music = asset->groupIndex("Music"), master = asset->groupIndex("Master");
    // Starts away from 0 to show that getFloat writes it. A parameter is an offset on top of the
    // authored level, so it begins at 0.
    float v = 99;
    EXPECT_TRUE(m.getFloat("sfxVol", &v));
    EXPECT_EQ(v, 0);
    EXPECT_FLOAT_EQ(m.gain(sfx), 1);
    EXPECT_NEAR(m.gain(music), 0.501f, 1e-3);  // the authored -6 dB

    EXPECT_TRUE(m.setFloat("sfxVol", -20));
    EXPECT_TRUE(m.getFloat("sfxVol", &v));
    EXPECT_EQ(v, -20);
    EXPECT_NEAR(m.gain(sfx), 0.1f, 1e-5);
    EXPECT_NEAR(m.gain(voice), 0.1f, 1e-5);  // a child follows its parent
    EXPECT_FLOAT_EQ(m.gain(master), 1);
    EXPECT_NEAR(m.gain(music), 0.501f, 1e-3);

    EXPECT_TRUE(m.setFloat("masterVol", -6.0206f));
    // Gains multiply down the tree: 0.5 for Master times 0.1 for SFX times 1 for Voice is 0.05.
    EXPECT_NEAR(m.gain(voice), 0.05f, 1e-4);

    EXPECT_TRUE(m.setFloat("musicVol", -80));
    EXPECT_EQ(m.gain(music), 0);
    EXPECT_TRUE(m.setFloat("musicVol", -200));  // clamped to silence
    EXPECT_TRUE(m.getFloat("musicVol", &v));
    EXPECT_EQ(v, kSilentDb);
    EXPECT_TRUE(m.setFloat("sfxVol", 50));
    EXPECT_TRUE(m.getFloat("sfxVol", &v));
    EXPECT_EQ(v, kMaxDb);

    v = 7;
    EXPECT_FALSE(m.setFloat("SfxVol", 0));  // names are exact
    // Voice is a group but has no exposed parameter, so the name is unknown, and the failed read
    // must leave the 7 in v.
    EXPECT_FALSE(m.getFloat("voiceVol", &v));
    EXPECT_EQ(v, 7);
}

TEST(AudioMixer, SnapshotTransitionsRunInRealTimeWhileGameTimeIsFrozen) {
    testing_support::TempDir dir;
    dir.write("audio/Main.mixer.json", kMainMixer);
    Assets assets(dir.path());
    WorldConfig config;
    config.assets = &assets;
    World w(config);
    Audio& audio = audioOf(w);
    MixerInstance& m = audio.mainMixer();
    EXPECT_EQ(&m.mixer(), &assets.get<AudioMixer>("audio/Main.mixer.json"));
    const int master = m.mixer().groupIndex("Master"), music = m.mixer().groupIndex("Music");
    EXPECT_EQ(m.snapshot(), "Unpaused");

    // Freezes game time before anything steps, so only real time can carry the transition.
    w.time().timeScale = 0;
    EXPECT_FALSE(m.transitionTo("Pause", 1));
    EXPECT_TRUE(m.transitionTo("Paused", 1));
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    EXPECT_EQ(w.time().time, 0);
    EXPECT_TRUE(m.transitioning());
    // Halfway: volume halfway in dB, cutoff halfway in octaves.
    EXPECT_NEAR(m.ownLevel(music).volumeDb, -16, 1e-3);
    // Halfway in octaves is the geometric mean of the two cutoffs, not their average.
    EXPECT_NEAR(m.ownLevel(master).lowpassHz, std::sqrt(1000.0 * kOpenLowpassHz), 1);
    EXPECT_NEAR(m.lowpassHz(music), m.ownLevel(master).lowpassHz,
                1e-3);  // a parent's filter counts
    const RecordingAudioBackend* rec = audio.recording();
    ASSERT_TRUE(rec);
    // The backend gets the gain for the whole path to the root; Master stands at 0 dB, so Music's
    // own -16 is all of it.
    EXPECT_NEAR(rec->groupGain("Music"), dbToGain(-16), 1e-4);

    for (int i = 0; i < 30; ++i) w.step(kFrame);
    EXPECT_FALSE(m.transitioning());
    EXPECT_FLOAT_EQ(m.ownLevel(music).volumeDb, -26);
    EXPECT_FLOAT_EQ(m.ownLevel(master).lowpassHz, 1000);
    GroupLevels levels;
    // Paused does not name SFX, so its 1000 Hz comes from Master alone, and its gain stays 1.
    ASSERT_TRUE(rec->groupLevels("SFX", &levels));
    EXPECT_FLOAT_EQ(levels.lowpassHz, 1000);
    EXPECT_FLOAT_EQ(levels.gain, 1);

    // Turned back mid-way, a transition starts from where the mix stands.
    EXPECT_TRUE(m.transitionTo("Unpaused", 0.5f));
    for (int i = 0; i < 15; ++i) w.step(kFrame);
    EXPECT_NEAR(m.ownLevel(music).volumeDb, -16, 1e-3);
    // Leaves from -16, not from Unpaused's -6: half of the way to -26 is then -21, where a start
    // at -6 would give -16 again.
    EXPECT_TRUE(m.transitionTo("Paused", 1));
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    EXPECT_NEAR(m.ownLevel(music).volumeDb, -21, 1e-3);
    // 0 seconds is at once.
    EXPECT_TRUE(m.transitionTo("Unpaused", 0));
    // No step comes between the call and this check, so a transition of 0 seconds takes effect
    // inside the call.
    EXPECT_FLOAT_EQ(m.ownLevel(music).volumeDb, -6);
    EXPECT_TRUE(m.transitionTo("Paused", 0));
    EXPECT_FLOAT_EQ(m.ownLevel(music).volumeDb, -26);
    // A parameter adds to the snapshot's level.
    EXPECT_TRUE(m.setFloat("musicVol", -4));
    EXPECT_FLOAT_EQ(m.ownLevel(music).volumeDb, -30);
}

TEST(AudioMixer, SnapshotFieldsNameMixerAndSnapshot) {
    testing_support::TempDir dir;
    dir.write("audio/Main.mixer.json", kMainMixer);
    Assets assets(dir.path());
    WorldConfig config;
    config.assets = &assets;
    World w(config);

    LoadContext ctx("scenes/Menu.json", &assets, &w);
    MixerSnapshotRef ref;
    // The text before # is the path of the mixer asset and the text after it the snapshot. The
    // scene path in ctx is what the faults below begin with.
    Codec<MixerSnapshotRef>::load(ref, "audio/Main.mixer.json#Paused", ctx);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref.mixer, &assets.get<AudioMixer>("audio/Main.mixer.json"));
    EXPECT_EQ(ref.name, "Paused");
    EXPECT_EQ(Codec<MixerSnapshotRef>::dump(ref), "audio/Main.mixer.json#Paused");
    // Acts on the world's own instance of this mixer, the one audioOf(w).mixer() returns, and not
    // on the shared asset.
    ref.transitionTo(w, 0);
    EXPECT_EQ(audioOf(w).mixer(*ref.mixer).snapshot(), "Paused");
    // ref is set at this point, so the check shows that null clears an old value.
    Codec<MixerSnapshotRef>::load(ref, nullptr, ctx);
    EXPECT_FALSE(ref);

    const std::pair<json, const char*> bad[] = {
        {"audio/Main.mixer.json",
         "scenes/Menu.json: /: expected \"MIXER.json#SNAPSHOT\", found \"audio/Main.mixer.json\""},
        {"audio/Main.mixer.json#Pause",
         "scenes/Menu.json: /: mixer \"audio/Main.mixer.json\" has no snapshot \"Pause\""},
        {"audio/Other.mixer.json#Paused",
         "scenes/Menu.json: /: unknown asset \"audio/Other.mixer.json\""},
        {3, "scenes/Menu.json: /: expected \"MIXER.json#SNAPSHOT\", found number"},
    };
    for (const auto& [value, message] : bad) {
        try {
            Codec<MixerSnapshotRef>::load(ref, value, ctx);
            ADD_FAILURE() << "accepted " << value;
        } catch (const ContentError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}
