// The lanerunner binary as a user and the automation harness see it.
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

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        assets.write("scenes/Probe.json", R"({"objects": [
            {"name": "Box", "position": [1, 2, 3],
             "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]},
            {"name": "Hidden", "active": false}
        ]})");
    }
    std::vector<std::string> base(std::vector<std::string> more) const {
        std::vector<std::string> a{"--assets", assets.path(), "--data-dir", data.path()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    TempDir assets, data, work;
};

TEST_F(CommandLine, HeadlessRunDumpsOneLinePerFrameWithWatches) {
    work.write("in.txt", "5 set BoxCollider.size [3, 4, 5]\n7 call GameAttribute.Reset\n");
    const auto r =
        run(testing_support::lanerunnerPath(),
            base({"--headless", "--scene", "Probe", "--frames", "10", "--input",
                  work.file("in.txt"), "--watch", "BoxCollider.size", "--watch", "@Box.position",
                  "--watch", "@Hidden.active", "--watch", "@Nobody.position", "--watch",
                  "Nothing.field", "--dump", work.file("d.jsonl")}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto lines = readLines(work.file("d.jsonl"));
    ASSERT_EQ(lines.size(), 10u);
    // Keys keep their order: frame, time, then the watches as given.
    EXPECT_EQ(lines[0].rfind("{\"frame\":1,\"time\":", 0), 0u) << lines[0];
    for (size_t i = 0; i < lines.size(); ++i) {
        const json j = json::parse(lines[i]);
        EXPECT_EQ(j["frame"], static_cast<int>(i + 1));
        EXPECT_NEAR(j["time"].get<double>(), (i + 1) / 60.0, 1e-6);
        EXPECT_EQ(j["@Box.position"], json({1.0, 2.0, 3.0}));
        EXPECT_EQ(j["@Hidden.active"], false);
        EXPECT_TRUE(j["@Nobody.position"].is_null());
        EXPECT_TRUE(j["Nothing.field"].is_null());
        EXPECT_EQ(j["BoxCollider.size"], i < 4 ? json({2.0, 2.0, 2.0}) : json({3.0, 4.0, 5.0}));
    }
    // A call that finds nobody is reported, not fatal.
    EXPECT_NE(r.output.find("no live GameAttribute"), std::string::npos) << r.output;
}

TEST_F(CommandLine, ExitStatusTellsWhatWentWrong) {
    TempDir broken;
    broken.write("scenes/Broken.json",
                 R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})");
    work.write("bad-input.txt", "12 jump_around\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"unknown argument", {"--frobnicate"}, {}, 2, "unknown argument \"--frobnicate\""},
        {"frames not a number", {"--headless", "--frames", "ten"}, {}, 2, "--frames needs"},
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
        {"no display",
         {"--scene", "Probe", "--frames", "1"},
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
         1,
         "no display"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        for (auto& a : args)
            if (a[0] == '@') a = work.file(a.substr(1));
        // A later --assets overrides the fixture's.
        const auto r = run(testing_support::lanerunnerPath(), base(args), c.env);
        EXPECT_EQ(r.exitCode, c.status) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << "\n" << r.output;
    }
}

TEST_F(CommandLine, PrefsPrintsTheWholeStore) {
    {
        engine::Log log;
        auto store = engine::openSqlitePrefStore(data.path(), log);
        store->setInt("Coin", 120);
        store->setFloat("record", 42.5f);
        store->setString("Player_1", "True");
    }
    const auto r = run(testing_support::lanerunnerPath(), base({"--prefs"}));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const json j = json::parse(r.output.substr(r.output.find('{')));
    EXPECT_EQ(j, json({{"Coin", 120}, {"record", 42.5}, {"Player_1", "True"}}));
}

}  // namespace
