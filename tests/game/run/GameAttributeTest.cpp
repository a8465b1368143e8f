// The run state: constructor defaults, the run-start values its start
// assigns, its operations, and its life across scene loads.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "game/run/GameAttribute.h"

using game::GameAttribute;

namespace {

constexpr double kFrame = 1.0 / 60;

// Finds a registered operation by name, the way on-screen controls reach it. A missing type or
// operation throws with the name in the message, so the test fails clearly and does not follow a
// null pointer.
const engine::OpInfo& opOf(const char* name) {
    const engine::TypeInfo* t = engine::TypeRegistry::global().find("GameAttribute");
    if (!t || !t->op(name)) throw std::runtime_error(std::string("not registered: ") + name);
    return *t->op(name);
}

}  // namespace

TEST(GameAttribute, ConstructorDefaults) {
    // No world is involved, so nothing has started and only constructor values are seen. That is
    // why life is 3 here while starterLife is 1: the start later copies the starter value over it.
    const GameAttribute g;
    EXPECT_EQ(g.starterSpeed, 5);
    EXPECT_EQ(g.starterLife, 1);
    EXPECT_EQ(g.speed, 5);
    EXPECT_EQ(g.life, 3);
    EXPECT_EQ(g.distance, 0);
    EXPECT_EQ(g.coin, 0);
    EXPECT_EQ(g.level, 0);
    EXPECT_EQ(g.multiplyValue, 0);
    EXPECT_FALSE(g.isPlaying || g.pause || g.ageless || g.deleyDetect);
}

TEST(GameAttribute, StartAssignsTheRunStartValues) {
    struct Case {
        const char* what;
        float starterSpeed, starterLife;
    } cases[] = {{"unauthored", 5, 1}, {"authored", 7.5f, 2}};
    for (const Case& c : cases) {
        engine::World w;
        engine::Object& o = w.createObject("RunState");
        auto& g = o.addComponent<GameAttribute>();
        g.starterSpeed = c.starterSpeed;
        g.starterLife = c.starterLife;
        // Left over from anything: the start overwrites all but multiplyValue.
        g.distance = 12;
        g.coin = 4;
        g.level = 3;
        g.pause = g.ageless = g.deleyDetect = true;
        g.multiplyValue = 2.5f;
        // The first step runs the component's start. Speed and life then equal the starter values,
        // for example 7.5 and 2 in the authored case, and the starter values themselves stay as
        // they were.
        w.step(kFrame);
        EXPECT_EQ(GameAttribute::gameAttribute.get(), &g) << c.what;
        EXPECT_TRUE(o.survivesSceneLoad()) << c.what;
        EXPECT_EQ(g.distance, 0) << c.what;
        EXPECT_EQ(g.coin, 0) << c.what;
        EXPECT_EQ(g.level, 0) << c.what;
        EXPECT_TRUE(g.isPlaying) << c.what;
        EXPECT_FALSE(g.pause || g.ageless || g.deleyDetect) << c.what;
        EXPECT_EQ(g.speed, c.starterSpeed) << c.what;
        EXPECT_EQ(g.life, c.starterLife) << c.what;
        EXPECT_EQ(g.multiplyValue, 2.5f) << c.what;
        EXPECT_EQ(g.starterSpeed, c.starterSpeed) << c.what;
    }
}

TEST(GameAttribute, CountDistanceUsesTheSmoothedFrameTime) {
    engine::World w;
    auto& g = w.createObject("RunState").addComponent<GameAttribute>();
    w.step(0.02);
    // The numbers below rest on a smoothed time of 0.02, so the test stops here if the first step
    // gives another value.
    ASSERT_FLOAT_EQ(w.time().smoothDeltaTime, 0.02f);
    g.CountDistance(10);
    // 10 × 0.02 adds 0.2. The call by name then adds 5 × 0.02 = 0.1, which makes 0.3.
    EXPECT_FLOAT_EQ(g.distance, 0.2f);
    opOf("CountDistance").call(g, "5");
    EXPECT_FLOAT_EQ(g.distance, 0.3f);
    EXPECT_THROW(opOf("CountDistance").call(g, "far"), std::invalid_argument);
    EXPECT_THROW(opOf("CountDistance").call(g, ""), std::invalid_argument);
    // Both rejected arguments must throw before the distance is touched, so the total is still
    // 0.3.
    EXPECT_FLOAT_EQ(g.distance, 0.3f);
}

TEST(GameAttribute, PauseAndResumeSetTheFlag) {
    engine::World w;
    auto& g = w.createObject("RunState").addComponent<GameAttribute>();
    w.step(kFrame);
    g.Pause(true);
    EXPECT_TRUE(g.pause);
    g.Resume();
    EXPECT_FALSE(g.pause);
    // By name, as on-screen controls call them.
    opOf("Pause").call(g, "true");
    EXPECT_TRUE(g.pause);
    opOf("Pause").call(g, "false");
    EXPECT_FALSE(g.pause);
    opOf("Pause").call(g, "true");
    opOf("Resume").call(g, "");
    EXPECT_FALSE(g.pause);
    // Caught by hand because the wording of the message is checked too, not just the type of the
    // exception.
    try {
        opOf("Pause").call(g, "yes");
        FAIL() << "accepted \"yes\"";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "GameAttribute.Pause takes \"true\" or \"false\", not \"yes\"");
    }
}

TEST(GameAttribute, OutlivesSceneLoadsAndANewerOneTakesOver) {
    // mkdtemp replaces the six X characters in place, so the path must be a writable string.
    // Afterwards it holds the name of the new directory.
    std::string dir = (std::filesystem::temp_directory_path() / "lr-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::filesystem::create_directories(std::filesystem::path(dir) / "scenes");
    std::ofstream(std::filesystem::path(dir) / "scenes/GamePlay.json")
        << R"({"objects": [{"name": "RunState", "components": [{"type": "GameAttribute", "starterSpeed": 9}]},
                           {"name": "Road"}]})";
    {
        // The assets come before the world that points to them, and the enclosing block ends both
        // before the directory is deleted.
        engine::Assets assets(dir);
        engine::World w(engine::WorldConfig{1, nullptr, &assets, nullptr});
        w.loadSceneNow("GamePlay");
        w.step(kFrame);
        // A copy of the static handle. The static moves on to the newer component later, while
        // this one keeps following the first.
        engine::Ref<GameAttribute> first = GameAttribute::gameAttribute;
        ASSERT_TRUE(first);
        EXPECT_EQ(first->speed, 9);
        first->coin = 30;

        // The file holds its own RunState, so this load adds a second one beside the survivor.
        // Until the next step the new one has not started, and the first still has its 30 coins.
        w.loadSceneNow("GamePlay");
        EXPECT_TRUE(first) << "the run state survived the load";
        EXPECT_EQ(first->coin, 30);
        EXPECT_NE(w.find("Road"), nullptr);
        // Starting the newer component points the static at it and sets its coins to 0. The older
        // one is replaced as the current state but not destroyed.
        w.step(kFrame);
        ASSERT_TRUE(GameAttribute::gameAttribute);
        EXPECT_NE(GameAttribute::gameAttribute.get(), first.get()) << "the newer one took over";
        EXPECT_EQ(GameAttribute::gameAttribute->coin, 0);
        EXPECT_TRUE(first) << "the older one stays alive";
    }
    std::filesystem::remove_all(dir);
}

TEST(GameAttribute, EveryFieldIsRegistered) {
    const engine::TypeInfo* t = engine::TypeRegistry::global().find("GameAttribute");
    ASSERT_NE(t, nullptr);
    // The same twelve fields that the defaults test checks. A name missing from the registry could
    // not be set from a scene file.
    for (const char* f : {"starterSpeed", "starterLife", "distance", "coin", "level", "isPlaying",
                          "pause", "ageless", "deleyDetect", "multiplyValue", "speed", "life"})
        EXPECT_NE(t->field(f), nullptr) << f;
}
