// The lanerunner binary as a user and the automation harness see it.
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "support/Run.h"

using nlohmann::json;
using testing_support::readLines;
using testing_support::run;
using testing_support::TempDir;

namespace {

// Runs the built program as a child process and judges it by exit status, output and dump file.
// gtest makes a new fixture for each test, so no test sees the scenes, preferences or scripts
// another one wrote.
class CommandLine : public ::testing::Test {
protected:
    // Probe is the small scene most runs load. Its numbers are the ones the dump test expects
    // back: Box at 1, 2, 3 with a collider of size 2, and Hidden inactive from the start.
    void SetUp() override {
        assets.write("scenes/Probe.json", R"({"objects": [
            {"name": "Box", "position": [1, 2, 3],
             "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
            {"name": "Hidden", "active": false}
        ]})");
    }
    // The fixture's folders go first and the caller's arguments after them, so that a caller can
    // name another --assets folder and have it win.
    std::vector<std::string> base(std::vector<std::string> more) const {
        std::vector<std::string> a{"--assets", assets.path(), "--data-dir", data.path()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    // Content the program reads, its preference store, and the scripts, dumps and links a test
    // makes for itself.
    TempDir assets, data, work;
};

TEST_F(CommandLine, HeadlessRunDumpsOneLinePerFrameWithWatches) {
    // The leading number is the frame at which a line acts. The call at frame 7 names a type that
    // Probe has no object of, to show that the run still reaches frame 10.
    work.write("in.txt", "5 set BoxCollider.size [3, 4, 5]\n7 call GameAttribute.Reset\n");
    // A watch is either Type.field or, with a leading @, the name of an object and its field. Two
    // of these are meant to find nothing.
    const auto r =
        run(testing_support::lanerunnerPath(),
            base({"--headless", "--scene", "Probe", "--frames", "10", "--input",
                  work.file("in.txt"), "--watch", "BoxCollider.size", "--watch", "@Box.position",
                  "--watch", "@Hidden.active", "--watch", "@Nobody.position", "--watch",
                  "Nothing.field", "--dump", work.file("d.jsonl")}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto lines = readLines(work.file("d.jsonl"));
    // Stops here on a wrong count, since lines[0] below needs at least one line.
    ASSERT_EQ(lines.size(), 10u);
    // Keys keep their order: frame, time, then the watches as given.
    EXPECT_EQ(lines[0].rfind("{\"frame\":1,\"time\":", 0), 0u) << lines[0];
    for (size_t i = 0; i < lines.size(); ++i) {
        const json j = json::parse(lines[i]);
        EXPECT_EQ(j["frame"], static_cast<int>(i + 1));
        // Time is already one step on at the first line: frame 1 reads 1/60, about 0.016667, and
        // frame 10 reads 10/60.
        EXPECT_NEAR(j["time"].get<double>(), (i + 1) / 60.0, 1e-6);
        EXPECT_EQ(j["@Box.position"], json({1.0, 2.0, 3.0}));
        EXPECT_EQ(j["@Hidden.active"], false);
        // A watch that finds nothing still writes its key, with null as the value. The key has to
        // be there, because operator[] on a const json must not be given a missing one.
        EXPECT_TRUE(j["@Nobody.position"].is_null());
        EXPECT_TRUE(j["Nothing.field"].is_null());
        // Index 4 is frame 5, where the set acts: frames 1 to 4 show size 2, and frame 5 already
        // shows the new size, so the set lands before that frame is dumped.
        EXPECT_EQ(j["BoxCollider.size"], i < 4 ? json({2.0, 2.0, 2.0}) : json({3.0, 4.0, 5.0}));
    }
    // A call that finds nobody is reported, not fatal.
    EXPECT_NE(r.output.find("no live GameAttribute"), std::string::npos) << r.output;
}

// Status 2 stands for arguments, content or scripts that are refused, and 1 for a machine without
// a display.
TEST_F(CommandLine, ExitStatusTellsWhatWentWrong) {
    TempDir broken;
    broken.write("scenes/Broken.json",
                 R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})");
    work.write("bad-input.txt", "12 jump_around\n");
    // Written only so that "sub" exists as a folder for the cases that pass one where a file is
    // needed.
    work.write("sub/keep.txt", "");
    // Refused at load, before any frame: the line names the script and its line.
    const std::vector<std::pair<const char*, const char*>> scripts = {
        {"2 call GameAttribute.Pause\n",
         "script.txt:1: GameAttribute.Pause takes \"true\" or \"false\"; none given"},
        {"2 call GameAttribute.Reset now\n",
         "script.txt:1: GameAttribute.Reset takes no argument, not \"now\""},
        {"2 call Nothing.here\n", "script.txt:1: unknown type \"Nothing\""},
        {"2 set GameAttribute.sped 3\n", "script.txt:1: GameAttribute has no field \"sped\""},
        {"2 set GameAttribute.speed 3.5e38\n",
         "script.txt:1: cannot set GameAttribute.speed: number 3.5e+38 out of range of a float"},
    };
    // One row of the table: what labels a failure, env is set for the child process, and message
    // need only occur somewhere in the output.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int status;
        const char* message;
    };
    // An argument that starts with @ stands for a path in the work folder and is filled in by the
    // loop below. A watch on an object, such as @Box.position, would be taken for a path too, so
    // it can't be used in this table.
    const std::vector<Case> cases = {
        {"unknown argument", {"--frobnicate"}, {}, 2, "unknown argument \"--frobnicate\""},
        {"frames not a number", {"--headless", "--frames", "ten"}, {}, 2, "--frames needs"},
        {"no such tier", {"--quality", "Ultra"}, {}, 2, "--quality needs High, Fast or Auto"},
        {"tier missing", {"--quality"}, {}, 2, "--quality needs High, Fast or Auto"},
        {"headless without frames", {"--headless"}, {}, 2, "--headless needs --frames"},
        // Every scene is checked at start-up, whichever is asked for.
        {"content error",
         {"--assets", broken.path(), "--headless", "--frames", "1", "--scene", "Other"},
         {},
         2,
         "scenes/Broken.json: /objects/0/components/0/type: unknown component type "
         "\"NoSuchThing\""},
        {"missing scene",
         {"--headless", "--frames", "1", "--scene", "Nope"},
         {},
         2,
         "scenes/Nope.json: /: cannot read the file"},
        {"bad input script",
         {"--headless", "--frames", "1", "--scene", "Probe", "--input", "@bad-input.txt"},
         {},
         2,
         "bad-input.txt:1: unknown action \"jump_around\""},
        {"input is a folder",
         {"--headless", "--frames", "1", "--input", "@sub"},
         {},
         2,
         "/sub: a folder, not a file\nusage: lanerunner"},
        {"input is missing",
         {"--headless", "--frames", "1", "--input", "@missing.txt"},
         {},
         2,
         "missing.txt: no such file"},
        {"dump into a folder",
         {"--headless", "--frames", "1", "--dump", "@sub"},
         {},
         2,
         "/sub: a folder, not a file"},
        {"screenshot into no folder",
         {"--frames", "1", "--screenshot", "@none/shot.png"},
         {},
         2,
         "/none/shot.png: no folder "},
        {"no display",
         {"--scene", "Probe", "--frames", "1"},
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
         1,
         "no display"},
    };
    // Each text replaces the same script.txt and has one line, hence the "script.txt:1" in each
    // message. The last one fails on range: 3.5e38 is above the largest float, about 3.4e38.
    for (const auto& [text, message] : scripts) {
        work.write("script.txt", text);
        const auto r = run(testing_support::lanerunnerPath(),
                           base({"--headless", "--frames", "3", "--scene", "Probe", "--input",
                                 work.file("script.txt")}));
        EXPECT_EQ(r.exitCode, 2) << text << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << text << r.output;
    }
    for (const auto& c : cases) {
        // A copy, because the table is const and the @ arguments are rewritten: "@sub" becomes the
        // full path of sub in the work folder.
        std::vector<std::string> args = c.args;
        for (auto& a : args)
            if (a[0] == '@') a = work.file(a.substr(1));
        // A later --assets overrides the fixture's.
        const auto r = run(testing_support::lanerunnerPath(), base(args), c.env);
        EXPECT_EQ(r.exitCode, c.status) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << "\n" << r.output;
    }
}

// The file that overflowed the stack: refused with status 2 and one line,
// through a linked assets folder (paths inside it stay inside).
TEST_F(CommandLine, ATemplateNestedTooDeepStopsTheStartWithOneLine) {
    // The brackets balance, so this is well-formed JSON and its depth is the only reason to refuse
    // it.
    assets.write("templates/Deep.json", R"({"name": "Deep", "children": )" +
                                            std::string(25000, '[') + std::string(25000, ']') +
                                            "}");
    std::filesystem::create_directory_symlink(assets.path(), work.file("linked"));
    // Builds the path of the first value past the limit. The outer object is level 1 and the array
    // at /children level 2; 63 more steps of /0 reach level 65, one beyond the 64 allowed.
    std::string path = "/children";
    for (int i = 1; i < 64; ++i) path += "/0";
    const auto r = run(
        testing_support::lanerunnerPath(),
        base({"--assets", work.file("linked"), "--headless", "--frames", "1", "--scene", "Probe"}));
    EXPECT_EQ(r.exitCode, 2) << r.output;
    // Compares the whole output, so a second line would fail the test. The file is named relative
    // to the assets folder, without the link's path.
    EXPECT_EQ(r.output, "lanerunner: templates/Deep.json: " + path +
                            ": nested deeper than 64 arrays and objects\n");
}

// Sets only the live track can refuse: one log line each, the field unchanged,
// the run goes on (emptying these while the track loaded crashed the game).
TEST_F(CommandLine, SetsTheLiveTrackRefusesChangeNothing) {
    // The types, fields and values are all well formed, so the script passes the check at load and
    // each set is judged only when its frame comes. The third is one the track accepts.
    work.write("in.txt",
               "2 set PatternystemScrip.defaultPosItem_Left []\n"
               "30 set PatternystemScrip.item_Pref []\n"
               "31 set PatternystemScrip.patternItem [{}, {}]\n");
    // Leaves out base(), whose --assets folder has no GamePlay scene; the program falls back on
    // its own default assets.
    const auto r =
        run(testing_support::lanerunnerPath(),
            {"--data-dir", data.path(), "--headless", "--scene", "GamePlay", "--frames", "40",
             "--input", work.file("in.txt"), "--watch", "PatternystemScrip.defaultPosItem_Left",
             "--watch", "PatternystemScrip.item_Pref", "--watch", "PatternystemScrip.patternItem",
             "--dump", work.file("d.jsonl")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* line :
         {"in.txt:1: cannot set PatternystemScrip.defaultPosItem_Left: the track builds",
          "in.txt:2: cannot set PatternystemScrip.item_Pref: the track builds"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    const auto lines = readLines(work.file("d.jsonl"));
    ASSERT_EQ(lines.size(), 40u);
    // Frame 1 comes before the first set at frame 2, and frame 40 after the last at frame 31, so
    // the two lines show the fields before and after all three.
    const json first = json::parse(lines[0]), last = json::parse(lines[39]);
    EXPECT_EQ(last["PatternystemScrip.defaultPosItem_Left"],
              first["PatternystemScrip.defaultPosItem_Left"]);
    EXPECT_EQ(last["PatternystemScrip.item_Pref"], first["PatternystemScrip.item_Pref"]);
    // Without this the comparison above would also hold for a list that was empty or null all
    // along.
    EXPECT_FALSE(first["PatternystemScrip.item_Pref"].empty());
    // The patterns are read afresh for every floor: they may change.
    EXPECT_EQ(last["PatternystemScrip.patternItem"].size(), 2u);
}

TEST_F(CommandLine, PrefsPrintsTheWholeStore) {
    {
        // The block closes the store before the program opens the same folder, so what it prints
        // has to come from disk.
        engine::Log log;
        auto store = engine::openSqlitePrefStore(data.path(), log);
        store->setInt("Coin", 120);
        // 42.5 has an exact float form, so it can be compared below without a tolerance.
        store->setFloat("record", 42.5f);
        store->setString("Player_1", "True");
    }
    const auto r = run(testing_support::lanerunnerPath(), base({"--prefs"}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Skips whatever is printed before the first brace. The rest must be JSON to its end, as parse
    // throws on trailing text.
    const json j = json::parse(r.output.substr(r.output.find('{')));
    // Equality covers the whole object, so an extra or missing key fails as well as a changed
    // value; the order of the keys doesn't count.
    EXPECT_EQ(j, json({{"Coin", 120}, {"record", 42.5}, {"Player_1", "True"}}));
}

}  // namespace
