/*
 * Checks how a run without a player is set up, driven and observed: command line options, input
 * scripts, and the reading of watched fields. Script text goes through InputScript::parse, which
 * resolves types, members and values against the type registry and throws with file and line. The
 * parsed script is then applied frame by frame to a World, where it feeds Input, calls operations,
 * sets fields, or hands app lines to a host. Faults that depend on live objects go to the world's
 * log instead of being thrown. Types must therefore be registered before a script that names them
 * is parsed.
 */
#include <gtest/gtest.h>

#include "engine/app/CommandLine.h"
#include "engine/app/EngineTypes.h"
#include "engine/app/Harness.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"

using namespace engine;

// Gives the long form of a headless run. --watch may be repeated and keeps its order; it takes
// TYPE.member as well as @Object[index].field, and comes with a --dump file to write to.
TEST(CommandLineParse, AcceptsTheHarnessOptions) {
    std::string error;
    auto o = parseCommandLine({"--headless", "--scene", "GamePlay", "--frames", "600", "--dt",
                               "0.02", "--seed", "7", "--watch", "PatternystemScrip.loadingPercent",
                               "--watch", "@Floor[0].position", "--dump", "d.jsonl"},
                              &error);
    // An empty result means the line was refused, so stop here before o is dereferenced.
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->scene, "GamePlay");
    EXPECT_EQ(o->frames, 600);
    EXPECT_DOUBLE_EQ(o->dt, 0.02);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->watches,
              (std::vector<std::string>{"PatternystemScrip.loadingPercent", "@Floor[0].position"}));
}

// Each row must be refused with some message; the wording is not compared.
TEST(CommandLineParse, RefusesBadLines) {
    // The malformed --watch rows carry a --dump, so that the missing output file cannot be the
    // reason for refusing them. "A.b" is well formed and fails for want of it. Likewise --headless
    // alone is refused, while it passes with --frames.
    const std::vector<std::vector<std::string>> bad = {
        {"--scene"},
        {"--frames", "-3"},
        {"--frames", "12x"},
        {"--dt", "0"},
        {"--dt", "abc"},
        {"--seed", "-1"},
        {"--watch", "NoDot", "--dump", "x"},
        {"--watch", "@Obj.rotation", "--dump", "x"},
        {"--watch", "@/Text.text", "--dump", "x"},
        {"--watch", "@Obj/.text", "--dump", "x"},
        {"--watch", "A.b"},  // nowhere to write
        {"--headless"},
        {"--headless", "--frames", "3", "--screenshot", "a.png"},
        {"--size", "540"},
        {"--size", "0x960"},
        {"--size", "540x"},
        {"--size", "x960"},
        {"--size", "540x960x2"},
        {"--size"},
        {"extra"},
        // Files and folders are checked before the run.
        {"--input", "/"},
        {"--input", "/no/such/script.txt"},
        {"--dump", "/"},
        {"--dump", "/no/such/folder/d.jsonl"},
        {"--screenshot", "/no/such/folder/a.png"},
        {"--assets", "/no/such/folder"},
        {"--data-dir", "/etc/passwd"},
    };
    for (const auto& args : bad) {
        // Fresh for each row, so that a message left by an earlier row cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(parseCommandLine(args, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

// Compares whole messages, since they are what a script's author has to work from. The first row
// has a good line before the bad one, to show that lines are counted from 1 and that the number is
// that of the faulty line.
TEST(InputScriptParse, ReportsFileAndLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1 key_down Left\nx key_up Left\n", "s.txt:2: expected a frame number first"},
        {"0 key_down Left\n", "s.txt:1: frame numbers start at 1"},
        {"3 key_down Leftish\n", "s.txt:1: unknown key \"Leftish\""},
        {"3 pointer_down 10\n", "s.txt:1: expected X Y in pixels"},
        {"3 call NoDot\n", "s.txt:1: expected TYPE.member after \"call\""},
        {"3 set BoxCollider.size\n", "s.txt:1: expected a value after the field"},
        {"3 pointer_up now\n", "s.txt:1: unexpected \"now\""},
        {"3 screenshot\n", "s.txt:1: expected a file after \"screenshot\""},
        {"3 app_pause now\n", "s.txt:1: unexpected \"now\""},
        {"3 screenshot a.png b.png\n", "s.txt:1: unexpected \"b.png\""},
    };
    for (const auto& [text, message] : cases) {
        // Parsing must throw; returning normally is the failure.
        try {
            InputScript::parse(text, "s.txt");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// Plays a short script over five frames and compares the key and pointer state after each.
TEST(InputScriptApply, FeedsEventsOfTheirFrameOnly) {
    World world;
    // The lines are not sorted by frame: 4 comes before 3. Each is played in the frame it names,
    // and the two lines of frame 3 run in the order written, down and then move.
    const auto script = InputScript::parse(
        "# a comment\n"
        "2 key_down Left\n"
        "4 key_up Left\n"
        "3 pointer_down 270 400   # trailing comment\n"
        "3 pointer_move 270 480\n"
        "5 pointer_up\n",
        "s.txt");
    Input& in = world.input();
    struct Expect {
        bool leftDown, leftHeld, pointerDown, pointerHeld, pointerUp;
    };
    // One row per frame, from frame 1. Left goes down in 2, is merely held in 3 and is up in 4;
    // the pointer goes down in 3, is held through 4 and is released in 5.
    const Expect frames[] = {{false, false, false, false, false},
                             {true, true, false, false, false},
                             {false, true, true, true, false},
                             {false, false, false, true, false},
                             {false, false, false, false, true}};
    for (int f = 1; f <= 5; ++f) {
        // Has to come before apply: it ends the one-frame "went down" and "went up" states.
        // Without it, Left would still count as newly pressed in frame 3.
        in.beginFrame();
        script.apply(f, world);
        const Expect& e = frames[f - 1];
        EXPECT_EQ(in.getKeyDown(Key::Left), e.leftDown) << f;
        EXPECT_EQ(in.getKey(Key::Left), e.leftHeld) << f;
        EXPECT_EQ(in.pointerWentDown(), e.pointerDown) << f;
        EXPECT_EQ(in.pointerHeld(), e.pointerHeld) << f;
        EXPECT_EQ(in.pointerWentUp(), e.pointerUp) << f;
    }
    // The position comes from the move in frame 3, and the release, which gives no coordinates,
    // leaves it alone.
    EXPECT_EQ(in.pointerPosition(), Vec2(270, 480));
}

// Checks the window options, then the defaults that an empty line yields.
TEST(CommandLineParse, WindowSizeProfileAndFixedFrameTime) {
    std::string error;
    auto o = parseCommandLine({"--size", "1280x720", "--gles", "--dt", "0.05", "--no-ads"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->windowWidth, 1280);
    EXPECT_EQ(o->windowHeight, 720);
    EXPECT_TRUE(o->gles);
    EXPECT_TRUE(o->noAds);
    // Not an option of its own: giving --dt is what turns the fixed frame time on, and the empty
    // line below leaves it off.
    EXPECT_TRUE(o->fixedDt);
    EXPECT_DOUBLE_EQ(o->dt, 0.05);
    // Without them: the phone-sized window on desktop GL, on the wall clock.
    o = parseCommandLine({}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->windowWidth, 540);
    EXPECT_EQ(o->windowHeight, 960);
    EXPECT_FALSE(o->gles);
    EXPECT_FALSE(o->fixedDt);
    EXPECT_FALSE(o->noAds);
}

namespace {
// Records what a script asks of the app.
struct HostLog final : ScriptHost {
    // Pauses and screenshots share one list, so a test can compare their order as well.
    std::vector<std::string> calls;
    void appPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void screenshot(const std::string& file) override { calls.push_back("shot " + file); }
};

// Notes each onAppPause a component receives from the world, true for a pause and false for a
// resume.
struct PauseProbe final : Component {
    std::vector<bool> seen;
    void onAppPause(bool paused) override { seen.push_back(paused); }
};
}  // namespace

// Plays one script twice, with a host and then without, to show where app_pause and app_resume end
// up.
TEST(InputScriptApply, AppLinesGoToTheHostOrElseStraightToTheWorld) {
    const auto script =
        InputScript::parse("2 app_pause\n2 screenshot out/a.png\n3 app_resume\n", "s.txt");
    World world;
    auto& probe = world.createObject("Probe").addComponent<PauseProbe>();
    HostLog host;
    // With a host, the lines go to it and the world is not told; passing them on would be the
    // host's task.
    for (int f = 1; f <= 3; ++f) script.apply(f, world, &host);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"pause", "shot out/a.png", "resume"}));
    EXPECT_TRUE(probe.seen.empty()) << "the host routes them";
    // The script is const and keeps no position, so it can be played again from frame 1. Without a
    // host the pause and resume reach the component directly.
    for (int f = 1; f <= 3; ++f) script.apply(f, world);
    EXPECT_EQ(probe.seen, (std::vector<bool>{true, false}));
}

namespace {
// A type with a field and an operation of every kind a script can reach.
struct ScriptProbe final : Component {
    float speed = 1;
    int count = 0;
    std::vector<int> lanes{1, 2};  // its check allows at most three
    bool locked = false;           // refuses sets of `count` while true
    // Lets the parse test try an object reference; no operation uses it.
    Ref<Object> target;
    // Each operation adds its name and the argument it received, so a test sees both that it ran
    // and how the text was converted.
    std::vector<std::string> calls;

    void reset() { calls.push_back("reset"); }
    void pause(bool on) { calls.push_back(on ? "pause true" : "pause false"); }
    void skip(int n) { calls.push_back("skip " + std::to_string(n)); }
    // std::to_string writes a float with six decimals, so 2.5 is logged as "scale 2.500000".
    void scale(float f) { calls.push_back("scale " + std::to_string(f)); }
    void say(const std::string& text) { calls.push_back("say " + text); }

    // Publishes the members under the names that scripts use. A field set from a script has two
    // hurdles at run time: refuseSet can turn it down for this object in its present state, and
    // check can reject the values that result.
    static void reflect(TypeBuilder<ScriptProbe>& b) {
        b.field("speed", &ScriptProbe::speed)
            .field("count", &ScriptProbe::count)
            .field("lanes", &ScriptProbe::lanes)
            .field("locked", &ScriptProbe::locked)
            .field("target", &ScriptProbe::target)
            .op("reset", &ScriptProbe::reset)
            .op("pause", &ScriptProbe::pause)
            .op("skip", &ScriptProbe::skip)
            .op("scale", &ScriptProbe::scale)
            .op("say", &ScriptProbe::say)
            .check([](ScriptProbe& p) {
                // Judges the fields as they would be after the set. Four lanes give the fault
                // "lanes: at most 3 lanes, found 4", and the old value stays.
                if (p.lanes.size() > 3)
                    throw CheckFailure{"lanes",
                                       "at most 3 lanes, found " + std::to_string(p.lanes.size())};
            })
            .refuseSet([](ScriptProbe& p, const FieldInfo& f) -> std::string {
                // An empty text means the set is allowed. Only count is refused while locked is
                // true, so a script can still set locked back to false.
                return p.locked && f.name == "count" ? "locked" : "";
            });
    }
};
// Initialised at namespace scope, before the tests run, so that parsing finds "ScriptProbe" by
// name. The OpArgument test uses the reference to look up operations.
const TypeInfo& probeType = registerType<ScriptProbe>("ScriptProbe");
}  // namespace

// These faults are found while parsing, with no World present, so a bad line far into a script is
// reported before anything is played.
TEST(InputScriptParse, RefusesNamesArgumentsAndValuesThatCannotBePlayed) {
    // Limits are those of the C++ types: 3000000000 exceeds an int, 3.5e38 exceeds a float, and
    // 18446744073709551615 must not wrap to a negative count. The two kinds of line read numbers
    // differently: "nan" for scale is a number out of range, while NaN for speed is not JSON and
    // counts as a string. In "/2: expected a whole number", the 2 is the index of the bad array
    // element.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"3 call Nowhere.reset", "unknown type \"Nowhere\""},
        {"3 set Nowhere.speed 1", "unknown type \"Nowhere\""},
        {"3 call .reset", "expected TYPE.member after \"call\""},
        {"3 call ScriptProbe.", "expected TYPE.member after \"call\""},
        {"3 call ScriptProbe.jump", "ScriptProbe has no operation \"jump\""},
        {"3 set ScriptProbe.jump 1", "ScriptProbe has no field \"jump\""},
        // Arguments: missing, of the wrong kind, out of range, or one too many.
        {"3 call ScriptProbe.pause", "ScriptProbe.pause takes \"true\" or \"false\"; none given"},
        {"3 call ScriptProbe.pause yes",
         "ScriptProbe.pause takes \"true\" or \"false\", not \"yes\""},
        {"3 call ScriptProbe.pause 1", "ScriptProbe.pause takes \"true\" or \"false\", not \"1\""},
        {"3 call ScriptProbe.skip", "ScriptProbe.skip takes a whole number; none given"},
        {"3 call ScriptProbe.skip 2.5", "ScriptProbe.skip takes a whole number, not \"2.5\""},
        {"3 call ScriptProbe.skip 3000000000",
         "ScriptProbe.skip takes a whole number, not \"3000000000\": out of range"},
        {"3 call ScriptProbe.scale far", "ScriptProbe.scale takes a number, not \"far\""},
        {"3 call ScriptProbe.scale 3.5e38",
         "ScriptProbe.scale takes a number, not \"3.5e38\": out of range"},
        {"3 call ScriptProbe.scale nan",
         "ScriptProbe.scale takes a number, not \"nan\": out of range"},
        {"3 call ScriptProbe.scale inf",
         "ScriptProbe.scale takes a number, not \"inf\": out of range"},
        {"3 call ScriptProbe.say", "ScriptProbe.say takes a text; none given"},
        {"3 call ScriptProbe.reset now", "ScriptProbe.reset takes no argument, not \"now\""},
        {"3 call ScriptProbe.pause true false", "unexpected \"false\""},
        // Values: decoded for their field now, whatever the frame.
        {"3 set ScriptProbe.speed 3.5e38",
         "cannot set ScriptProbe.speed: number 3.5e+38 out of range of a float"},
        {"3 set ScriptProbe.speed NaN",
         "cannot set ScriptProbe.speed: expected a number, found string"},
        {"3 set ScriptProbe.count 2147483648",
         "cannot set ScriptProbe.count: number 2147483648 out of range (-2147483648 to "
         "2147483647)"},
        {"3 set ScriptProbe.count 18446744073709551615",
         "cannot set ScriptProbe.count: number 18446744073709551615 out of range (-2147483648 to "
         "2147483647)"},
        {"3 set ScriptProbe.count 1.5",
         "cannot set ScriptProbe.count: expected a whole number, found number"},
        {"3 set ScriptProbe.lanes [1, 2, \"x\"]",
         "cannot set ScriptProbe.lanes: /2: expected a whole number, found string"},
        {"3 set ScriptProbe.target {\"ref\": \"Box\"}",
         "cannot set ScriptProbe.target: unknown object \"Box\""},
    };
    for (const auto& [text, message] : cases) {
        try {
            InputScript::parse("1 key_down Left\n" + text + "\n", "s.txt");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), "s.txt:2: " + message) << text;
            EXPECT_EQ(e.line(), 2) << text;
        }
    }
}

// Frame 1 calls each operation, and frames 2 to 7 set fields. A refused set must leave the old
// value whole, write one log line and not stop later lines from running.
TEST(InputScriptApply, CallsPassTheirArgumentAndSetsAreAllOrNothing) {
    World world;
    // Swallows the output, since this test causes faults on purpose; the capture below still
    // collects the lines for comparison.
    world.log().setSink([](std::string_view) {});
    world.log().setCapture(true);
    auto& p = world.createObject("Probe").addComponent<ScriptProbe>();
    const auto script = InputScript::parse(
        "1 call ScriptProbe.reset\n"
        "1 call ScriptProbe.pause true\n"
        "1 call ScriptProbe.skip -3\n"
        "1 call ScriptProbe.scale 2.5\n"
        "1 call ScriptProbe.say hello\n"
        "2 set ScriptProbe.lanes [4, 5, 6, 7]\n"  // the type's check refuses it
        "3 set ScriptProbe.lanes [4, 5, 6]\n"
        "4 set ScriptProbe.locked true\n"
        "5 set ScriptProbe.count 9\n"  // refused by the live component
        "6 set ScriptProbe.locked false\n"
        "7 set ScriptProbe.count 9\n",
        "s.txt");
    struct Expect {
        std::vector<int> lanes;
        int count;
        const char* log;  // the line this frame writes, or ""
    };
    // Lanes stay {1, 2} when four values are refused and change in frame 3. The same count of 9 is
    // refused in frame 5, while locked is true, and accepted in frame 7.
    const Expect frames[] = {
        {{1, 2}, 0, ""},
        {{1, 2}, 0, "s.txt:6: cannot set ScriptProbe.lanes: lanes: at most 3 lanes, found 4"},
        {{4, 5, 6}, 0, ""},
        {{4, 5, 6}, 0, ""},
        {{4, 5, 6}, 0, "s.txt:9: cannot set ScriptProbe.count: locked"},
        {{4, 5, 6}, 0, ""},
        {{4, 5, 6}, 9, ""},
    };
    for (int f = 1; f <= 7; ++f) {
        // Cleared before each frame, so that a line is matched with the frame that wrote it.
        world.log().clearCaptured();
        script.apply(f, world);
        const Expect& e = frames[f - 1];
        EXPECT_EQ(p.lanes, e.lanes) << f;
        EXPECT_EQ(p.count, e.count) << f;
        // An empty expectation becomes an empty list, which also proves that an accepted line logs
        // nothing.
        const std::vector<std::string> logged =
            *e.log ? std::vector<std::string>{e.log} : std::vector<std::string>{};
        EXPECT_EQ(world.log().captured(), logged) << f;
    }
    // All five calls belong to frame 1 and run in script order. A negative whole number is a valid
    // argument for skip.
    EXPECT_EQ(p.calls, (std::vector<std::string>{"reset", "pause true", "skip -3", "scale 2.500000",
                                                 "say hello"}));
}

// The type is registered, so parsing accepts both lines, but no object carries the component. Each
// line logs its own fault, and neither throws.
TEST(InputScriptApply, ACallOrSetWithNobodyToReachIsLogged) {
    World world;
    world.log().setSink([](std::string_view) {});
    world.log().setCapture(true);
    InputScript::parse("1 call ScriptProbe.reset\n1 set ScriptProbe.speed 2\n", "s.txt")
        .apply(1, world);
    EXPECT_EQ(world.log().captured(), (std::vector<std::string>{"s.txt:1: no live ScriptProbe",
                                                                "s.txt:2: no live ScriptProbe"}));
}

// Works on OpInfo directly, without a script, to check the conversion of text into an operation's
// argument.
TEST(OpArgument, TextIsCheckedBeforeTheOperationRuns) {
    // Animation events hand operations their text as it is authored.
    World world;
    auto& p = world.createObject("Probe").addComponent<ScriptProbe>();
    const OpInfo* pause = probeType.op("pause");
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->arg, ArgKind::Bool);
    // An empty fault means the text is acceptable. fault only judges the text; call converts it
    // and runs the operation.
    EXPECT_EQ(pause->fault("ScriptProbe", "true"), "");
    // Thrown before pause itself runs, which the empty call list at the end confirms.
    EXPECT_THROW(pause->call(p, "maybe"), std::invalid_argument);
    EXPECT_EQ(probeType.op("reset")->arg, ArgKind::None);
    EXPECT_EQ(probeType.op("say")->arg, ArgKind::String);
    // Empty text is a valid string here, although a script line that gives no text for say is
    // refused.
    EXPECT_EQ(probeType.op("say")->fault("ScriptProbe", ""), "");
    EXPECT_TRUE(p.calls.empty());
}

// Reads a field as OBJECT/TYPE.field by the object's name. Inactive objects are read like active
// ones.
TEST(Watcher, AnObjectsComponentFieldByNameActiveOrNot) {
    // Makes the engine's component types known by name, so that "Text" in a watch can be resolved.
    engine::registerEngineTypes();
    engine::World world;
    engine::Object& label = world.createObject("Label");
    label.addComponent<engine::Text>().text = "Free Box 1:00:00";
    engine::Object& hidden = world.createObject("Hidden");
    hidden.addComponent<engine::Text>().text = "hidden";
    hidden.setActive(false);
    struct Case {
        const char* watch;
        // Anything that cannot be found reads as JSON null instead of raising an error: an unknown
        // field, a component the object lacks, an unknown object or an unknown type.
        nlohmann::json value;
    } cases[] = {
        {"@Label/Text.text", "Free Box 1:00:00"}, {"@Hidden/Text.text", "hidden"},
        {"@Label/Text.nothing", nullptr},         {"@Label/Image.color", nullptr},
        {"@Nobody/Text.text", nullptr},           {"@Label/NoType.text", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::Watcher::read(world, c.watch), c.value) << c.watch;
    std::string error;
    // The command line accepts the same form of watch that Watcher::read has just resolved.
    EXPECT_TRUE(engine::parseCommandLine(
        {"--headless", "--frames", "1", "--watch", "@Label/Text.text", "--dump", "d.jsonl"},
        &error))
        << error;
}
