// Destruction at the end of the frame, with children, with a delay and from
// inside onDestroy; weak handles (Ref<T>) to objects and components.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace engine;
using namespace coretest;

namespace {

// In frame 2 it destroys `victim`; a witness later in the update order looks
// at the victim in the same frame.
struct Killer : Component {
    // A weak handle, because this component goes on updating after its victim is freed at the end
    // of frame 2.
    Ref<Object> victim;
    void update() override {
        if (world().time().frameCount == 2) world().destroy(*victim);
    }
};
struct Witness : Component {
    Ref<Object> victim;
    Ref<Tracer> victimTracer;
    // Each flag starts at the opposite of what the test expects, so a witness whose update never
    // ran in frame 2 fails all three checks.
    bool reachable = false, activeAndEnabled = true, foundByName = true;
    void update() override {
        if (world().time().frameCount != 2) return;
        // Both handles are tested before the component is followed back to its object; an empty
        // one ends the expression early and leaves the flag false.
        reachable = victim && victimTracer && &victimTracer->object() == victim.get();
        activeAndEnabled = victimTracer->isActiveAndEnabled();
        foundByName = world().find("Victim") != nullptr;
    }
};

}  // namespace

TEST(Destroy, HappensAtTheEndOfTheFrame) {
    TraceScope t;
    World w;
    // Updates run in creation order, so the killer has to be made before the victim and the
    // witness after it. Otherwise the victim would still update in frame 2, or the witness would
    // look too early.
    auto& killer = w.createObject("Killer").addComponent<Killer>();
    Object& victim = w.createObject("Victim");
    Object& child = w.createObject("Child", &victim);
    Ref<Tracer> victimTracer = &addTracer(victim, "v");
    Ref<Tracer> childTracer = &addTracer(child, "c");
    auto& witness = w.createObject("Witness").addComponent<Witness>();
    killer.victim = &victim;
    witness.victim = &victim;
    witness.victimTracer = victimTracer;
    Ref<Object> victimRef = &victim, childRef = &child;
    w.step(kFrame);
    // Frame 1 has traced the awake, enable, start and first update lines; dropping them leaves
    // only what frame 2 writes.
    t.lines.clear();

    w.step(kFrame);
    EXPECT_TRUE(witness.reachable) << "still there for the rest of the frame";
    EXPECT_FALSE(witness.activeAndEnabled);
    EXPECT_FALSE(witness.foundByName);
    // No update or late update once destroyed; then onDisable before onDestroy.
    EXPECT_EQ(t.lines, (Trace{"v.onDisable", "v.onDestroy", "c.onDisable", "c.onDestroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(victimTracer);
    EXPECT_FALSE(childTracer);
    // Of four objects the killer's and the witness's remain. Both are roots, so the two counts
    // agree.
    EXPECT_EQ(w.objects().size(), 2u);
    EXPECT_EQ(w.rootCount(), 2u);
}

TEST(Destroy, ChildrenGoWithTheirParentsAndEachIsDestroyedOnce) {
    // P { A { A1 }, B }, destroyed in the listed order within one frame.
    struct Case {
        std::vector<std::string> destroy;
        std::vector<std::string> gone;
    };
    const Case cases[] = {
        {{"P"}, {"P", "A", "A1", "B"}},
        {{"A", "P"}, {"P", "A", "A1", "B"}},
        {{"P", "A"}, {"P", "A", "A1", "B"}},
        {{"A1", "P"}, {"P", "A", "A1", "B"}},
        {{"A1"}, {"A1"}},
        {{"B", "A1"}, {"A1", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.destroy));
        TraceScope t;
        World w;
        std::map<std::string, Object*> o;
        o["P"] = &w.createObject("P");
        o["A"] = &w.createObject("A", o["P"]);
        o["A1"] = &w.createObject("A1", o["A"]);
        o["B"] = &w.createObject("B", o["P"]);
        std::map<std::string, Ref<Object>> refs;
        for (auto& [name, obj] : o) {
            // Turns off only the update and lateUpdate lines; the onDisable and onDestroy lines
            // counted below are still written.
            addTracer(*obj, name).traceFrames = false;
            refs[name] = obj;
        }
        w.step(kFrame);
        // The raw pointers stay usable through this loop, even for a child of an object already
        // destroyed, because nothing is freed before the next step. After that step only the
        // handles in refs may be read.
        for (const auto& name : c.destroy) w.destroy(*o[name]);
        w.step(kFrame);
        for (const auto& [name, ref] : refs) {
            const bool gone = std::find(c.gone.begin(), c.gone.end(), name) != c.gone.end();
            EXPECT_EQ(!ref, gone) << name;
            // With {"A", "P"}, A is marked once by itself and once more through its parent, yet
            // its hooks must run a single time.
            EXPECT_EQ(t.count(name + ".onDestroy"), gone ? 1u : 0u) << name;
            EXPECT_EQ(t.count(name + ".onDisable"), gone ? 1u : 0u) << name;
        }
        if (c.destroy.size() == 1 && c.destroy[0] == "P") {
            // A's whole subtree comes before its sibling B, so A1 is destroyed ahead of B although
            // it lies deeper.
            EXPECT_EQ(t.with(".onDestroy"),
                      (Trace{"P.onDestroy", "A.onDestroy", "A1.onDestroy", "B.onDestroy"}))
                << "parents first, children in creation order";
        }
    }
}

// An object that joins a tree after the tree was marked, made under it or moved
// under it, is freed with it and leaves the world's lists with it.
TEST(Destroy, WhatJoinsAMarkedTreeGoesWithIt) {
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made ? "made under it" : "moved under it");
        TraceScope t;
        World w;
        Object& doomed = w.createObject("Doomed");
        Object& stray = w.createObject("Stray");
        w.step(kFrame);
        const size_t before = w.objects().size();
        w.destroy(doomed);
        Object& late = made ? w.createObject("Late", &doomed) : stray;
        if (!made) stray.setParent(&doomed);
        // The tracer is added after the tree was marked, so its onDestroy line shows that late
        // components are torn down properly too.
        addTracer(late, "late").traceFrames = false;
        const Ref<Object> ref(late);
        w.step(kFrame);
        EXPECT_FALSE(ref);
        EXPECT_EQ(t.count("late.onDestroy"), 1u);
        // Two objects were counted before. If Late was made, it was never in that count, so only
        // Doomed is subtracted and Stray remains: 2 - 1 = 1. If Stray was moved, it goes with
        // Doomed: 2 - 2 = 0.
        EXPECT_EQ(w.objects().size(), before - (made ? 1 : 2)) << "no object freed stays listed";
        for (const Object* o : w.objects()) EXPECT_NE(o->name(), "Late");
    }
}

TEST(Destroy, WithADelayOnTheFirstFrameAtWhichItHasPassed) {
    World w;
    Object& o = w.createObject("Timed");
    Ref<Object> ref = &o;
    w.step(kFrame);
    // Asked for after frame 1, the delay of 60 frames ends on frame 61. The 59 steps below reach
    // frame 60, where the object must still exist, and one more step frees it.
    w.destroy(o, 1.0);
    steps(w, 59);
    EXPECT_TRUE(ref);
    w.step(kFrame);
    EXPECT_FALSE(ref);

    Object& frozen = w.createObject("Frozen");
    Ref<Object> frozenRef = &frozen;
    w.destroy(frozen, 0.5);
    w.time().timeScale = 0;
    steps(w, 300);
    EXPECT_TRUE(frozenRef) << "the delay is game time";
    w.time().timeScale = 1;
    // The 300 frozen frames used up none of the half second, so all 30 frames of it are still
    // needed here.
    steps(w, 30);
    EXPECT_FALSE(frozenRef);
}

namespace {
// Destroys `next` from its onDestroy.
struct Chainer : Tracer {
    Ref<Object> next;
    using Tracer::Tracer;
    void onDestroy() override {
        // The base hook is called first so that the trace still gets its line, which the test
        // counts to see how often this hook ran.
        Tracer::onDestroy();
        // An unset handle, or one whose target is already freed, reads empty and is skipped.
        if (next) world().destroy(*next);
    }
};
}  // namespace

TEST(Destroy, FromInsideOnDestroy) {
    struct Case {
        const char* name;
        const char* next;  // what the child's onDestroy destroys
    };
    // Root { Child }, Other; the child alone is destroyed.
    const Case cases[] = {
        {"another object", "Other"}, {"its own parent", "Root"}, {"its own object again", "Child"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceScope t;
        World w;
        Object& root = w.createObject("Root");
        Object& child = w.createObject("Child", &root);
        Object& other = w.createObject("Other");
        addTracer(root, "root").traceFrames = false;
        addTracer(other, "other").traceFrames = false;
        // The string goes to the constructor inherited from Tracer and becomes the label.
        auto& chainer = child.addComponent<Chainer>("child");
        chainer.traceFrames = false;
        chainer.next = w.find(c.next);
        Ref<Object> rootRef = &root, childRef = &child, otherRef = &other;
        w.step(kFrame);
        w.destroy(child);
        w.step(kFrame);  // all of it happens at this end of frame
        const bool rootGoes = std::string(c.next) == "Root";
        const bool otherGoes = std::string(c.next) == "Other";
        EXPECT_FALSE(childRef);
        EXPECT_EQ(!rootRef, rootGoes);
        EXPECT_EQ(!otherRef, otherGoes);
        // Destroying the parent from here reaches the child again while it is already being
        // destroyed; its hook must not run twice.
        EXPECT_EQ(t.count("child.onDestroy"), 1u);
        EXPECT_EQ(t.count("root.onDestroy"), rootGoes ? 1u : 0u);
        EXPECT_EQ(t.count("other.onDestroy"), otherGoes ? 1u : 0u);
        // The bools count as 0 or 1: with "Root" as next, 3 - 1 - 1 - 0 leaves only Other, and
        // with "Child" two objects remain.
        EXPECT_EQ(w.objects().size(), 3u - 1u - rootGoes - otherGoes);
    }
}

// ---------------------------------------------------------------- handles

namespace {
struct Single : Component {
    static inline Ref<Single> instance;
    void awake() override {
        // The first instance to awake keeps the place; a later one takes it only when the handle
        // reads empty, which includes a target that was freed.
        if (!instance) instance = this;
    }
};
}  // namespace

TEST(Ref, ReadsEmptyOnceItsTargetIsFreed) {
    World w;
    Object& keeper = w.createObject("Keeper");
    auto& tracer = addTracer(keeper, "k");
    Ref<Object> object = &keeper;
    Ref<Tracer> component = &tracer;
    // A handle to a derived type converts to one of its base and follows the same target, so both
    // must empty together.
    Ref<Component> base = component;
    EXPECT_EQ(base.get(), &tracer);
    EXPECT_TRUE(component == &tracer);
    EXPECT_EQ(Ref<Tracer>(tracer), component);

    // A destroyed component goes; its object stays.
    w.destroy(tracer);
    EXPECT_TRUE(component) << "until the end of the frame";
    w.step(kFrame);
    EXPECT_FALSE(component);
    EXPECT_FALSE(base);
    EXPECT_EQ(component.get(), nullptr);
    EXPECT_TRUE(object);
    EXPECT_EQ(keeper.getComponent<Tracer>(), nullptr);

    // A slot freed and taken again by something new does not bring it back.
    w.destroy(keeper);
    w.step(kFrame);
    EXPECT_FALSE(object);
    // New objects and tracers give freed slots a chance to be taken again, which the old handles
    // must not mistake for their own targets.
    for (int i = 0; i < 8; ++i) addTracer(w.createObject("New"), "n");
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    EXPECT_EQ(Ref<Object>(), Ref<Object>(nullptr));
}

TEST(Ref, StaticInstanceFieldsCountDestroyedAsGone) {
    // The static handle outlives any one world, so it is cleared before the first awake looks at
    // it.
    Single::instance.reset();
    {
        World w;
        auto& first = w.createObject("First").addComponent<Single>();
        w.createObject("Second").addComponent<Single>();
        // No step has run yet: awake is called while the component is being added, and the second
        // one found the handle taken.
        EXPECT_EQ(Single::instance.get(), &first);
        w.destroy(first.object());
        w.step(kFrame);
        EXPECT_FALSE(Single::instance);
        // Awake can claim the handle here only because it reads empty; a plain pointer would still
        // hold the freed address.
        auto& third = w.createObject("Third").addComponent<Single>();
        EXPECT_EQ(Single::instance.get(), &third);
    }
    EXPECT_FALSE(Single::instance) << "a world torn down frees everything";
}
