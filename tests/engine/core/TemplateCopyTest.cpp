// Copies of templates taken back for reuse: a copy handed out again reads,
// and goes through its lifecycle, as a fresh one; handles to the destroyed
// copy stay empty; a copy whose make-up changed is not reused.
#include <gtest/gtest.h>

#include <functional>

#include "../scene/SceneFixtures.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;
using namespace coretest;

namespace {

// Traces its lifecycle like Tracer; counts constructions and updates.
struct Spark : Component {
    // Shared by the worlds of all tests and never set back to zero, so each check reads it just
    // before the step it is about and compares the difference.
    static inline int made = 0;
    std::string label = "s";
    int count = 0;
    std::vector<float> weights;
    scenetest::Stats stats;
    int ticks = 0;  // not a field: onRecycle puts it back

    Spark() { ++made; }
    void awake() override { note(label + ".awake"); }
    void onEnable() override { note(label + ".onEnable"); }
    void start() override { note(label + ".start"); }
    void update() override { ++ticks; }
    void onDisable() override { note(label + ".onDisable"); }
    void onDestroy() override { note(label + ".onDestroy"); }
    bool recyclable() const override { return true; }
    // ticks is not among the reflected fields below, so putting the template's values back would
    // not reach it. State kept outside reflect has to be reset here, or a copy handed out again
    // starts with the last one's value.
    void onRecycle() override { ticks = 0; }

    static void reflect(TypeBuilder<Spark>& b) {
        b.field("label", &Spark::label)
            .field("count", &Spark::count)
            .field("weights", &Spark::weights)
            .field("stats", &Spark::stats);
    }
};

// Says it can be reused, but holds a reference, which cannot be copied over.
struct Pointer : Component {
    // In Pointing this resolves to the copy's own root. Spark has no field of this kind, so the
    // Pointing case differs from a reusable copy by this reference alone.
    Ref<Object> target;
    bool recyclable() const override { return true; }
    static void reflect(TypeBuilder<Pointer>& b) { b.field("target", &Pointer::target); }
};

// GoogleTest builds a new fixture for each test, so no test sees files or templates written by
// another. The types are registered before a template that names them is read.
struct TemplateCopy : ::testing::Test {
    Content content;
    void SetUp() override {
        registerType<Spark>("TestSpark");
        registerType<Pointer>("TestPointer");
        scenetest::registerSceneTypes();
        // Two Sparks per copy, which is what the counts in the tests below rest on. The one on
        // Glow is disabled, so its trace holds an awake but no onEnable and no start.
        content.templ("Burst", R"({"name": "Burst", "tag": "Item", "layer": "Track",
            "position": [1, 2, 3], "scale": [2, 2, 2],
            "components": [{"type": "TestSpark", "label": "root", "count": 2,
                            "weights": [1, 2], "stats": {"hp": 3}}],
            "children": [{"name": "Glow", "rotation": [0, 90, 0], "components": [
                {"type": "TestSpark", "label": "glow", "enabled": false}]}]})");
        // The Spark is here so that a rebuilt copy shows up in Spark::made. It is the TestTracer
        // beside it that keeps the copy from being reused.
        content.templ("Traced", R"({"name": "Traced",
            "components": [{"type": "TestSpark"}, {"type": "TestTracer"}]})");
        // The id "self" names the root of the copy itself, so target points back into the tree
        // that would be reused.
        content.templ("Pointing", R"({"name": "Pointing", "id": "self", "components": [
            {"type": "TestSpark"}, {"type": "TestPointer", "target": {"ref": "self"}}]})");
        // A burst of 5 leaves room for 3 more under the cap of 8. The lifetime of 10 outlasts the
        // few frames the test runs, so no particle dies by age meanwhile.
        content.templ("Puff", R"({"name": "Puff", "components": [{"type": "ParticleSystem",
            "burstCount": 5, "lifetime": 10, "startSpeed": [0, 0], "maxParticles": 8}]})");
    }
    const Template& templ(World& w, const std::string& name) {
        return content.assets().templ(w, name);
    }
};

// Everything a copy shows: objects, poses, components, their flags and fields.
void describe(const Object& o, std::vector<std::string>& out) {
    auto v = [](Vec3 x) {
        return std::to_string(x.x) + "," + std::to_string(x.y) + "," + std::to_string(x.z);
    };
    // The two active flags are printed side by side: "active=10" is an object switched on itself
    // under a parent that is off. Keeping both apart catches a copy whose own flag is right but
    // whose place in the hierarchy was not worked out again.
    out.push_back(o.name() + " tag=" + o.tag() + " layer=" + std::to_string(o.layer()) +
                  " active=" + std::to_string(o.activeSelf()) +
                  std::to_string(o.activeInHierarchy()) + " pos=" + v(o.localPosition()) +
                  " rot=" + v(o.localEulerAngles()) + " scale=" + v(o.localScale()));
    for (size_t i = 0; i < o.componentCount(); ++i) {
        Component& c = o.component(i);
        std::string line = "  " + c.type().name + " enabled=" + std::to_string(c.enabled());
        // Walks the reflected fields, so a field added to a component's reflect joins the
        // comparison without a change here.
        for (const FieldInfo& f : c.type().fields)
            line += " " + f.name + "=" + f.dump(c.type().self(c)).dump();
        // ticks is not reflected, so the loop above misses it and it is added by hand.
        if (auto* s = dynamic_cast<Spark*>(&c)) line += " ticks=" + std::to_string(s->ticks);
        out.push_back(line);
    }
    // Children follow their parent's components in child order, so two trees with the same parts
    // in a different order give different lists.
    for (size_t i = 0; i < o.childCount(); ++i) describe(o.child(i), out);
}

std::vector<std::string> describe(const Object& o) {
    std::vector<std::string> out;
    describe(o, out);
    return out;
}

}  // namespace

// Places the same template at the same pose in two worlds, one that has a used copy to hand out
// again and one that has none, and compares what both copies read and trace. The first copy is
// given another pose and other values beforehand, so anything left over shows as a difference.
TEST_F(TemplateCopy, ACopyTakenBackReadsAndStartsAsAFreshOne) {
    const Vec3 at(4, 0, -2);
    const Quat turn = quatFromEuler({0, 45, 0});
    World w(content.config());
    const Template& t = templ(w, "Burst");

    // A first copy, changed every way but its make-up, then destroyed.
    Object& first = w.instantiate(t, Vec3(9, 9, 9), Quat(1, 0, 0, 0));
    Object& glow = first.child(0);
    auto& rootSpark = *first.getComponent<Spark>();
    // These changes touch values, flags and poses, not the set of objects and components. Adding
    // or removing one of those would keep the copy from being reused, as the next test shows.
    first.setName("Renamed");
    first.setTag("Drop");
    first.setLayer(2);
    first.setLocalScale(Vec3(5));
    glow.setActive(false);
    glow.setLocalPosition(Vec3(0, 7, 0));
    rootSpark.count = 99;
    rootSpark.weights.push_back(5);
    rootSpark.stats.hp = 7;
    rootSpark.setEnabled(false);
    steps(w, 3);
    // Taken while the copy is alive, to be checked twice: once after it is destroyed, and again
    // when the same memory is in use as a new copy.
    const Ref<Object> oldRoot(first), oldChild(glow);
    const Ref<Spark> oldSpark(rootSpark);
    const HandleId oldId = first.handle();
    w.destroy(first);
    // The step carries out the destroy, so the copy is back for reuse and its handles are empty
    // from here on.
    w.step(kFrame);
    EXPECT_FALSE(oldRoot || oldChild || oldSpark);

    std::vector<std::string> again, fresh;
    Trace againTrace, freshTrace;
    {
        // Opened after the first copy is gone, so the lines of its own life and end do not mix
        // into the trace that is compared.
        TraceScope trace;
        const int made = Spark::made;
        Object& copy = w.instantiate(t, at, turn);
        EXPECT_EQ(Spark::made, made) << "built anew, not taken back";
        EXPECT_EQ(&copy, &first);
        // The object is the same one in memory but its handle is new. That is what keeps handles
        // to the destroyed copy from finding the new one at the same address.
        EXPECT_NE(copy.handle(), oldId);
        EXPECT_EQ(Ref<Object>(copy).get(), &copy);
        EXPECT_FALSE(oldRoot || oldChild || oldSpark);
        // Described once before any frame and once after two, so both the state as handed out and
        // the effect of start and update are compared.
        again = describe(copy);
        steps(w, 2);
        again.push_back("after two frames");
        describe(copy, again);
        againTrace = trace.lines;
    }
    {
        // This world has taken no copy back, so what it hands out is the measure for a fresh one.
        World other(content.config());
        TraceScope trace;
        Object& copy = other.instantiate(t, at, turn);
        fresh = describe(copy);
        steps(other, 2);
        fresh.push_back("after two frames");
        describe(copy, fresh);
        freshTrace = trace.lines;
    }
    EXPECT_EQ(again, fresh);
    EXPECT_EQ(againTrace, freshTrace);
    // Comparing the two traces would pass if both were wrong in the same way, so the order is also
    // written out. Awake and onEnable come with instantiate, start with the first frame, and the
    // disabled glow Spark stops after awake.
    EXPECT_EQ(againTrace, (Trace{"root.awake", "root.onEnable", "glow.awake", "root.start"}));
}

// Makes a copy, changes it in one way, destroys it and asks for another. Whether Sparks were built
// for the second tells if the first was reused.
TEST_F(TemplateCopy, OnlyACopyAsItWasMadeOfReusableParts) {
    struct Case {
        const char* what;
        const char* templ;
        std::function<void(World&, Object&)> change;
        bool reused;
    };
    // Moving the root under another object leaves the tree below it as it was, so that copy is
    // still reused. Adding, moving or destroying a part inside the tree rules it out, and so does
    // a part that cannot be put back.
    const Case cases[] = {
        {"left as made", "Burst", [](World&, Object&) {}, true},
        {"root moved under another object", "Burst",
         [](World& w, Object& o) { o.setParent(&w.createObject("Holder")); }, true},
        {"component added", "Burst", [](World&, Object& o) { o.addComponent<Spark>(); }, false},
        {"child added", "Burst", [](World& w, Object& o) { w.createObject("Extra", &o); }, false},
        {"child moved out", "Burst", [](World&, Object& o) { o.child(0).setParent(nullptr); },
         false},
        {"child moved in", "Burst",
         [](World& w, Object& o) { w.createObject("Stray").setParent(&o.child(0)); }, false},
        {"child destroyed", "Burst", [](World& w, Object& o) { w.destroy(o.child(0)); }, false},
        {"component destroyed", "Burst",
         [](World& w, Object& o) { w.destroy(*o.getComponent<Spark>()); }, false},
        {"a component that cannot be reset", "Traced", [](World&, Object&) {}, false},
        {"a field that refers into the copy", "Pointing", [](World&, Object&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A world for each case, so a copy taken back in one cannot be handed out in the next.
        World w(content.config());
        const Template& t = templ(w, c.templ);
        Object& first = w.instantiate(t);
        w.step(kFrame);
        c.change(w, first);
        // A frame between the change and the destroy, so that a destroyed child or component is
        // really gone before the root goes.
        w.step(kFrame);
        w.destroy(first);
        w.step(kFrame);
        // Read this late so that a Spark built by the change itself, as in "component added", does
        // not count as a rebuild.
        const int made = Spark::made;
        w.instantiate(t);
        // Each template used here holds at least one Spark, so an unchanged count means nothing
        // was built. Comparing the two bools checks both directions: a copy that should be reused
        // and one that must not be.
        EXPECT_EQ(Spark::made == made, c.reused);
    }
}

TEST_F(TemplateCopy, AParticleSystemTakenBackHoldsOnlyItsNewBurst) {
    World w(content.config());
    const Template& t = templ(w, "Puff");
    Object& first = w.instantiate(t);
    auto& ps = *first.getComponent<ParticleSystem>();
    steps(w, 2);
    // The burst of 5 and these 3 fill the system to its maximum of 8, so particles left over would
    // show in the count after reuse.
    ps.emit(3);
    ASSERT_EQ(ps.particles().size(), 8u);
    w.destroy(first);
    w.step(kFrame);

    Object& again = w.instantiate(t, Vec3(0, 5, 0), Quat(1, 0, 0, 0));
    // Has to hold before ps is used again: ps refers to the first copy's component and is good
    // here because that same object was handed out.
    ASSERT_EQ(&again, &first);
    ASSERT_EQ(ps.particles().size(), 5u);
    for (const auto& p : ps.particles()) {
        // No frame has run since the copy was handed out, so its particles have age 0 and sit at
        // the new height of 5. A particle of the first copy would have aged and would lie at the
        // old height.
        EXPECT_FLOAT_EQ(p.age, 0);
        EXPECT_FLOAT_EQ(p.position.y, 5);
    }
    EXPECT_TRUE(ps.isPlaying());
}

// Counts Sparks to see how many copies are built ahead, then empties the pool to see that exactly
// that many are ready.
TEST_F(TemplateCopy, SparesAreBuiltUpToTheCountProjectJsonGivesATemplate) {
    // Burst has two Sparks: each copy built, the pool's prototype too, makes two.
    struct Case {
        const char* copySpares;
        size_t ready;  // copies out and parked once the spares are built
    };
    // With no entry for Burst the count is 64, both when the object is empty and when it names
    // another template.
    const Case cases[] = {
        {R"({})", 64},
        {R"({"Burst": 3})", 3},
        {R"({"Burst": 1})", 1},
        {R"({"Traced": 2})", 64},  // another template's count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copySpares);
        Content fresh;
        fresh.templ("Burst", R"({"name": "Burst", "components": [{"type": "TestSpark"}],
            "children": [{"name": "Glow", "components": [{"type": "TestSpark"}]}]})");
        fresh.templ("Traced", R"({"name": "Traced", "components": [{"type": "TestTracer"}]})");
        fresh.write("project.json", std::string(R"({"tags": ["Item", "Drop"], "copySpares": )") +
                                        c.copySpares + "}");
        // Made after project.json is written, so the count is there to be read.
        World w(fresh.config());
        // Reading a template builds a trial copy to check it, so this comes before the count is
        // taken.
        const Template& t = fresh.assets().templ(w, "Burst");
        const int made = Spark::made;
        // One copy made and given back sets the pool going. The 80 frames then leave time for the
        // largest case, 64.
        w.destroy(w.instantiate(t));
        steps(w, 80);
        // The first copy, the pool's prototype, then spares beside the copy taken back.
        EXPECT_EQ(Spark::made - made, static_cast<int>(2 + 2 + 2 * (c.ready - 1)));
        // As many copies as are ready come from the pool; the next is built.
        const int before = Spark::made;
        // No frame runs between these calls, so what they get must already have been parked.
        for (size_t i = 0; i < c.ready; ++i) w.instantiate(t);
        EXPECT_EQ(Spark::made, before);
        w.instantiate(t);
        EXPECT_EQ(Spark::made, before + 2);
    }
}

TEST_F(TemplateCopy, ATemplateFieldAsksForSparesACopyBuiltInPlaceDoesNot) {
    struct Case {
        const char* what;
        const char* scene;
        // The template field gives 2 for the prototype and 128 for 64 spares. No copy has been
        // taken back here to stand in for one of them, unlike in the test above, so it is the full
        // 64 and not 63.
        int made;  // Sparks made by the load and 80 frames after it
    };
    const Case cases[] = {
        // The copy itself only: the object is the template's copy, built there.
        {"built in place", R"({"objects": [{"template": "Burst"}]})", 2},
        // The field's copies will come from instantiate: a prototype and 64 spares.
        {"a template field", R"({"objects": [{"components": [
            {"type": "TestKinds", "spawn": "Burst"}]}]})",
         2 + 2 * 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew under the same name for each case, before the world that loads it is made.
        content.scene("Holder", c.scene);
        World w(content.config());
        templ(w, "Burst");  // read and checked first, which builds a trial copy
        const int before = Spark::made;
        w.loadSceneNow("Holder");
        steps(w, 80);
        EXPECT_EQ(Spark::made - before, c.made);
    }
}

// The look-ups by tag keep to what a walk over every object in creation order
// finds, while copies are made, reused, retagged, hidden and destroyed.
TEST_F(TemplateCopy, LookUpsByTagFindWhatAWalkOverEveryObjectFinds) {
    World w(content.config());
    const Template& t = templ(w, "Burst");
    // The plain answer to compare with: objects being destroyed or hidden, themselves or through a
    // parent, are left out, and the rest stay in creation order.
    auto walk = [&](std::string_view tag) {
        std::vector<Object*> out;
        for (Object* o : w.objects())
            if (!o->destroying() && o->activeInHierarchy() && o->tag() == tag) out.push_back(o);
        return out;
    };
    // Handles and not pointers, because a reused copy has the address of a destroyed one. A handle
    // to the old copy reads empty, so it drops out of the live list below.
    std::vector<Ref<Object>> made;
    // A fixed seed gives the same run of operations each time, so a failing round can be repeated.
    uint32_t seed = 7;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles, so they are shifted out
        // before the remainder is taken.
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<Object*> live;
        for (const Ref<Object>& r : made)
            if (Object* o = r.get()) live.push_back(o);
        // next is not called with an empty list, since a remainder by zero is undefined.
        Object* some = live.empty() ? nullptr : live[next(static_cast<uint32_t>(live.size()))];
        switch (next(7)) {
            case 0:
            case 1: {
                Object& c = w.instantiate(t, Vec3(0), Quat(1, 0, 0, 0));
                made.emplace_back(c);
                // The child is kept as well, so later rounds can retag, hide or destroy it by
                // itself and leave the copy with a changed make-up.
                made.emplace_back(c.child(0));
                break;
            }
            case 2: {
                // About half the time the new object goes under a live one, which may be hidden or
                // part of a copy.
                Object& o = w.createObject("Plain", some && next(2) ? some : nullptr);
                if (next(2)) o.setTag("Item");
                made.emplace_back(o);
                break;
            }
            case 3:
                if (some) some->setTag(next(2) ? "Drop" : "Item");
                break;
            case 4:
                if (some) some->setActive(!some->activeSelf());
                break;
            case 5:
                if (some) w.destroy(*some);
                break;
            default:
                w.step(kFrame);
                break;
        }
        // Checked after each round and not just after a step, so the look-ups must also be right
        // between a change and the next frame.
        for (const char* tag : {"Item", "Drop", "Untagged"}) {
            std::vector<Object*> found;
            w.findAllWithTag(tag, found);
            const std::vector<Object*> all = walk(tag);
            ASSERT_EQ(found, all) << tag;
            // The single look-up has to give the first match in creation order, and null when
            // there is none.
            ASSERT_EQ(w.findWithTag(tag), all.empty() ? nullptr : all.front()) << tag;
        }
    }
}
