// Lifecycle: when start() of a component made during a frame runs, awake and
// enable calls on activation changes, activeInHierarchy, and which objects
// and components the world's look-ups see.
#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace engine;
using namespace coretest;

namespace {

// The first frames at which a probe copy got each call.
struct FirstCalls {
    // A slot of -1 means the call has not come yet. Zero cannot serve as that mark, because
    // frameCount is 0 before the first step.
    int64_t awake = -1, start = -1, update = -1, late = -1;
    // Both calls can fall in the same frame, as in {1, 1, 1, 1}, where the frame numbers alone
    // cannot tell which came first. The flag keeps that order; the expected values leave it at its
    // default of true.
    bool startBeforeUpdate = true;
    bool operator==(const FirstCalls&) const = default;
};
// The copy is made deep inside a step, possibly from a template, so it reports through this global
// rather than through a reference held by the test.
FirstCalls gProbe;

struct Probe : Component {
    // Writes the frame only while the slot is still negative, so later calls leave it alone: with
    // updates in frames 2 and 3 the slot stays 2.
    static void first(int64_t& slot, int64_t frame) {
        if (slot < 0) slot = frame;
    }
    int64_t frame() const { return world().time().frameCount; }
    void awake() override { first(gProbe.awake, frame()); }
    void start() override { first(gProbe.start, frame()); }
    void update() override {
        if (gProbe.start < 0) gProbe.startBeforeUpdate = false;
        first(gProbe.update, frame());
    }
    void lateUpdate() override { first(gProbe.late, frame()); }
};

enum class Where { InputStep, Start, Update, DelayedCall, Routine, LateUpdate };

// Makes one probe copy in frame 1 from the step named by `where`, from a
// template or with createObject + addComponent.
struct Maker : Component {
    Where where = Where::Update;
    const Template* from = nullptr;  // nullptr: createObject + addComponent

    Maker() = default;
    // addComponent passes these arguments on, so both fields are set before awake runs. Setting
    // `where` after addComponent would be too late for the Routine case, which awake decides.
    Maker(Where w, const Template* t) : where(w), from(t) {}

    void make() {
        if (from)
            world().instantiate(*from, Vec3(1, 2, 3), Quat(1, 0, 0, 0));
        else
            world().createObject("Made").addComponent<Probe>();
    }
    void awake() override {
        // Started in awake, before the first step, the one-frame wait ends in frame 1's routine
        // step. Started from start() it would end only in frame 2.
        if (where == Where::Routine) startRoutine("MakeLater", makeLater());
    }
    void start() override {
        if (where == Where::Start) make();
        // A delay of 0 still goes through the delayed-call step, so the copy is made after frame
        // 1's updates and not inside start().
        if (where == Where::DelayedCall) invoke("Make", 0);
    }
    void update() override {
        // The frame check keeps this to one copy. Without it the three frames of the test would
        // make three, and the object count of 2 would not hold.
        if (where == Where::Update && world().time().frameCount == 1) make();
    }
    void lateUpdate() override {
        if (where == Where::LateUpdate && world().time().frameCount == 1) make();
    }
    Routine makeLater() {
        co_await nextFrame();  // frame 1's routine step
        make();
    }
    // The name given here is the one start() hands to invoke, so the two strings must stay equal.
    static void reflect(TypeBuilder<Maker>& b) { b.op("Make", &Maker::make); }
};

// Reaches the maker from the input step, which comes before any component's start or update in the
// frame. An unset `maker` turns the system off, which is how the other cases run with it in place.
struct MakeInInput : System {
    Ref<Maker> maker;
    void afterInput(World& w) override {
        if (maker && w.time().frameCount == 1) maker->make();
    }
};

struct MadeCase {
    const char* name;
    Where where;
    FirstCalls expected;
};

class MadeDuringAFrame : public ::testing::TestWithParam<std::tuple<MadeCase, bool>> {};

}  // namespace

// A copy made during update, a delayed call, a routine or late update is
// started at the start step of the next frame, before its first update, and
// gets no update or late update in the frame it was made in. Components made
// during the start step itself are started in that same step, so they get
// update in that frame too; those made in the input step are started like
// any other in the start step that follows.
TEST_P(MadeDuringAFrame, StartsBeforeItsFirstUpdate) {
    const auto& [c, useTemplate] = GetParam();
    registerType<Probe>("TestProbe");
    registerType<Maker>("TestMaker");
    Content content;
    content.templ("Copy", R"({"name": "Copy", "components": [{"type": "TestProbe"}]})");
    World w(content.config());
    // The global outlives each test run, and first() does not overwrite a filled slot, so results
    // of the previous case would stay in it without this reset.
    gProbe = {};
    // Templates are fetched through the world's own assets, so the world has to exist first and
    // must outlive the pointer the maker keeps.
    const Template* copy = useTemplate ? &w.assets().templ(w, "Copy") : nullptr;
    auto& maker = w.createObject("Maker").addComponent<Maker>(c.where, copy);
    auto input = std::make_unique<MakeInInput>();
    if (c.where == Where::InputStep) input->maker = &maker;
    w.addSystem(std::move(input));
    // Three frames leave one more after the latest expected first call, which is in frame 2.
    steps(w, 3);
    EXPECT_EQ(gProbe, c.expected);
    // The maker and exactly one copy. This is an ASSERT because the checks below index
    // objects()[1].
    ASSERT_EQ(w.objects().size(), 2u);
    if (useTemplate) {
        EXPECT_EQ(w.objects()[1]->name(), "Copy(Clone)");
        EXPECT_EQ(w.objects()[1]->position(), Vec3(1, 2, 3));
    }
}

// Six steps times two ways of making the copy give twelve tests, named like Update_Instantiate.
// The four numbers are the frames of the first awake, start, update and late update: {1, 2, 2, 2}
// is a copy awoken in frame 1 that does everything else from frame 2 on.
INSTANTIATE_TEST_SUITE_P(
    Lifecycle, MadeDuringAFrame,
    ::testing::Combine(::testing::Values(MadeCase{"InputStep", Where::InputStep, {1, 1, 1, 1}},
                                         MadeCase{"StartStep", Where::Start, {1, 1, 1, 1}},
                                         MadeCase{"Update", Where::Update, {1, 2, 2, 2}},
                                         MadeCase{"DelayedCall", Where::DelayedCall, {1, 2, 2, 2}},
                                         MadeCase{"Routine", Where::Routine, {1, 2, 2, 2}},
                                         MadeCase{"LateUpdate", Where::LateUpdate, {1, 2, 2, 2}}),
                       ::testing::Bool()),
    [](const auto& test) {
        return std::string(std::get<0>(test.param).name) +
               (std::get<1>(test.param) ? "_Instantiate" : "_CreateObject");
    });

// ---------------------------------------------------------------- activation

TEST(Activation, SetActiveCallsOnDisableAndOnEnable) {
    TraceScope t;
    World w;
    Object& parent = w.createObject("P");
    Object& child = w.createObject("C", &parent);
    Tracer& p = addTracer(parent, "p");
    addTracer(child, "c");
    p.traceFrames = false;
    child.getComponent<Tracer>()->traceFrames = false;
    // Lets both components start now, so that a second start after reactivation would show up as
    // an extra line.
    w.step(kFrame);
    t.lines.clear();

    // One call on the parent reaches the child's component too, parent first.
    parent.setActive(false);
    EXPECT_EQ(t.lines, (Trace{"p.onDisable", "c.onDisable"}));
    parent.setActive(false);
    child.setActive(false);  // already inactive in the hierarchy: no call
    EXPECT_EQ(t.lines.size(), 2u);
    w.step(kFrame);
    // Only the parent's own flag changes. The child's flag was cleared above, so its component
    // stays disabled until the child itself is switched on.
    parent.setActive(true);  // the child stays off by itself
    EXPECT_EQ(t.lines, (Trace{"p.onDisable", "c.onDisable", "p.onEnable"}));
    child.setActive(true);
    w.step(kFrame);
    EXPECT_EQ(t.lines, (Trace{"p.onDisable", "c.onDisable", "p.onEnable", "c.onEnable"}))
        << "no second awake or start";
}

TEST(Activation, AwakeOfAComponentOnAnInactiveObjectWaitsForItsFirstActivation) {
    Content content;
    // Only the root is marked inactive. The kid is active by its own flag and is held back by its
    // parent alone.
    content.templ("Sleeper", R"({"name": "Sleeper", "active": false,
        "components": [{"type": "TestTracer", "label": "root", "traceFrames": false}],
        "children": [{"name": "Kid",
            "components": [{"type": "TestTracer", "label": "kid", "traceFrames": false}]}]})");
    TraceScope t;
    World w(content.config());
    Object& copy = w.instantiate(w.assets().templ(w, "Sleeper"));
    Object& parked = w.createObject("Parked", &copy);  // made under an inactive parent
    addTracer(parked, "parked").traceFrames = false;
    steps(w, 3);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(t.lines.empty()) << t.lines.front();
    EXPECT_FALSE(copy.activeInHierarchy());
    EXPECT_FALSE(parked.activeInHierarchy());

    copy.setActive(true);
    // Activation goes down the tree, and each object gets awake and onEnable as a pair before the
    // next object's turn. The start calls are left to the next step.
    EXPECT_EQ(t.lines, (Trace{"root.awake", "root.onEnable", "kid.awake", "kid.onEnable",
                              "parked.awake", "parked.onEnable"}));
    w.step(kFrame);
    EXPECT_EQ(t.with(".start"), (Trace{"root.start", "kid.start", "parked.start"}));
    copy.setActive(false);
    copy.setActive(true);
    EXPECT_EQ(t.count("root.awake"), 1u);
}

TEST(Activation, ADisabledComponentIsAwokenButStartsOnlyOnceEnabled) {
    TraceScope t;
    World w;
    Object& o = w.createObject("O");
    auto& tracer = o.addComponent<Tracer>("d");
    tracer.setEnabled(false);
    // addComponent awakes and enables the component before it returns, so disabling it afterwards
    // shows as a third call instead of preventing onEnable.
    EXPECT_EQ(t.lines, (Trace{"d.awake", "d.onEnable", "d.onDisable"}));
    t.lines.clear();
    steps(w, 3);
    EXPECT_TRUE(t.lines.empty());
    tracer.setEnabled(true);
    w.step(kFrame);
    EXPECT_EQ(t.lines, (Trace{"d.onEnable", "d.start", "d.update", "d.lateUpdate"}));
}

TEST(Activation, ActiveInHierarchyFollowsEveryAncestor) {
    // The first three flags are what each object is set to. The last two are what
    // activeInHierarchy must give for mid and leaf; the root has no ancestor, so its result is its
    // own flag.
    struct Case {
        bool root, mid, leaf;
        bool midActive, leafActive;
    };
    const Case cases[] = {{true, true, true, true, true},
                          {false, true, true, false, false},
                          {true, false, true, false, false},
                          {true, true, false, true, false},
                          {false, false, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.root << c.mid << c.leaf);
        World w;
        Object& root = w.createObject("Root");
        Object& mid = w.createObject("Mid", &root);
        Object& leaf = w.createObject("Leaf", &mid);
        // The flags are set leaf first, then root, then mid, so the result may not depend on
        // switching objects from the top down.
        leaf.setActive(c.leaf);
        root.setActive(c.root);
        mid.setActive(c.mid);
        EXPECT_EQ(root.activeInHierarchy(), c.root);
        EXPECT_EQ(mid.activeInHierarchy(), c.midActive);
        EXPECT_EQ(leaf.activeInHierarchy(), c.leafActive);
        // The object's own flag ignores its ancestors: for {true, false, true} the leaf keeps
        // activeSelf true while activeInHierarchy is false.
        EXPECT_EQ(leaf.activeSelf(), c.leaf);
    }
}

TEST(Activation, ReparentingUnderAnInactiveObjectDisables) {
    TraceScope t;
    World w;
    Object& off = w.createObject("Off");
    off.setActive(false);
    Object& mover = w.createObject("Mover");
    addTracer(mover, "m").traceFrames = false;
    t.lines.clear();
    mover.setParent(&off);
    EXPECT_FALSE(mover.activeInHierarchy());
    mover.setParent(nullptr);
    EXPECT_TRUE(mover.activeInHierarchy());
    EXPECT_EQ(t.lines, (Trace{"m.onDisable", "m.onEnable"}));
}

// ---------------------------------------------------------------- look-ups

TEST(Lookup, FindAndFindWithTagSeeOnlyActiveObjects) {
    World w;
    Object& hidden = w.createObject("Coin");
    hidden.setTag("Item");
    hidden.setActive(false);
    Object& shelf = w.createObject("Shelf");
    Object& shelved = w.createObject("Coin", &shelf);
    shelved.setTag("Item");
    shelf.setActive(false);
    Object& doomed = w.createObject("Coin");
    doomed.setTag("Item");
    // No step runs before the look-ups, so an object must vanish from them as soon as its
    // destruction is requested, not when it is carried out.
    w.destroy(doomed);
    Object& live = w.createObject("Coin");
    live.setTag("Item");
    Object& alsoLive = w.createObject("Other");
    alsoLive.setTag("Item");

    EXPECT_EQ(w.find("Coin"), &live);
    EXPECT_EQ(w.findWithTag("Item"), &live);
    std::vector<Object*> all;
    w.findAllWithTag("Item", all);
    EXPECT_EQ(all, (std::vector<Object*>{&live, &alsoLive}));
    EXPECT_EQ(w.find("Nobody"), nullptr);

    shelf.setActive(true);
    // The shelved coin was created before the live one, so it becomes the first match again.
    EXPECT_EQ(w.find("Coin"), &shelved) << "creation order once it is active";
}

TEST(Lookup, FindFirstReturnsTheFirstLiveComponent) {
    // The look-up by type name below dereferences the registry entry, so the type has to be
    // registered before it.
    registerTracer();
    World w;
    auto& disabled = addTracer(w.createObject("A"), "disabled");
    disabled.setEnabled(false);
    Object& inactive = w.createObject("B");
    addTracer(inactive, "inactive");
    inactive.setActive(false);
    auto& destroyed = addTracer(w.createObject("C"), "destroyed");
    // Destroys the component alone; its object "C" stays.
    w.destroy(destroyed);
    auto& first = addTracer(w.createObject("D"), "first");
    addTracer(w.createObject("E"), "second");

    EXPECT_EQ(w.findFirst<Tracer>(), &first);
    EXPECT_EQ(w.findFirst(*TypeRegistry::global().find("TestTracer")), &first);
    disabled.setEnabled(true);
    // Its object is the oldest, so once enabled this component comes before the one found until
    // now.
    EXPECT_EQ(w.findFirst<Tracer>(), &disabled);
    EXPECT_EQ(w.findFirst<Probe>(), nullptr);
}
