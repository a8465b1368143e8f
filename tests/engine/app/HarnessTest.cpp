#include <gtest/gtest.h>

#include "engine/app/CommandLine.h"
#include "engine/app/Harness.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

using namespace engine;

TEST(CommandLineParse, AcceptsTheHarnessOptions) {
    std::string error;
    auto o = parseCommandLine({"--headless", "--scene", "GamePlay", "--frames", "600", "--dt",
                               "0.02", "--seed", "7", "--watch", "PatternystemScrip.loadingPercent",
                               "--watch", "@Floor[0].position", "--dump", "d.jsonl"},
                              &error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->scene, "GamePlay");
    EXPECT_EQ(o->frames, 600);
    EXPECT_DOUBLE_EQ(o->dt, 0.02);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->watches,
              (std::vector<std::string>{"PatternystemScrip.loadingPercent", "@Floor[0].position"}));
}

TEST(CommandLineParse, RefusesBadLines) {
    const std::vector<std::vector<std::string>> bad = {
        {"--scene"},
        {"--frames", "-3"},
        {"--frames", "12x"},
        {"--dt", "0"},
        {"--dt", "abc"},
        {"--seed", "-1"},
        {"--watch", "NoDot", "--dump", "x"},
        {"--watch", "@Obj.rotation", "--dump", "x"},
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
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(parseCommandLine(args, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(InputScriptParse, ReportsFileAndLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1 key_down Left\nx key_up Left\n", "s.txt:2: expected a frame number first"},
        {"0 key_down Left\n", "s.txt:1: frame numbers start at 1"},
        {"3 key_down Leftish\n", "s.txt:1: unknown key \"Leftish\""},
        {"3 pointer_down 10\n", "s.txt:1: expected X Y in pixels"},
        {"3 call NoDot\n", "s.txt:1: expected TYPE.member after \"call\""},
        {"3 set A.b\n", "s.txt:1: expected a value after the field"},
        {"3 pointer_up now\n", "s.txt:1: unexpected \"now\""},
        {"3 screenshot\n", "s.txt:1: expected a file after \"screenshot\""},
        {"3 app_pause now\n", "s.txt:1: unexpected \"now\""},
        {"3 screenshot a.png b.png\n", "s.txt:1: unexpected \"b.png\""},
    };
    for (const auto& [text, message] : cases) {
        try {
            InputScript::parse(text, "s.txt");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(InputScriptApply, FeedsEventsOfTheirFrameOnly) {
    World world;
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
    const Expect frames[] = {{false, false, false, false, false},
                             {true, true, false, false, false},
                             {false, true, true, true, false},
                             {false, false, false, true, false},
                             {false, false, false, false, true}};
    for (int f = 1; f <= 5; ++f) {
        in.beginFrame();
        script.apply(f, world);
        const Expect& e = frames[f - 1];
        EXPECT_EQ(in.getKeyDown(Key::Left), e.leftDown) << f;
        EXPECT_EQ(in.getKey(Key::Left), e.leftHeld) << f;
        EXPECT_EQ(in.pointerWentDown(), e.pointerDown) << f;
        EXPECT_EQ(in.pointerHeld(), e.pointerHeld) << f;
        EXPECT_EQ(in.pointerWentUp(), e.pointerUp) << f;
    }
    EXPECT_EQ(in.pointerPosition(), Vec2(270, 480));
}

TEST(CommandLineParse, WindowSizeProfileAndFixedFrameTime) {
    std::string error;
    auto o = parseCommandLine({"--size", "1280x720", "--gles", "--dt", "0.05"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->windowWidth, 1280);
    EXPECT_EQ(o->windowHeight, 720);
    EXPECT_TRUE(o->gles);
    EXPECT_TRUE(o->fixedDt);
    EXPECT_DOUBLE_EQ(o->dt, 0.05);
    // Without them: the phone-sized window on desktop GL, on the wall clock.
    o = parseCommandLine({}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->windowWidth, 540);
    EXPECT_EQ(o->windowHeight, 960);
    EXPECT_FALSE(o->gles);
    EXPECT_FALSE(o->fixedDt);
}

namespace {
// Records what a script asks of the app.
struct HostLog final : ScriptHost {
    std::vector<std::string> calls;
    void appPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    void screenshot(const std::string& file) override { calls.push_back("shot " + file); }
};

struct PauseProbe final : Component {
    std::vector<bool> seen;
    void onAppPause(bool paused) override { seen.push_back(paused); }
};
}  // namespace

TEST(InputScriptApply, AppLinesGoToTheHostOrElseStraightToTheWorld) {
    const auto script =
        InputScript::parse("2 app_pause\n2 screenshot out/a.png\n3 app_resume\n", "s.txt");
    World world;
    auto& probe = world.createObject("Probe").addComponent<PauseProbe>();
    HostLog host;
    for (int f = 1; f <= 3; ++f) script.apply(f, world, &host);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"pause", "shot out/a.png", "resume"}));
    EXPECT_TRUE(probe.seen.empty()) << "the host routes them";
    for (int f = 1; f <= 3; ++f) script.apply(f, world);
    EXPECT_EQ(probe.seen, (std::vector<bool>{true, false}));
}
