// Scene loads: fields of every kind read from scene files, template copies,
// the load at the end of the frame, survivors, awake before start, and a
// duplicate singleton that destroys itself in awake.
#include <gtest/gtest.h>

#include "SceneFixtures.h"

using namespace engine;
using namespace coretest;
using namespace scenetest;

namespace {

// The types are registered before any test loads a scene. Coin's scale, tag, component and child
// all differ from what a bare object would have, so a copy shows which parts came from the
// template.
struct SceneLoad : ::testing::Test {
    Content content;
    void SetUp() override {
        registerSceneTypes();
        content.templ("Coin", R"({"name": "Coin", "tag": "Item", "scale": [0.5, 0.5, 0.5],
            "components": [{"type": "TestTarget", "value": 1}],
            "children": [{"name": "Sparkle"}]})");
    }
};

}  // namespace

TEST_F(SceneLoad, FieldsOfEveryKindAreRead) {
    content.scene("Fields", R"({"objects": [
        {"id": "holder", "name": "Holder", "tag": "Item", "layer": "Track",
         "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "TestKinds", "flag": true, "count": -7, "speed": 2.5,
             "title": "Hello", "offset": [1, -2, 3.5], "tint": [0.1, 0.2, 0.3],
             "lane": "Right", "weights": [0.5, 1, 2], "stats": {"hp": 3, "armor": 1.5},
             "target": {"ref": "later"}, "other": {"ref": "targetComponent"},
             "spawn": "Coin"}]},
        {"name": "Defaults", "active": false, "layer": 3,
         "components": [{"type": "TestKinds", "enabled": false, "lane": 1,
             "tint": [1, 0, 0, 0.5], "other": {"ref": "later"}, "target": null}]},
        {"id": "later", "name": "Later", "components": [
            {"type": "TestTarget", "id": "targetComponent", "value": 9}],
         "children": [{"name": "Kid", "children": [{"name": "GrandKid"}]}]}
    ]})");
    // The world reads from the config of this test's content, so the scene has to be written
    // first. loadSceneNow loads at once, without waiting for a step.
    World w(content.config());
    w.loadSceneNow("Fields");
    EXPECT_EQ(w.sceneName(), "Fields");
    ASSERT_EQ(w.rootCount(), 3u);

    Object& holder = w.root(0);
    EXPECT_EQ(holder.name(), "Holder");
    EXPECT_EQ(holder.tag(), "Item");
    // The scene names the layer "Track" and the object reports its number, 8; the Defaults object
    // below gives its layer directly as 3.
    EXPECT_EQ(holder.layer(), 8);
    EXPECT_EQ(holder.localPosition(), Vec3(1, 2, 3));
    // A turn of 90 degrees about y brings forward onto +x. The comparison has a tolerance because
    // the rotation is computed in floating point.
    EXPECT_NEAR(holder.forward().x, 1, 1e-6);
    EXPECT_EQ(holder.localScale(), Vec3(2));

    const Kinds& k = *holder.getComponent<Kinds>();
    EXPECT_TRUE(k.flag);
    EXPECT_EQ(k.count, -7);
    EXPECT_EQ(k.speed, 2.5f);
    EXPECT_EQ(k.title, "Hello");
    EXPECT_EQ(k.offset, Vec3(1, -2, 3.5f));
    // Three numbers leave alpha at 1; the four given for Defaults set it to 0.5.
    EXPECT_EQ(k.tint, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(k.lane, Lane::Right);
    EXPECT_EQ(k.weights, (std::vector<float>{0.5f, 1, 2}));
    EXPECT_EQ(k.stats.hp, 3);
    EXPECT_EQ(k.stats.armor, 1.5f);
    Object& later = w.root(2);
    EXPECT_EQ(k.target.get(), &later) << "a reference may name an object further down";
    // "targetComponent" is the id of the component itself, not of its object. The Defaults object
    // reaches the same component through the object's id, "later".
    EXPECT_EQ(k.other.get(), later.getComponent<Target>());
    EXPECT_EQ(k.other->value, 9);
    ASSERT_TRUE(k.spawn);
    EXPECT_EQ(k.spawn->name, "Coin");

    Object& defaults = w.root(1);
    EXPECT_FALSE(defaults.activeSelf());
    EXPECT_EQ(defaults.layer(), 3);
    const Kinds& d = *defaults.getComponent<Kinds>();
    EXPECT_FALSE(d.enabled());
    EXPECT_EQ(d.lane, Lane::Left) << "an enum by number";
    EXPECT_EQ(d.tint, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(d.other.get(), later.getComponent<Target>()) << "a component ref by its object's id";
    // An explicit null and a key left out (spawn, on the next line) both end as an empty
    // reference.
    EXPECT_FALSE(d.target);
    EXPECT_FALSE(d.spawn);
    EXPECT_EQ(d.count, 1) << "fields not given keep their defaults";
    EXPECT_EQ(d.title, "untitled");

    ASSERT_NE(later.findChild("Kid/GrandKid"), nullptr);
    // Holder, Defaults, Later, Kid and GrandKid: the list holds children and inactive objects too,
    // while rootCount gave 3.
    EXPECT_EQ(w.objects().size(), 5u);
}

TEST_F(SceneLoad, TemplateCopiesAndIncludesInAScene) {
    content.write("parts/gate.json", R"({"name": "Gate", "position": [0, 0, 9]})");
    content.scene("Copies", R"({"objects": [
        {"template": "Coin", "name": "Coin7", "position": [1.8, 0, 40]},
        {"template": "Coin"},
        {"$include": "parts/gate.json"}
    ]})");
    // Both ways to reuse content are in one scene: a template entry may override single fields,
    // and an include puts the file's object in the place of the entry. Roots keep the order of the
    // entries.
    World w(content.config());
    w.loadSceneNow("Copies");
    ASSERT_EQ(w.rootCount(), 3u);
    Object& named = w.root(0);
    EXPECT_EQ(named.name(), "Coin7");
    EXPECT_EQ(named.position(), Vec3(1.8f, 0, 40));
    EXPECT_EQ(named.localScale(), Vec3(0.5f))
        << "what the scene leaves out comes from the template";
    EXPECT_EQ(named.tag(), "Item");
    EXPECT_EQ(named.getComponent<Target>()->value, 1);
    EXPECT_NE(named.findChild("Sparkle"), nullptr);
    EXPECT_EQ(w.root(1).name(), "Coin");
    EXPECT_EQ(w.root(2).name(), "Gate");
    EXPECT_EQ(w.root(2).position(), Vec3(0, 0, 9));

    // A copy made in code takes the position and rotation passed in and gets "(Clone)" after its
    // name, unlike the scene's second copy, which is plain "Coin".
    Object& copy =
        w.instantiate(w.assets().templ(w, "Coin"), Vec3(0, 1, 2), quatFromEuler({0, 90, 0}));
    EXPECT_EQ(copy.name(), "Coin(Clone)");
    EXPECT_EQ(copy.position(), Vec3(0, 1, 2));
    EXPECT_NEAR(copy.forward().x, 1, 1e-6);
}

namespace {
// Keeps its object across scene loads; counts routine steps and delayed
// calls into numbers that outlive it.
struct Keeper : Component {
    // Both pointers must be set before the first step. start runs in that step, not during the
    // load, and the routine and the delayed call write through them without a null check.
    int* steps = nullptr;
    int* calls = nullptr;
    void start() override {
        startRoutine("Count", count());
        invokeRepeating("Call", 0.5, 0.5);
    }
    // Counts first and then waits, so it adds one in each frame it is resumed. The loop has no end
    // of its own and stops only when its object is destroyed.
    Routine count() {
        while (true) {
            ++*steps;
            co_await nextFrame();
        }
    }
    void Call() { ++*calls; }
    // invokeRepeating finds the method by this name, so the op has to be registered and spelled
    // like the string passed in start.
    static void reflect(TypeBuilder<Keeper>& b) { b.op("Call", &Keeper::Call); }
};
}  // namespace

TEST_F(SceneLoad, LoadsAtTheEndOfTheFrameKeepingSurvivors) {
    registerType<Keeper>("TestKeeper");
    content.scene("A", R"({"objects": [
        {"name": "Plain", "components": [{"type": "TestTracer", "label": "plain"}],
         "children": [{"name": "PlainKid",
             "components": [{"type": "TestTracer", "label": "kid", "traceFrames": false}]}]},
        {"name": "Kept", "components": [{"type": "TestTracer", "label": "kept", "traceFrames": false},
                                        {"type": "TestKeeper"}],
         "children": [{"name": "KeptKid"}]}
    ]})");
    content.scene("B", R"({"objects": [
        {"name": "New", "components": [{"type": "TestTracer", "label": "new", "traceFrames": false}]}
    ]})");
    TraceScope t;
    World w(content.config());
    w.loadSceneNow("A");
    // Only the root is marked as a survivor; its child KeptKid goes with it, as the find after the
    // load confirms.
    Object& kept = *w.find("Kept");
    kept.setSurvivesSceneLoad(true);
    int keptSteps = 0, keptCalls = 0, plainSteps = 0, plainCalls = 0;
    auto& keeper = *kept.getComponent<Keeper>();
    keeper.steps = &keptSteps;
    keeper.calls = &keptCalls;
    // Added in code to an object that will not survive, so its counters can be compared with the
    // kept ones. Keeper writes no trace lines, so the expected trace is not affected.
    auto& plainKeeper = w.find("Plain")->addComponent<Keeper>();
    plainKeeper.steps = &plainSteps;
    plainKeeper.calls = &plainCalls;
    // These references are taken while the objects live and must read as empty after the load,
    // where a raw pointer would dangle.
    Ref<Object> plain = w.find("Plain"), plainKid = w.find("PlainKid");
    Ref<Keeper> keeperRef = &keeper;
    steps(w, 31);  // the first call comes half a second after start, at frame 31
    ASSERT_EQ(keptCalls, 1);
    // Drops the lines of the first load and its 31 frames, so the trace below holds just the frame
    // that switches scenes.
    t.lines.clear();

    // Only asks for the load: scene A stays current until the next step ends.
    w.loadScene("B");
    EXPECT_TRUE(w.sceneLoadPending());
    EXPECT_EQ(w.sceneName(), "A");
    w.step(kFrame);
    // The old scene still gets its update and lateUpdate in this frame. Then it is torn down,
    // parent before child, and only after that does the new scene wake. There is no "new.start",
    // because start waits for the next frame. Kept writes nothing, as it is neither disabled nor
    // woken again.
    EXPECT_EQ(t.lines,
              (Trace{"plain.update", "plain.lateUpdate", "plain.onDisable", "plain.onDestroy",
                     "kid.onDisable", "kid.onDestroy", "new.awake", "new.onEnable"}));
    EXPECT_EQ(w.sceneName(), "B");
    EXPECT_FALSE(w.sceneLoadPending());
    EXPECT_FALSE(plain);
    EXPECT_FALSE(plainKid);
    EXPECT_EQ(w.find("Kept"), &kept);
    EXPECT_NE(w.find("KeptKid"), nullptr) << "a survivor keeps its children";
    EXPECT_EQ(keeperRef.get(), &keeper);
    // Kept, KeptKid and New.
    EXPECT_EQ(w.objects().size(), 3u);

    // Taken after the load, so that the 30 steps that follow can be counted exactly for both
    // keepers.
    const int stepsAtLoad = keptSteps, plainStepsAtLoad = plainSteps;
    steps(w, 30);
    EXPECT_EQ(keptSteps, stepsAtLoad + 30) << "a survivor's routines go on";
    // Calls are 30 frames apart, at frames 31 and 61. The load took frame 32 and the 30 steps
    // reach frame 62, so exactly one more call has come.
    EXPECT_EQ(keptCalls, 2) << "and so do its delayed calls";
    EXPECT_EQ(plainSteps, plainStepsAtLoad);
    // Its one call came at frame 31, before the load destroyed it; the call due at frame 61 never
    // ran.
    EXPECT_EQ(plainCalls, 1);
    EXPECT_EQ(t.count("kept.onDestroy"), 0u);
}

namespace {
// Sees the whole scene from awake.
struct Looker : Component {
    bool sawLast = false;
    void awake() override {
        // Looker sits on the first object and looks for the last one, which it finds only if the
        // whole scene is built before the first awake.
        sawLast = world().find("Third") != nullptr;
        note("looker.awake");
    }
    void start() override { note("looker.start"); }
};
}  // namespace

TEST_F(SceneLoad, EveryAwakeRunsBeforeAnyStart) {
    registerType<Looker>("TestLooker");
    content.scene("Three", R"({"objects": [
        {"name": "First", "components": [{"type": "TestLooker"},
                                         {"type": "TestTracer", "label": "a", "traceFrames": false}]},
        {"name": "Second", "components": [{"type": "TestTracer", "label": "b", "traceFrames": false}],
         "children": [{"name": "Sleeping", "active": false,
             "components": [{"type": "TestTracer", "label": "z", "traceFrames": false}]}]},
        {"name": "Third", "components": [{"type": "TestTracer", "label": "c", "traceFrames": false}]}
    ]})");
    TraceScope t;
    World w(content.config());
    w.loadSceneNow("Three");
    EXPECT_TRUE(w.find("First")->getComponent<Looker>()->sawLast);
    w.step(kFrame);
    // Awake and onEnable run as a pair for each component, in file order, and the starts follow in
    // the same order during the step. "z" is missing because its object is inactive: it gets
    // neither awake nor start.
    EXPECT_EQ(t.lines,
              (Trace{"looker.awake", "a.awake", "a.onEnable", "b.awake", "b.onEnable", "c.awake",
                     "c.onEnable", "looker.start", "a.start", "b.start", "c.start"}));
}

namespace {
// One instance for the app: survives scene loads; a second one destroys its
// own object in awake.
struct Glue : Component {
    // Static, so it outlives every world. It reads as empty once the component it names is
    // destroyed, which lets a later instance take over.
    static inline Ref<Glue> instance;
    void awake() override {
        // The second test keeps the registered instance from taking itself for a duplicate.
        // Returning here leaves both instance and the survivor mark with the first one.
        if (instance && instance.get() != this) {
            world().destroy(object());
            return;
        }
        instance = this;
        object().setSurvivesSceneLoad(true);
    }
    void start() override { note(object().name() + ".start"); }
    void update() override { note(object().name() + ".update"); }
};
}  // namespace

TEST_F(SceneLoad, ADuplicateSingletonThatDestroysItselfInAwakeNeverStarts) {
    registerType<Glue>("TestGlue");
    // The reference is shared by the whole process, so the test starts from a known empty state.
    Glue::instance.reset();
    content.scene("Menu", R"({"objects": [
        {"name": "Ads", "components": [{"type": "TestGlue"}]},
        {"name": "AdsAgain", "components": [{"type": "TestGlue"}]}
    ]})");
    content.scene("Other",
                  R"({"objects": [{"name": "Ads2", "components": [{"type": "TestGlue"}]}]})");
    TraceScope t;
    World w(content.config());
    w.loadSceneNow("Menu");
    // AdsAgain destroyed itself in awake, and that has taken effect by the time loadSceneNow
    // returns.
    EXPECT_EQ(w.objects().size(), 1u) << "gone before the first frame";
    Ref<Glue> first = Glue::instance;
    w.step(kFrame);

    w.loadScene("Other");
    // The first of these steps ends with the load, in which Ads2 wakes and destroys itself. The
    // second would run its start and update if it were still there.
    w.step(kFrame);
    w.step(kFrame);
    EXPECT_EQ(w.objects().size(), 1u);
    EXPECT_EQ(Glue::instance, first);
    // Three steps in all: one start and three updates from Ads, and no line from AdsAgain or Ads2.
    EXPECT_EQ(t.lines, (Trace{"Ads.start", "Ads.update", "Ads.update", "Ads.update"}));
}
