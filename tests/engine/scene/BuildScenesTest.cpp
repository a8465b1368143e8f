// The build's scene list: project.json's "scenes" checked when read, scenes
// loaded by index at the end of the frame, and indices with no loadable scene
// refused with one log line.
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "engine/core/ContentError.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneSwitch.h"

using namespace engine;
using namespace coretest;

namespace {

// Sets up a small assets folder and checks how its "scenes" list turns an index into a loaded
// scene. SetUp lists three names but writes two scene files, so index 2 is within the list and
// still cannot be loaded. The World cases ask for an index, look at the pending flag and the
// captured log, then call step and see which scene stands. The two plain tests at the end read a
// list through Assets alone, one with malformed lists and one with the game's own.
struct BuildScenes : ::testing::Test {
    Content content;
    Log log;
    void SetUp() override {
        // "Arena" is listed but has no file yet.
        content.write("project.json", R"({"scenes": ["Main", "Run", "Arena"]})");
        content.scene("Main", R"({"objects": [{"name": "MenuRoot"}]})");
        content.scene("Run", R"({"objects": [{"name": "RunRoot"},
            {"name": "Switch", "components": [{"type": "SceneSwitch", "sceneIndex": 0}]}]})");
        // Capture must be on before a World logs, since the cases compare the captured lines word
        // for word.
        log.setCapture(true);
    }
    // The World is handed a pointer to the fixture's log, so the log must outlive it. Worlds local
    // to a test body are gone before the fixture's members are.
    WorldConfig config() {
        WorldConfig c = content.config();
        c.log = &log;
        return c;
    }
};

}  // namespace

TEST_F(BuildScenes, TheListIsReadInOrder) {
    EXPECT_EQ(content.assets().buildScenes(), (std::vector<std::string>{"Main", "Run", "Arena"}));
}

TEST_F(BuildScenes, AnIndexLoadsItsSceneAtTheEndOfTheFrame) {
    World w(config());
    w.loadSceneNow("Run");
    w.loadSceneAt(0);
    // loadSceneAt has only put in a request: "Run" keeps its name and objects until step ends the
    // frame.
    EXPECT_TRUE(w.sceneLoadPending());
    EXPECT_EQ(w.sceneName(), "Run");
    w.step(kFrame);
    EXPECT_EQ(w.sceneName(), "Main");
    EXPECT_NE(w.find("MenuRoot"), nullptr);
    EXPECT_EQ(w.find("RunRoot"), nullptr);
    EXPECT_TRUE(log.captured().empty());
}

TEST_F(BuildScenes, AnIndexWithNoLoadableSceneLogsOneLineAndLoadsNothing) {
    const std::pair<int, const char*> cases[] = {
        {-1, "scenes: no scene at build index -1 (project.json lists 3)"},
        {3, "scenes: no scene at build index 3 (project.json lists 3)"},
        {1000000, "scenes: no scene at build index 1000000 (project.json lists 3)"},
        {2, "scenes: build index 2 names \"Arena\", which has no scenes/Arena.json"},
    };
    for (const auto& [index, line] : cases) {
        World w(config());
        w.loadSceneNow("Run");
        // Drops whatever loading "Run" may have logged, so the comparison below covers loadSceneAt
        // alone.
        log.clearCaptured();
        w.loadSceneAt(index);
        // The refusal comes within the call itself: nothing is pending and the line is already
        // logged before step runs.
        EXPECT_FALSE(w.sceneLoadPending()) << index;
        EXPECT_EQ(log.captured(), std::vector<std::string>{line}) << index;
        w.step(kFrame);
        EXPECT_EQ(w.sceneName(), "Run") << index;
        EXPECT_NE(w.find("RunRoot"), nullptr) << index;
    }
}

TEST_F(BuildScenes, AnIndexNoneListsLeavesAnEarlierRequestStanding) {
    World w(config());
    w.loadSceneNow("Main");
    w.loadSceneAt(1);
    // With three names listed, 7 is out of range. Its refusal must not clear the request for index
    // 1, so step still loads "Run".
    w.loadSceneAt(7);
    w.step(kFrame);
    EXPECT_EQ(w.sceneName(), "Run");
}

TEST_F(BuildScenes, SceneSwitchLoadsByIndex) {
    World w(config());
    w.loadSceneNow("Run");
    auto* s = w.find("Switch")->getComponent<SceneSwitch>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sceneIndex, 0);
    // The operation is found by name at run time, and the index it loads is the component's own
    // field, 0, which names "Main".
    const OpInfo* op = s->type().op("LoadSceneAt");
    ASSERT_NE(op, nullptr);
    op->call(*s, "");
    w.step(kFrame);
    EXPECT_EQ(w.sceneName(), "Main");
}

TEST_F(BuildScenes, SceneSwitchIndexOutsideTheListIsRefusedAtLoad) {
    for (const char* index : {"3", "-1"}) {
        // Index 3 is one past the last valid index, 2. Unlike loadSceneAt, which logs and carries
        // on, a bad index written in a scene file throws while that scene is read.
        content.scene("Bad", std::string(R"({"objects": [{"components": [
            {"type": "SceneSwitch", "sceneIndex": )") +
                                 index + "}]}]}");
        World w(config());
        try {
            w.loadSceneNow("Bad");
            ADD_FAILURE() << "accepted " << index;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.path(), "/objects/0/components/0/sceneIndex") << index;
            EXPECT_EQ(e.fault(),
                      std::string("no scene at build index ") + index + " (project.json lists 3)");
        }
    }
}

TEST(BuildSceneList, AMalformedListIsRefusedWhereItIsWrong) {
    struct Case {
        const char* scenes;
        const char* path;
        const char* fault;
    };
    const Case cases[] = {
        {R"("Main")", "/scenes", "expected a list of one or more scene names"},
        {R"([])", "/scenes", "expected a list of one or more scene names"},
        {R"(["Main", 3])", "/scenes/1", "expected a scene name"},
        {R"(["Main", ""])", "/scenes/1", "\"\" is not a scene name (scenes/NAME.json)"},
        {R"(["../Main"])", "/scenes/0", "\"../Main\" is not a scene name (scenes/NAME.json)"},
        {R"(["/etc/Main"])", "/scenes/0", "\"/etc/Main\" is not a scene name (scenes/NAME.json)"},
        {R"(["Main", "Run", "Main"])", "/scenes/2", "\"Main\" is listed twice"},
    };
    for (const Case& c : cases) {
        Content content;
        content.write("project.json", std::string(R"({"scenes": )") + c.scenes + "}");
        try {
            content.assets();
            ADD_FAILURE() << "accepted " << c.scenes;
        } catch (const ContentError& e) {
            // The path points at the faulty item: in ["Main", "Run", "Main"] it is the second
            // "Main", /scenes/2, that gets the blame.
            EXPECT_EQ(std::string(e.what()),
                      std::string("project.json: ") + c.path + ": " + c.fault)
                << c.scenes;
        }
    }
}

TEST(BuildSceneList, TheGamesListNamesItsMenuFirst) {
    Assets assets(Assets::defaultRoot());
    // ASSERT leaves the test here, so an empty list is never indexed below.
    ASSERT_FALSE(assets.buildScenes().empty());
    EXPECT_EQ(assets.buildScenes()[0], "Main");
}
