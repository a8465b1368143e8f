// The world reaches content only through the services it is made with: scene
// loads, copies, the trees its flush frees and the end of each frame all go
// through the loader, at their points of the frame.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/core/WorldServices.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"

using namespace engine;
using namespace coretest;

namespace {

// Builds a scene of one object named after it and copies named "Copy", and
// notes every call.
class NotingLoader final : public ContentLoader {
public:
    explicit NotingLoader(World& w) : world_(w) {}
    // Throws so that a test fails if the world asks for assets on a path that should need just the
    // calls below.
    Assets& assets() override { throw std::logic_error("no assets here"); }
    std::vector<std::unique_ptr<Object>> buildScene(const std::string& name) override {
        note("buildScene " + name);
        std::vector<std::unique_ptr<Object>> roots;
        roots.push_back(std::make_unique<Object>(world_, name));
        return roots;
    }
    // An unknown index gives an empty name and a reason in fault, which the world then logs.
    std::string sceneAt(int buildIndex, std::string& fault) override {
        note("sceneAt " + std::to_string(buildIndex));
        if (buildIndex == 0) return "Menu";
        fault = "no scene there";
        return {};
    }
    std::unique_ptr<Object> makeCopy(const Template& t) override {
        note("makeCopy " + t.objectName);
        return std::make_unique<Object>(world_, "Copy");
    }
    void expectCopies(const Template& t) override { note("expectCopies " + t.objectName); }
    // Takes ownership, so the tree is freed when this call ends.
    void release(std::unique_ptr<Object> top) override { note("release " + top->name()); }
    void afterFrame() override { note("afterFrame"); }

private:
    World& world_;
};

// Owns what the pointers of the base are set to in makeNoting, so the services must live as long
// as the world uses them.
struct NotingServices final : WorldServices {
    Input ownInput;
    std::unique_ptr<PrefStore> ownPrefs = makeMemoryPrefStore();
    std::unique_ptr<NotingLoader> loader;
};

// Points at the services made last. The world owns them, so it may be used just while that world
// lives.
NotingServices* gLast = nullptr;

std::unique_ptr<WorldServices> makeNoting(World& w, const WorldConfig&) {
    auto s = std::make_unique<NotingServices>();
    s->loader = std::make_unique<NotingLoader>(w);
    s->input = &s->ownInput;
    s->prefs = s->ownPrefs.get();
    s->content = s->loader.get();
    gLast = s.get();
    return s;
}

}  // namespace

TEST(WorldServices, ContentGoesThroughTheLoaderTheWorldIsGiven) {
    TraceScope trace;
    Template t;
    t.objectName = "Coin";
    // The services are made while the world is constructed, so gLast is set by the next line.
    World w(WorldConfig{.services = &makeNoting});
    ASSERT_NE(gLast, nullptr);
    EXPECT_EQ(&w.input(), &gLast->ownInput);
    EXPECT_EQ(&w.prefs(), gLast->ownPrefs.get());

    w.loadSceneNow("Menu");
    EXPECT_NE(w.find("Menu"), nullptr);
    w.expectCopies(t);
    Object& copy = w.instantiate(t, Vec3(1, 2, 3), Quat(1, 0, 0, 0));
    // The loader makes the copy without a pose; placing it is left to instantiate.
    EXPECT_EQ(copy.position(), Vec3(1, 2, 3));
    w.destroy(copy);
    // The destroyed copy reaches release during this step and not at the destroy call, and
    // afterFrame comes after it.
    w.step(kFrame);

    EXPECT_EQ(trace.lines, (Trace{"buildScene Menu", "expectCopies Coin", "makeCopy Coin",
                                  "release Copy", "afterFrame"}));
}

TEST(WorldServices, AScenesBuildIndexIsLookedUpByTheLoader) {
    TraceScope trace;
    Log log;
    log.setCapture(true);
    World w(WorldConfig{.log = &log, .services = &makeNoting});
    // No scene has this index, so the fault goes to the log and no load is left waiting.
    w.loadSceneAt(3);
    EXPECT_FALSE(w.sceneLoadPending());
    EXPECT_EQ(log.captured(), std::vector<std::string>{"no scene there"});
    w.loadSceneAt(0);
    // The index is looked up at the call, but the scene is built in the next step, so the name is
    // still empty here.
    EXPECT_EQ(w.sceneName(), "");
    w.step(kFrame);
    EXPECT_EQ(w.sceneName(), "Menu");
    EXPECT_EQ(trace.lines, (Trace{"sceneAt 3", "sceneAt 0", "buildScene Menu", "afterFrame"}));
}
