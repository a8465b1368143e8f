/*
 * Checks how animation clips are read, timed and sampled, and how faulty clip and controller files
 * are refused. The loading tests write JSON into an AnimWorld's temporary folder and fetch it
 * through its Assets, so they cover the whole way from text to object; the timing and rotation
 * tests fill clips or curves in memory instead. Most expectations sit in tables that a loop runs
 * through, with the case printed on failure. The two tests of malformed files share
 * expectContentError(), which wants the right file, the right place inside it and a telling part
 * of the message.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "AnimFixtures.h"
#include "engine/anim/ClipRig.h"
#include "engine/core/ContentError.h"

using namespace engine;
using animtest::AnimWorld;

TEST(AnimationClipLoad, ReadsCurvesEventsAndDefaults) {
    AnimWorld f;
    // What this text leaves out is as much tested as what it holds: it has no name, no wrapMode,
    // no path on the second curve and no stringParameter on two events, so the defaults show
    // below. The events are listed at 1.5, 0.5 and 1.5 to make the loader sort them, with B and C
    // sharing a time to show that the sort is stable.
    f.write("anim/runner/Run.clip.json", R"({
        "length": 2,
        "curves": [
            {"path": "Body/ArmL", "property": "localEulerAngles",
             "keys": [{"time": 0, "value": [350, 0, 0]}, {"time": 1, "value": [10, 20, -40]},
                      {"time": 2, "value": [10, 20, -40]}]},
            {"property": "localScale", "keys": [{"time": 0.5, "value": [1, 2, 3]}]}
        ],
        "events": [{"time": 1.5, "function": "B"},
                   {"time": 0.5, "function": "A", "stringParameter": "first"},
                   {"time": 1.5, "function": "C"}]
    })");
    // A clip with neither curves nor events still loads, and its name differs from the file's stem
    // so that the two can be told apart.
    f.write("anim/Named.clip.json", R"({"name": "Jump Up", "length": 1, "wrapMode": "loop"})");

    const AnimationClip& run = f.assets().get<AnimationClip>("anim/runner/Run.clip.json");
    EXPECT_EQ(run.name, "Run");  // the file's stem
    EXPECT_EQ(run.wrapMode, WrapMode::Once);
    // ASSERT and not EXPECT, because the lines after it index into the list and must not run on a
    // shorter one.
    ASSERT_EQ(run.curves.size(), 2u);
    EXPECT_EQ(run.curves[0].path, "Body/ArmL");
    EXPECT_EQ(run.curves[1].path, "");
    EXPECT_EQ(run.curves[1].property, AnimProperty::LocalScale);
    // Events in time order; those at one time keep the file's order.
    ASSERT_EQ(run.events.size(), 3u);
    EXPECT_EQ(run.events[0].function, "A");
    EXPECT_EQ(run.events[0].stringParameter, "first");
    EXPECT_EQ(run.events[1].function, "B");
    EXPECT_EQ(run.events[1].stringParameter, "");
    EXPECT_EQ(run.events[2].function, "C");

    // Euler keys are plain numbers: 350 to 10 passes through 180.
    struct Case {
        float t;
        Vec3 expected;
    } cases[] = {
        {-1, {350, 0, 0}},      {0, {350, 0, 0}},   {0.25f, {265, 5, -10}},
        {0.5f, {180, 10, -20}}, {1, {10, 20, -40}}, {5, {10, 20, -40}},
    };
    // At 0.25 the first curve is a quarter of the way from (350, 0, 0) to (10, 20, -40): x is 350
    // - 340 * 0.25 = 265, y is 5 and z is -10. Taking the short way round would have given 355 for
    // x. The times -1 and 5 lie outside the keys and show the first and the last key unchanged.
    for (const Case& c : cases) {
        const Vec3 v = run.curves[0].sample(c.t);
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << "t=" << c.t;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << "t=" << c.t;
        EXPECT_FLOAT_EQ(v.z, c.expected.z) << "t=" << c.t;
    }
    // A single key holds everywhere.
    EXPECT_EQ(run.curves[1].sample(0), Vec3(1, 2, 3));
    // The only key is at 0.5, so 0 and 2 try the time before it and the time after it.
    EXPECT_EQ(run.curves[1].sample(2), Vec3(1, 2, 3));

    const AnimationClip& named = f.assets().get<AnimationClip>("anim/Named.clip.json");
    EXPECT_EQ(named.name, "Jump Up");
    EXPECT_EQ(named.wrapMode, WrapMode::Loop);
}

TEST(AnimationClipLoad, ClipTimeWrapsLoopsAndHoldsTheOthersAtTheirEnds) {
    AnimationClip clip;
    // With a length of 2, a loop shows 2.5 as 0.5 and 4 as 0, not 2: the end of a cycle counts as
    // the start of the next. A time before the start wraps upward, so -0.5 shows 1.5. Once and
    // Clamp give the same kind of answer here, the nearest end for a time outside the clip and the
    // time itself inside it.
    clip.length = 2;
    struct Case {
        WrapMode mode;
        double playing;
        float shown;
    } cases[] = {
        {WrapMode::Loop, 0.5, 0.5f},  {WrapMode::Loop, 2.5, 0.5f},    {WrapMode::Loop, 4, 0},
        {WrapMode::Loop, -0.5, 1.5f}, {WrapMode::Once, 2.5, 2},       {WrapMode::Once, -1, 0},
        {WrapMode::Clamp, 7, 2},      {WrapMode::Clamp, 1.25, 1.25f},
    };
    for (const Case& c : cases) {
        clip.wrapMode = c.mode;
        EXPECT_FLOAT_EQ(clip.clipTime(c.playing), c.shown)
            << static_cast<int>(c.mode) << " at " << c.playing;
    }
}

// A looping clip's time after many cycles is what fmod gives, to the bit:
// at the cycles' very ends, a hair either side, and along a long run of frames.
TEST(AnimationClipLoad, ALoopsClipTimeIsTheExactRemainderAfterAnyNumberOfCycles) {
    // 0.8, 0.64 and a third have no exact binary form, so their cycles do not fall on round
    // numbers; 2.5 is exact and stands for the easy case.
    for (float length : {0.8f, 0.64f, 1.0f / 3, 2.5f}) {
        AnimationClip clip;
        clip.length = length;
        clip.wrapMode = WrapMode::Loop;
        const double l = length;
        std::vector<double> times;
        // The products k * l are exact. A float has 24 significant bits and 134217727 is 2^27 - 1,
        // so their product needs at most 51 of a double's 53 bits; 4e9 is 1953125 * 2^11 and fits
        // as well. The cycle ends are therefore true multiples of the length, where the remainder
        // is 0, and nextafter gives the closest doubles on both sides. No time in the list is
        // negative, which matters because fmod would keep the minus sign while clipTime() wraps
        // upward.
        for (double k : {0.0, 1.0, 2.0, 3.0, 1000.0, 123457.0, 134217727.0, 4e9}) {
            const double end = k * l;
            times.insert(times.end(),
                         {end, std::nextafter(end, 0.0), std::nextafter(end, 1e30), end + l / 2});
        }
        double t = 0;
        // Adding 1/60 over and over gathers rounding error as a running clock does, so these times
        // are not neat multiples. 20000 frames are about 333 s, some 416 cycles of the 0.8 clip.
        for (int i = 0; i < 20000; ++i) times.push_back(t += 1.0 / 60);
        for (double at : times) {
            // The remainder is taken in double and narrowed to float last; narrowing the playing
            // time first would lose the position inside the cycle at large times. EXPECT_EQ leaves
            // no tolerance, unlike the EXPECT_FLOAT_EQ used for the small times above.
            const double r = std::fmod(at, l);
            EXPECT_EQ(clip.clipTime(at), static_cast<float>(r)) << length << " at " << at;
        }
    }
}

// A loaded clip's rotation keys are kept as rotations; what they show equals
// quatFromEuler of the sampled angles bit for bit, so a clip plays as it did.
TEST(AnimationClipLoad, RotationKeysShowTheRotationOfTheirAnglesToTheBit) {
    using Keys = std::vector<Keyframe>;
    struct Case {
        const char* what;
        Keys keys;
    } cases[] = {
        {"one angle turning", {{0, {0, 0, 0}}, {0.8f, {0, 360, 0}}}},
        {"two held, one swinging", {{0, {12, 5, 0}}, {0.32f, {12, -5, 0}}, {0.64f, {12, 5, 0}}}},
        {"every angle", {{0, {40, -20, -8}}, {0.5f, {-45, 70, 30}}, {1, {10, 10, 10}}}},
        {"held at minus zero", {{0, {-0.0f, 10, -0.0f}}, {1, {-0.0f, 90, -0.0f}}}},
        {"through zero and half turns",
         {{0, {-90, 180, -1}}, {0.6f, {90, -180, 1}}, {1, {270, 0, -540}}}},
        {"a single key", {{0.2f, {30, 45, 60}}}},
    };
    // Compares the bytes of two rotations, since == on floats takes -0 and 0 for equal. The case
    // held at minus zero depends on this: a lost sign would pass an ordinary comparison.
    auto bits = [](const Quat& q) {
        std::vector<unsigned char> b(sizeof q);
        std::memcpy(b.data(), &q, sizeof q);
        return b;
    };
    for (const Case& c : cases) {
        AnimationCurve raw;
        raw.property = AnimProperty::LocalEulerAngles;
        raw.keys = c.keys;
        // raw stays as it was while the copy gets prepare(), so the same keys can be sampled both
        // ways and compared.
        AnimationCurve prepared = raw;
        prepared.prepare();
        // One stored rotation for each key, the single-key case included.
        ASSERT_EQ(prepared.turns.size(), c.keys.size()) << c.what;
        // t runs from about -0.10 to 1.13, so the times before the first key and after the last
        // are covered too. Dividing by 97 lands exactly on 0 and 1 but on none of the key times
        // between them, such as 0.32 or 0.5, so those segments are tested in their interior.
        for (int i = -10; i <= 110; ++i) {
            const float t = static_cast<float>(i) / 97.0f;
            const Vec3 angles = raw.sample(t);
            // Both start at 7 so that an output sampleRotation() failed to write would show up as
            // a mismatch with the sampled angles.
            Vec3 got(7), unprepared(7);
            EXPECT_EQ(bits(prepared.sampleRotation(t, got)), bits(quatFromEuler(angles)))
                << c.what << " at " << t;
            // An unprepared curve has to give the same rotation, and both ways have to hand back
            // the plain angles in the second argument.
            EXPECT_EQ(bits(raw.sampleRotation(t, unprepared)), bits(quatFromEuler(angles)));
            EXPECT_EQ(got, angles);
            EXPECT_EQ(unprepared, angles);
        }
    }
}

TEST(AnimationClipLoad, EventsPassedBetweenTwoPlayingTimes) {
    AnimationClip clip;
    clip.length = 1;
    // One event at each end and one in the middle: in a loop, the end of one cycle and the start
    // of the next fall on the same playing time, and the cases below pin down that both are raised
    // and in which order.
    clip.events = {{0, "start", ""}, {0.5f, "mid", ""}, {1, "end", ""}};
    // Runs one step from `from` to `to` and joins the names of the events passed with spaces, in
    // the order they were reported, so that a case checks order and repeats as well as which
    // events came.
    auto names = [&](WrapMode mode, double from, double to, bool includeFrom) {
        clip.wrapMode = mode;
        std::vector<const AnimationEvent*> out;
        eventsPassed(clip, from, to, includeFrom, out);
        std::string s;
        for (const auto* e : out) s += (s.empty() ? "" : " ") + e->function;
        return s;
    };
    // A step leaves out its starting time and takes in its end, unless includeFrom adds the start,
    // so consecutive steps neither miss an event nor raise it twice. The long loop from 0.25 to
    // 2.75 meets mid at 0.5, end and start at 1, mid at 1.5, end and start at 2, and mid at 2.5.
    // Backwards the same holds: from 0.75 down to 0 passes mid and includes start.
    struct Case {
        WrapMode mode;
        double from, to;
        bool includeFrom;
        const char* expected;
    } cases[] = {
        {WrapMode::Once, 0, 0.25, true, "start"},   // a fresh start raises what sits at 0
        {WrapMode::Once, 0, 0.25, false, ""},       // ... a resumed one does not
        {WrapMode::Once, 0.25, 0.5, false, "mid"},  // the end of a step is included
        {WrapMode::Once, 0.5, 0.75, false, ""},     // ... so the next step does not repeat it
        {WrapMode::Once, 0.25, 3, false, "mid end"},
        {WrapMode::Once, 1, 3, false, ""},         // past the end of a clip that does not loop
        {WrapMode::Loop, 0, 0.25, true, "start"},  // not the end of a cycle before it
        {WrapMode::Loop, 0.75, 1.25, false, "end start"},
        {WrapMode::Loop, 0.25, 2.75, false,
         "mid end start mid end start mid"},         // a step over cycles
        {WrapMode::Loop, 1.75, 1.25, false, "mid"},  // backwards
        {WrapMode::Once, 0.75, 0, false, "mid start"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(c.mode, c.from, c.to, c.includeFrom), c.expected)
            << "from " << c.from << " to " << c.to << " loop " << (c.mode == WrapMode::Loop);
}

namespace {

// One faulty file: its text, the place where the fault must be reported, written as a path of keys
// and list indexes, and words the message must hold. An empty path means the top of the file. The
// pointers are borrowed, so strings built at run time have to outlive the case.
struct ErrorCase {
    const char* text;
    const char* path;
    const char* fault;  // a part of the message
};

// Writes the case to `file`, loads it as a controller or a clip, and checks the error that comes
// out. File and path must match exactly, while the fault is searched for as a part, so the wording
// around it may change. Only ContentError is caught; another exception leaves this function and
// fails the test that called it.
void expectContentError(AnimWorld& f, const std::string& file, const ErrorCase& c,
                        bool controller) {
    f.write(file, c.text);
    try {
        if (controller)
            f.assets().get<AnimatorController>(file);
        else
            f.assets().get<AnimationClip>(file);
        // Reached only when the load did not throw. ADD_FAILURE records it and goes on, so the
        // remaining cases of the table still run.
        ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), file) << c.text;
        EXPECT_EQ(e.path(), c.path) << c.text;
        EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.what();
    }
}

}  // namespace

TEST(AnimationClipLoad, MalformedClipsAreContentErrors) {
    // 25,000 open lists: refused where the 65th opens, before anything recurses.
    const std::string deep =
        R"({"length": 1, "curves": )" + std::string(25000, '[') + std::string(25000, ']') + "}";
    // The outer object is the first level and the list at /curves the second; each "/0" goes one
    // deeper. The 63 added here lead to the 65th level, the first beyond the limit of 64.
    std::string deepPath = "/curves";
    for (int i = 1; i < 64; ++i) deepPath += "/0";
    // Most cases hold a single fault, so the reported place can be tied to it. The two number
    // cases differ in kind: 1e400 does not fit a double, while 1e39 does and is too large for a
    // float, whose limit is about 3.4e38. In the key holding a zero character, the path must show
    // it escaped, so the expected text has a doubled backslash.
    const ErrorCase cases[] = {
        {R"({"wrapMode": "loop"})", "", "needs a \"length\""},
        {R"({"length": 0})", "/length", "greater than 0"},
        {R"({"length": "1"})", "/length", "expected a number"},
        {R"({"length": 1, "wrapMode": "pingpong"})", "/wrapMode", "unknown wrap mode \"pingpong\""},
        {R"({"length": 1, "speed": 2})", "/speed", "unknown key"},
        {R"({"length": 1, "curves": [{"path": "Body", "property": "localRotation",
            "keys": [{"time": 0, "value": [0, 0, 0]}]}]})",
         "/curves/0/property", "unknown property \"localRotation\""},
        {R"({"length": 1, "curves": [{"property": "localPosition", "keys": [
            {"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 0, 0]}, {"time": 0.5, "value": [2, 0, 0]}]}]})",
         "/curves/0/keys/2/time", "keys out of order: time 0.5 does not come after 0.5"},
        {R"({"length": 1, "curves": [{"property": "localPosition", "keys": [
            {"time": 0.6, "value": [0, 0, 0]}, {"time": 0.2, "value": [1, 0, 0]}]}]})",
         "/curves/0/keys/1/time", "keys out of order"},
        {R"({"length": 1, "curves": [{"property": "localScale", "keys": [{"time": 1.5, "value": [0, 0, 0]}]}]})",
         "/curves/0/keys/0/time", "time 1.5 outside the clip [0, 1]"},
        {R"({"length": 1, "curves": [{"property": "localScale", "keys": [{"time": -0.1, "value": [0, 0, 0]}]}]})",
         "/curves/0/keys/0/time", "outside the clip"},
        {R"({"length": 1, "curves": [{"property": "localScale", "keys": [{"time": 0, "value": [0, 0]}]}]})",
         "/curves/0/keys/0/value", "expected a list of 3 numbers"},
        {R"({"length": 1, "curves": [{"property": "localScale", "keys": []}]})", "/curves/0/keys",
         "non-empty list"},
        {R"({"length": 1, "curves": [{"path": "Body//ArmL", "property": "localScale",
            "keys": [{"time": 0, "value": [1, 1, 1]}]}]})",
         "/curves/0/path", "malformed child path"},
        {R"({"length": 1, "curves": [
            {"path": "Body", "property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}]},
            {"path": "Body", "property": "localScale", "keys": [{"time": 0, "value": [2, 2, 2]}]}]})",
         "/curves/1", "a second curve of localScale on \"Body\""},
        {R"({"length": 1, "events": [{"time": 2, "function": "AnimEvent"}]})", "/events/0/time",
         "time 2 outside the clip [0, 1]"},
        {R"({"length": 1, "events": [{"time": 0.5}]})", "/events/0",
         "needs \"time\" and \"function\""},
        {R"({"length": 1, "events": [{"time": 0.5, "function": ""}]})", "/events/0/function",
         "empty"},
        {R"({"length": 1, "events": [{"time": 0.5, "function": "A", "stringParameter": 3}]})",
         "/events/0/stringParameter", "expected a string"},
        {R"([1, 2])", "", "a clip is an object"},
        // Faults of the shared JSON reader and the number codecs.
        {R"({"length": 1, "length": 2})", "/length", "the key \"length\" is given twice"},
        {R"({"length": 1, "events": [{"time": 0.5, "function": "A", "function": "B"}]})",
         "/events/0/function", "given twice"},
        {R"({"length": 1e400})", "/length", "number 1e400 out of range"},
        {R"({"length": 1e39})", "/length", "out of range of a float"},
        {R"({"length": 1, "sp\u0000eed": 2})", "/sp\\u0000eed", "unknown key"},
        {deep.c_str(), deepPath.c_str(), "nested deeper than 64"},
    };
    AnimWorld f;
    // The counter gives each case a file name of its own, so one world can serve the whole table
    // and no case is answered by a file loaded before it.
    int n = 0;
    for (const ErrorCase& c : cases)
        expectContentError(f, "anim/Bad" + std::to_string(n++) + ".clip.json", c, false);
}

TEST(AnimatorControllerLoad, MalformedControllersAreContentErrors) {
    AnimWorld f;
    // A sound clip for the states to name, so that a case fails for the fault put into it and not
    // for its clip.
    f.write("anim/Idle.clip.json", R"({"length": 1, "wrapMode": "loop"})");
    f.write("anim/Broken.clip.json", R"({"length": 1, "wrapMode": "sometimes"})");
    // Two states and the four kinds of parameter; each case adds a transition or breaks a part.
    auto controller = [](const std::string& transitions, const std::string& extra = "") {
        // `transitions` must be a complete JSON list. `extra` is pasted in just before the closing
        // brace, so it has to bring its own leading comma, as the defaultState case does.
        return R"({"parameters": [{"name": "isDead", "type": "bool"}, {"name": "onJump", "type": "trigger"},
                                   {"name": "DanceMove", "type": "int"}, {"name": "runSpeed", "type": "float", "default": 1}],
                   "states": [{"name": "Run", "clip": "anim/Idle.clip.json"}, {"name": "Jump", "clip": "anim/Idle.clip.json"}],
                   "transitions": )" +
               transitions + extra + "}";
    };
    // Wraps a single transition in a list, which is why the paths of these cases begin with
    // /transitions/0.
    auto one = [&](const std::string& t) { return controller("[" + t + "]"); };
    // Each row is text, path and message part, in the order of ErrorCase. They are strings because
    // many texts are put together at run time; the array owns them for the whole loop, so the
    // c_str() pointers passed on stay valid. The rows on modes pair a condition with a parameter
    // type it does not suit: Greater on a bool, If on an int, Equals on a float. The threshold
    // 4294967296 is 2^32, one more than 32 bits can hold.
    const std::string cases[][3] = {
        {one(R"({"from": "Run", "to": "Fly", "conditions": [{"parameter": "isDead", "mode": "If"}]})"),
         "/transitions/0/to", "unknown state \"Fly\""},
        {one(R"({"from": "Walk", "to": "Jump", "conditions": [{"parameter": "isDead", "mode": "If"}]})"),
         "/transitions/0/from", "unknown state \"Walk\""},
        {one(R"({"from": "Run", "to": "Jump", "conditions": [{"parameter": "onFly", "mode": "If"}]})"),
         "/transitions/0/conditions/0/parameter", "unknown parameter \"onFly\""},
        {one(R"({"from": "Run", "to": "Jump", "conditions": [{"parameter": "isDead", "mode": "Greater", "threshold": 1}]})"),
         "/transitions/0/conditions/0/mode",
         "mode Greater does not apply to the bool parameter \"isDead\""},
        {one(R"({"from": "Run", "to": "Jump", "conditions": [{"parameter": "DanceMove", "mode": "If"}]})"),
         "/transitions/0/conditions/0/mode", "does not apply to the int parameter"},
        {one(R"({"from": "Run", "to": "Jump", "conditions": [{"parameter": "runSpeed", "mode": "Equals", "threshold": 1}]})"),
         "/transitions/0/conditions/0/mode", "does not apply to the float parameter"},
        {one(R"({"from": "Run", "to": "Jump", "conditions": [{"parameter": "onJump", "mode": "Sometimes"}]})"),
         "/transitions/0/conditions/0/mode", "unknown mode \"Sometimes\""},
        {one(R"({"from": "Run", "to": "Jump", "conditions": [{"parameter": "DanceMove", "mode": "Equals"}]})"),
         "/transitions/0/conditions/0", "needs a \"threshold\""},
        {one(R"({"from": "Run", "to": "Jump", "conditions": [{"parameter": "DanceMove", "mode": "Equals", "threshold": 1.5}]})"),
         "/transitions/0/conditions/0/threshold", "expected a whole number"},
        {one(R"({"from": "Run", "to": "Jump", "conditions": [{"parameter": "onJump", "mode": "If", "threshold": 1}]})"),
         "/transitions/0/conditions/0/threshold", "takes no threshold"},
        {one(R"({"from": "Run", "to": "Jump"})"), "/transitions/0",
         "needs conditions or an exit time"},
        {one(R"({"from": "Any", "to": "Jump", "hasExitTime": true})"), "/transitions/0/hasExitTime",
         "from \"Any\""},
        {one(R"({"from": "Run", "to": "Jump", "hasExitTime": true, "duration": -1})"),
         "/transitions/0/duration", "must not be negative"},
        {one(R"({"from": "Run", "to": "Jump", "hasExitTime": true, "offset": 0.5})"),
         "/transitions/0/offset", "unknown key"},
        {controller("[]", R"(, "defaultState": "Fly")"), "/defaultState", "unknown state \"Fly\""},
        {R"({"states": [{"name": "Run"}]})", "/states/0", "state \"Run\" has no \"clip\""},
        {R"({"states": [{"name": "Run", "clip": "anim/Missing.clip.json"}]})", "/states/0/clip",
         "unknown clip \"anim/Missing.clip.json\""},
        {R"({"states": [{"name": "Run", "clip": "anim/Idle.clip.json"}, {"name": "Run", "clip": "anim/Idle.clip.json"}]})",
         "/states/1/name", "a second state named \"Run\""},
        {R"({"states": [{"name": "Any", "clip": "anim/Idle.clip.json"}]})", "/states/0/name",
         "cannot be called so"},
        {R"({"states": []})", "/states", "at least one state"},
        {R"({"parameters": [{"name": "a", "type": "bool"}, {"name": "a", "type": "int"}],
             "states": [{"name": "Run", "clip": "anim/Idle.clip.json"}]})",
         "/parameters/1/name", "a second parameter named \"a\""},
        {R"({"parameters": [{"name": "a", "type": "string"}], "states": [{"name": "Run", "clip": "anim/Idle.clip.json"}]})",
         "/parameters/0/type", "unknown parameter type \"string\""},
        {R"({"parameters": [{"name": "a", "type": "int", "default": true}], "states": [{"name": "Run", "clip": "anim/Idle.clip.json"}]})",
         "/parameters/0/default", "expected a whole number"},
        {R"({"parameters": [{"name": "a", "type": "trigger", "default": true}], "states": [{"name": "Run", "clip": "anim/Idle.clip.json"}]})",
         "/parameters/0/default", "takes no default"},
        {R"({"parameters": [{"name": "a", "type": "int"}],
             "states": [{"name": "Run", "clip": "anim/Idle.clip.json", "speedParameter": "a"}]})",
         "/states/0/speedParameter", "is of type int; it must be a float"},
        {R"({"states": [{"name": "Run", "clip": "anim/Idle.clip.json", "speedParameter": "b"}]})",
         "/states/0/speedParameter", "unknown parameter \"b\""},
        {one(R"({"from": "Run", "to": "Jump", "conditions": [{"parameter": "DanceMove", "mode": "Equals", "threshold": 4294967296}]})"),
         "/transitions/0/conditions/0/threshold", "number 4294967296 out of range"},
        // Past INT64_MAX: read as signed it wrapped to -1 and passed.
        {one(R"({"from": "Run", "to": "Jump", "conditions": [{"parameter": "DanceMove", "mode": "Equals", "threshold": 18446744073709551615}]})"),
         "/transitions/0/conditions/0/threshold", "out of range"},
        {one(R"({"from": "Run", "to": "Jump", "conditions": [{"parameter": "runSpeed", "mode": "Less", "threshold": -1e300}]})"),
         "/transitions/0/conditions/0/threshold", "out of range of a float"},
        {R"({"states": [{"name": "Run", "clip": ""}]})", "/states/0/clip",
         "expected a file path, found \"\""},
        {R"({"states": [{"name": "Run", "clip": "anim/"}]})", "/states/0/clip",
         "\"anim/\" is a folder, not a file"},
        {R"({"states": [{"name": "Run", "clip": "anim"}]})", "/states/0/clip",
         "unknown clip \"anim\""},
        {R"({"states": [{"name": "Run", "clip": "../anim/Idle.clip.json"}]})", "/states/0/clip",
         "not a path inside the assets folder"},
    };
    int n = 0;
    for (const auto& c : cases)
        expectContentError(f, "anim/Bad" + std::to_string(n++) + ".controller.json",
                           {c[0].c_str(), c[1].c_str(), c[2].c_str()}, true);

    // A fault inside a clip a state names is reported in the clip's own file.
    f.write("anim/UsesBroken.controller.json",
            R"({"states": [{"name": "Run", "clip": "anim/Broken.clip.json"}]})");
    // The controller's own text is in order here, so the error can come only from loading the clip
    // it names. This differs from the missing clip in the table above, which is reported in the
    // controller at /states/0/clip.
    try {
        f.assets().get<AnimatorController>("anim/UsesBroken.controller.json");
        ADD_FAILURE() << "accepted a state on a broken clip";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "anim/Broken.clip.json");
        EXPECT_EQ(e.path(), "/wrapMode");
    }
}
