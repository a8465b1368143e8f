#include <gtest/gtest.h>

#include "AnimFixtures.h"
#include "engine/core/ContentError.h"

using namespace engine;
using animtest::AnimWorld;
using animtest::EventLog;

namespace {

// The clip player on a fresh rig, holding the given clip files.
Animation& player(AnimWorld& f, Object& runner, std::initializer_list<const char*> clips) {
    auto& a = runner.addComponent<Animation>();
    for (const char* c : clips) a.clips.push_back(f.clip(c));
    return a;
}

float bodyX(Object& runner) {
    return AnimWorld::body(runner).localPosition().x;
}

}  // namespace

TEST(Animation, DrivesChildTransformsAlongTheCurves) {
    AnimWorld f;
    f.write("anim/Wave.clip.json", R"({"length": 1, "curves": [
        {"path": "Body", "property": "localPosition", "keys": [{"time": 0, "value": [0, 1, 0]}, {"time": 1, "value": [2, 3, 0]}]},
        {"path": "Body/ArmL", "property": "localEulerAngles", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]},
        {"path": "", "property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 1, "value": [3, 1, 1]}]}
    ]})");
    Object& runner = f.rig();
    runner.setLocalPosition({5, 0, 0});
    Animation& a = player(f, runner, {"anim/Wave.clip.json"});
    ASSERT_TRUE(a.play("Wave"));
    f.steps(16);  // 0.25 s
    EXPECT_FLOAT_EQ(bodyX(runner), 0.5f);
    EXPECT_FLOAT_EQ(AnimWorld::body(runner).localPosition().y, 1.5f);
    EXPECT_NEAR(AnimWorld::arm(runner).localEulerAngles().y, 22.5f, 1e-3);
    EXPECT_FLOAT_EQ(runner.localScale().x, 1.5f);
    EXPECT_EQ(runner.localPosition(), Vec3(5, 0, 0));  // only what a curve names moves
    // The pose is written in the animation step, before lateUpdate: the world
    // position of the child follows its animated local one at once.
    EXPECT_NEAR(AnimWorld::body(runner).position().x, 5 + 0.5f * 1.5f, 1e-5);
}

TEST(Animation, WrapModesAtAndPastTheEnd) {
    struct Case {
        const char* wrap;
        int frames;  // of 1/64 s, clip length 0.5 s
        float x;     // the clip time shown
        float normalizedTime;
        bool playing;
    } cases[] = {
        {"loop", 16, 0.25f, 0.5f, true},
        {"loop", 40, 0.125f, 1.25f, true},  // the pose wraps, the cycle count grows
        {"once", 40, 0.5f, 1.0f, false},    // holds the last frame, stops
        {"clamp", 40, 0.5f, 1.0f, true},    // holds the last frame, plays on
    };
    for (const Case& c : cases) {
        AnimWorld f;
        f.write("anim/Ramp.clip.json", animtest::rampClip(0.5f, c.wrap));
        Object& runner = f.rig();
        Animation& a = player(f, runner, {"anim/Ramp.clip.json"});
        a.play("Ramp");
        f.steps(c.frames);
        EXPECT_FLOAT_EQ(bodyX(runner), c.x) << c.wrap << " " << c.frames;
        EXPECT_FLOAT_EQ(a.state("Ramp")->normalizedTime(), c.normalizedTime) << c.wrap;
        EXPECT_EQ(a.isPlaying("Ramp"), c.playing) << c.wrap;
    }
}

TEST(Animation, PlayContinuesTheClipPlayingAndRewindsTheOnesItReplaces) {
    AnimWorld f;
    f.write("anim/A.clip.json", animtest::rampClip(1, "loop"));
    f.write("anim/B.clip.json", animtest::rampClip(1, "loop", "[]", "Body/ArmL"));
    Object& runner = f.rig();
    Animation& a = player(f, runner, {"anim/A.clip.json", "anim/B.clip.json"});

    a.play("A");
    f.steps(16);
    a.play("A");  // asked again every frame, as the game's state machines do
    f.steps(16);
    EXPECT_FLOAT_EQ(a.state("A")->time(), 0.5f);

    a.play("B");  // no blend: A stops at once, rewound, and B starts at 0
    EXPECT_FALSE(a.isPlaying("A"));
    EXPECT_TRUE(a.isPlaying("B"));
    EXPECT_FLOAT_EQ(a.state("A")->time(), 0);
    f.steps(8);
    EXPECT_FLOAT_EQ(a.state("B")->time(), 0.125f);
    EXPECT_FLOAT_EQ(bodyX(runner), 0.5f);  // A no longer drives Body

    a.play("A");
    EXPECT_FLOAT_EQ(a.state("A")->time(), 0);
    EXPECT_FALSE(a.play("Fly"));  // a clip it does not hold: nothing changes
    EXPECT_TRUE(a.isPlaying("A"));
    EXPECT_FALSE(a.play("Fly"));
    EXPECT_EQ(f.log().captured().size(), 1u);  // logged once per name
    EXPECT_TRUE(f.log().contains("no clip \"Fly\""));
    EXPECT_EQ(a.state("Fly"), nullptr);

    a.stop();
    EXPECT_FALSE(a.isPlaying());
    EXPECT_FLOAT_EQ(a.state("A")->time(), 0);
}

TEST(Animation, SpeedIsKeptPerClip) {
    struct Case {
        float speed;
        int frames;
        float time;
    } cases[] = {{2, 16, 0.5f}, {0.5f, 16, 0.125f}, {0, 16, 0}, {-1, 16, 0.75f}};
    for (const Case& c : cases) {
        AnimWorld f;
        f.write("anim/A.clip.json", animtest::rampClip(1, "loop"));
        f.write("anim/B.clip.json", animtest::rampClip(1, "loop"));
        Object& runner = f.rig();
        Animation& a = player(f, runner, {"anim/A.clip.json", "anim/B.clip.json"});
        a.state("A")->speed = c.speed;
        a.play("B");
        f.steps(4);
        a.play("A");  // set before it played, kept through the switch
        if (c.speed < 0) a.state("A")->setTime(1);
        f.steps(c.frames);
        EXPECT_FLOAT_EQ(a.state("A")->time(), c.time) << "speed " << c.speed;
        EXPECT_FLOAT_EQ(a.state("B")->speed, 1);
        a.play("B");
        a.play("A");
        EXPECT_FLOAT_EQ(a.state("A")->speed, c.speed);
    }
}

namespace {

// A state of a clip-driven state machine: play "Jump" every frame, leave when
// its normalized time is above 0.95.
struct JumpState : Component {
    Animation* anim = nullptr;
    int64_t leftAt = 0;
    void update() override {
        if (leftAt) return;
        anim->play("Jump");
        if (anim->state("Jump")->normalizedTime() > 0.95f) leftAt = world().time().frameCount;
    }
};

}  // namespace

TEST(Animation, OnceClipExitAboveNormalizedTimeIsReachedAtTheEndAndStays) {
    AnimWorld f;
    // 20 frames long: after 19 frames the normalized time is exactly 0.95.
    f.write("anim/Jump.clip.json", animtest::rampClip(20.0f / 64, "once"));
    Object& runner = f.rig();
    Animation& a = player(f, runner, {"anim/Jump.clip.json"});
    auto& s = runner.addComponent<JumpState>();
    s.anim = &a;

    f.steps(20);  // update of frame 20 sees the time after frame 19
    EXPECT_FLOAT_EQ(a.state("Jump")->normalizedTime(), 1);
    EXPECT_EQ(s.leftAt, 0) << "left at exactly 0.95";
    f.steps(1);
    EXPECT_EQ(s.leftAt, 21);

    // Asked again after its end, the once-clip stays at its end.
    f.steps(10);
    a.play("Jump");
    f.steps(1);
    EXPECT_FLOAT_EQ(a.state("Jump")->normalizedTime(), 1);
    EXPECT_FALSE(a.isPlaying("Jump"));
}

TEST(Animation, CrossFadeBlendsFromTheCurrentPose) {
    AnimWorld f;
    f.write("anim/A.clip.json", animtest::rampClip(1, "loop"));
    f.write("anim/Hold.clip.json", R"({"length": 1, "wrapMode": "loop", "curves": [
        {"path": "Body", "property": "localPosition", "keys": [{"time": 0, "value": [4, 0, 0]}]},
        {"path": "Body/ArmL", "property": "localScale", "keys": [{"time": 0, "value": [3, 3, 3]}]}]})");
    Object& runner = f.rig();
    Animation& a = player(f, runner, {"anim/A.clip.json", "anim/Hold.clip.json"});
    a.play("A");
    f.steps(32);  // A at 0.5
    ASSERT_FLOAT_EQ(bodyX(runner), 0.5f);

    // Asked every frame, as a state machine does: the fade is not restarted.
    for (int i = 0; i < 16; ++i) {
        a.crossFade("Hold", 0.5f);
        f.steps(1);
    }
    // Halfway: the outgoing clip played on to 0.75; 0.75 + (4 - 0.75) / 2.
    EXPECT_TRUE(a.isFading());
    EXPECT_TRUE(a.isPlaying("A"));
    EXPECT_FLOAT_EQ(bodyX(runner), 2.375f);
    // A channel only the new clip drives starts from the transform's own value.
    EXPECT_FLOAT_EQ(AnimWorld::arm(runner).localScale().x, 2);

    f.steps(16);
    EXPECT_FALSE(a.isFading());
    EXPECT_FALSE(a.isPlaying("A"));
    EXPECT_FLOAT_EQ(bodyX(runner), 4);
    EXPECT_FLOAT_EQ(AnimWorld::arm(runner).localScale().x, 3);

    // A fade cut short by another blends from the pose it had reached, frozen.
    a.crossFade("A", 0.5f);
    f.steps(16);  // A at 0.25: 4 + (0.25 - 4) / 2
    EXPECT_FLOAT_EQ(bodyX(runner), 2.125f);
    a.crossFade("Hold", 0.25f);
    f.steps(8);  // from the frozen 2.125 halfway to 4
    EXPECT_FLOAT_EQ(bodyX(runner), 3.0625f);
    EXPECT_FALSE(a.isPlaying("A"));
}

TEST(Animation, EventsFireOnceWhenPassedAlsoOverJumpsAndEveryCycle) {
    const char* events = R"([{"time": 0, "function": "AnimEvent", "stringParameter": "start"},
                             {"time": 0.25, "function": "AnimEvent", "stringParameter": "quarter"},
                             {"time": 0.5, "function": "Ping"}])";
    using Lines = std::vector<std::string>;
    struct Case {
        const char* wrap;
        float speed;
        int frames;
        Lines expected;
    } cases[] = {
        {"once", 1, 64, {"start", "quarter", "Ping"}},
        {"clamp", 1, 64, {"start", "quarter", "Ping"}},  // held at the end: no repeats
        // The end of a cycle is the start of the next: both events fire there.
        {"loop", 1, 48, {"start", "quarter", "Ping", "start", "quarter"}},
        // Each frame passes 0.375 s: one frame passes both later events.
        {"once", 24, 2, {"start", "quarter", "Ping"}},
        // One frame of 0.75 s passes the end of a cycle and more.
        {"loop", 48, 1, {"start", "quarter", "Ping", "start", "quarter"}},
    };
    for (const Case& c : cases) {
        AnimWorld f;
        f.write("anim/E.clip.json", animtest::rampClip(0.5f, c.wrap, events));
        Object& runner = f.rig();
        Animation& a = player(f, runner, {"anim/E.clip.json"});
        a.state("E")->speed = c.speed;
        a.play("E");
        f.steps(c.frames);
        EXPECT_EQ(AnimWorld::events(runner), c.expected) << c.wrap << " speed " << c.speed;
    }
}

// Offstage, a player keeps time and raises its events, but leaves the pose as
// it was; back on stage it shows what a player never taken off shows.
TEST(Animation, OffstageKeepsTimeAndEventsButWritesNoPoseUntilBack) {
    AnimWorld f;
    f.write("anim/E.clip.json",
            animtest::rampClip(0.5f, "loop", R"([{"time": 0.25, "function": "Ping"}])"));
    Object& parked = f.rig();
    Object& shown = f.rig();
    Animation& a = player(f, parked, {"anim/E.clip.json"});
    Animation& b = player(f, shown, {"anim/E.clip.json"});
    a.play("E");
    b.play("E");
    f.steps(8);
    a.offstage = true;
    const float held = bodyX(parked);
    f.steps(44);  // to 0.8125 s: past the event in its second cycle too
    EXPECT_EQ(bodyX(parked), held);
    EXPECT_NE(bodyX(shown), held);
    EXPECT_EQ(a.state("E")->time(), b.state("E")->time());
    EXPECT_EQ(AnimWorld::events(parked), AnimWorld::events(shown));
    EXPECT_EQ(AnimWorld::events(parked).size(), 2u);
    a.offstage = false;
    f.steps(1);
    EXPECT_EQ(bodyX(parked), bodyX(shown));
}

TEST(Animation, EventsReachEveryEnabledComponentWithTheOperation) {
    AnimWorld f;
    f.write("anim/E.clip.json", animtest::rampClip(0.5f, "once", R"([
        {"time": 0.1, "function": "AnimEvent", "stringParameter": "EndRoll"},
        {"time": 0.2, "function": "Fly"}, {"time": 0.3, "function": "Fly"}])"));
    Object& runner = f.rig();
    auto& other = runner.addComponent<animtest::OtherListener>();
    auto& off = runner.addComponent<EventLog>();
    off.setEnabled(false);
    Animation& a = player(f, runner, {"anim/E.clip.json"});
    a.play("E");
    f.steps(32);
    EXPECT_EQ(AnimWorld::events(runner), std::vector<std::string>{"EndRoll"});
    EXPECT_EQ(other.calls, 1);  // an operation taking no text gets called too
    EXPECT_TRUE(off.got.empty());
    // Nothing on the object has "Fly": one log line, not one per event.
    EXPECT_EQ(f.log().captured().size(), 1u);
    EXPECT_TRUE(
        f.log().contains("\"Fly\" of clip \"E\" on \"Runner\" reaches no enabled component"));
}

namespace {
// Destroys its object at the first event it gets; counts outside, as it is
// gone by the end of that frame.
struct Destroyer : Component {
    int* calls = nullptr;
    void Boom() {
        ++*calls;
        world().destroy(object());
    }
    static void reflect(TypeBuilder<Destroyer>& b) { b.op("Boom", &Destroyer::Boom); }
};
}  // namespace

TEST(Animation, AnEventThatDestroysTheObjectEndsTheFramesEvents) {
    registerType<Destroyer>("AnimTestDestroyer");
    AnimWorld f;
    f.write("anim/E.clip.json", animtest::rampClip(0.5f, "loop", R"([
        {"time": 0.1, "function": "Boom"}, {"time": 0.2, "function": "Boom"}])"));
    Object& runner = f.rig();
    int calls = 0;
    runner.addComponent<Destroyer>().calls = &calls;
    Animation& a = player(f, runner, {"anim/E.clip.json"});
    a.play("E");
    f.steps(1, 0.25);  // one frame passes both
    EXPECT_EQ(calls, 1);
    f.steps(2);
    EXPECT_EQ(f.world().find("Runner"), nullptr);
}

TEST(Animation, SceneDataPlaysTheDefaultClipAutomatically) {
    AnimWorld f;
    f.write("anim/Idle.clip.json", animtest::rampClip(1, "loop"));
    f.write("anim/Wave.clip.json",
            animtest::rampClip(1, "once", R"([{"time": 0.5, "function": "AnimEvent"}])"));
    f.write("scenes/Stage.json", R"({"objects": [{"name": "Dancer", "components": [
        {"type": "AnimTestEventLog"},
        {"type": "Animation", "clips": ["anim/Wave.clip.json"], "clip": "anim/Idle.clip.json"}],
        "children": [{"name": "Body"}]}]})");
    f.world().loadSceneNow("Stage");
    f.steps(16);
    auto* a = f.world().find("Dancer")->getComponent<Animation>();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isPlaying("Idle"));
    EXPECT_FLOAT_EQ(a->state("Idle")->time(), 0.25f);
    EXPECT_TRUE(a->play("Wave"));
}

TEST(Animation, AnEventNoComponentOnTheObjectHandlesIsRefusedAtLoad) {
    AnimWorld f;
    f.write("anim/Idle.clip.json", animtest::rampClip(1, "loop"));
    f.write("anim/Open.clip.json",
            animtest::rampClip(1, "once", R"([{"time": 0.5, "function": "openLootBox"}])"));
    f.write("scenes/Box.json", R"({"objects": [{"name": "Box", "components": [
        {"type": "AnimTestEventLog"},
        {"type": "Animation", "clips": ["anim/Idle.clip.json", "anim/Open.clip.json"]}]}]})");
    f.write("scenes/Twice.json", R"({"objects": [{"name": "Box", "components": [
        {"type": "Animation", "clips": ["anim/Idle.clip.json", "anim/Idle2/Idle.clip.json"]}]}]})");
    f.write("anim/Idle2/Idle.clip.json", animtest::rampClip(2, "loop"));
    f.write("scenes/Missing.json", R"({"objects": [{"name": "Box", "components": [
        {"type": "Animation", "clips": ["anim/Nope.clip.json"]}]}]})");
    // Text for an operation that takes none goes nowhere.
    f.write("anim/PingText.clip.json", animtest::rampClip(1, "once", R"([
        {"time": 0.25, "function": "Ping", "stringParameter": "maybe"}])"));
    f.write("scenes/PingText.json", R"({"objects": [{"name": "Box", "components": [
        {"type": "AnimTestEventLog"},
        {"type": "Animation", "clips": ["anim/PingText.clip.json"]}]}]})");
    // An operation taking true or false, given another word or nothing.
    for (const char* arg : {"maybe", ""}) {
        const std::string name = std::string("Hold") + (*arg ? "Maybe" : "Nothing");
        f.write("anim/" + name + ".clip.json",
                animtest::rampClip(
                    1, "once",
                    std::string(R"([{"time": 0.25, "function": "Hold", "stringParameter": ")") +
                        arg + R"("}])"));
        f.write("scenes/" + name + ".json",
                R"({"objects": [{"name": "Box", "components": [{"type": "AnimTestEventLog"},
                    {"type": "Animation", "clips": ["anim/)" +
                    name + R"(.clip.json"]}]}]})");
    }
    f.write("scenes/EmptyPath.json", R"({"objects": [{"name": "Box", "components": [
        {"type": "Animation", "clips": [""]}]}]})");
    f.write("scenes/FolderPath.json", R"({"objects": [{"name": "Box", "components": [
        {"type": "Animation", "clip": "anim/"}]}]})");
    f.write("scenes/FolderName.json", R"({"objects": [{"name": "Box", "components": [
        {"type": "Animation", "clip": "anim/Idle2"}]}]})");
    struct Case {
        const char* scene;
        const char* path;
        const char* fault;
    } cases[] = {
        {"Box", "/objects/0/components/1/clips/1",
         "clip \"Open\" raises the event \"openLootBox\", but no component on this object has an "
         "operation of that name"},
        {"Twice", "/objects/0/components/0/clips/1", "a second clip named \"Idle\""},
        {"Missing", "/objects/0/components/0/clips/0", "unknown asset \"anim/Nope.clip.json\""},
        {"PingText", "/objects/0/components/1/clips/0",
         "clip \"PingText\": the event \"Ping\" at 0.25 s gives the text \"maybe\", but no "
         "operation \"Ping\" on this object takes one"},
        {"HoldMaybe", "/objects/0/components/1/clips/0",
         "the event \"Hold\" at 0.25 s gives \"maybe\", but AnimTestEventLog.Hold takes \"true\" "
         "or \"false\", not \"maybe\""},
        {"HoldNothing", "/objects/0/components/1/clips/0",
         "the event \"Hold\" at 0.25 s gives no argument, but AnimTestEventLog.Hold takes \"true\" "
         "or \"false\""},
        {"EmptyPath", "/objects/0/components/0/clips/0", "expected a file path, found \"\""},
        {"FolderPath", "/objects/0/components/0/clip", "\"anim/\" is a folder, not a file"},
        {"FolderName", "/objects/0/components/0/clip", "unknown asset \"anim/Idle2\""},
    };
    for (const Case& c : cases) {
        try {
            f.world().loadSceneNow(c.scene);
            ADD_FAILURE() << "loaded " << c.scene;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), std::string("scenes/") + c.scene + ".json");
            EXPECT_EQ(e.path(), c.path);
            EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.what();
        }
    }
}
