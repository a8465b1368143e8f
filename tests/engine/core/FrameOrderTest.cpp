// The order of one frame: input routing, start, physics, update in creation
// order, delayed calls, routines (one-frame waiters, then seconds waiters),
// late update, and at the end destructions, then a requested scene load.
#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace engine;
using namespace coretest;

namespace {

// Drives the traced frames: in its start it schedules a delayed call and two
// routines for frame 2; in frame 1 it makes an object, in frame 2 it destroys
// one and asks for a scene load.
struct Conductor : Tracer {
    Ref<Tracer> pinger;
    Ref<Object> doomed;

    void start() override {
        Tracer::start();
        // The seconds waiter is started first: the one-frame waiter must still run first.
        startRoutine("BySeconds", bySeconds());
        startRoutine("ByFrame", byFrame());
        pinger->invoke("Ping", kFrame);
    }
    void update() override {
        Tracer::update();
        if (world().time().frameCount == 1) addTracer(world().createObject("C"), "c");
        if (world().time().frameCount == 2) {
            world().destroy(*doomed);
            world().loadScene("Next");
        }
    }
    Routine bySeconds() {
        note(label + ".seconds.0");
        co_await seconds(kFrame);
        note(label + ".seconds.1");
    }
    Routine byFrame() {
        note(label + ".frame.0");
        co_await nextFrame();
        note(label + ".frame.1");
    }
};

}  // namespace

TEST(FrameOrder, StepsRunInTheDocumentedOrder) {
    Content content;
    content.scene("Next", R"({"objects": [
        {"name": "N", "components": [{"type": "TestTracer", "label": "n", "traceFrames": false}]}
    ]})");
    TraceScope t;
    World w(content.config());
    w.addSystem(std::make_unique<TraceSystem>());

    Object& a = w.createObject("A");
    Object& b = w.createObject("B");
    Object& d = w.createObject("D");
    a.setSurvivesSceneLoad(true);
    b.setSurvivesSceneLoad(true);
    auto& conductor = a.addComponent<Conductor>();
    conductor.label = "a";
    conductor.pinger = &addTracer(b, "b");
    conductor.doomed = &d;
    addTracer(d, "d");
    t.lines.clear();

    w.step(kFrame);
    const Trace frame1{
        "input",
        "a.start",
        "a.seconds.0",
        "a.frame.0",
        "b.start",
        "d.start",
        "physics",
        "a.update",
        "c.awake",
        "c.onEnable",
        "b.update",
        "d.update",
        // c was made during update: no update, no late update this frame.
        "a.lateUpdate",
        "b.lateUpdate",
        "d.lateUpdate",
        "frameEnd",
    };
    EXPECT_EQ(t.lines, frame1);

    t.lines.clear();
    w.step(kFrame);
    const Trace frame2{
        "input",
        "c.start",
        "physics",
        // d is being destroyed: it gets no more update or late update.
        "a.update",
        "b.update",
        "c.update",
        "b.Ping",
        "a.frame.1",
        "a.seconds.1",
        "a.lateUpdate",
        "b.lateUpdate",
        "c.lateUpdate",
        "d.onDisable",
        "d.onDestroy",
        // The scene load: the old scene's objects go (a and b survive), then the new one joins.
        "c.onDisable",
        "c.onDestroy",
        "n.awake",
        "n.onEnable",
        "frameEnd",
    };
    EXPECT_EQ(t.lines, frame2);
    EXPECT_EQ(w.sceneName(), "Next");

    t.lines.clear();
    w.step(kFrame);
    const Trace frame3{"input",    "n.start",      "physics",      "a.update",
                       "b.update", "a.lateUpdate", "b.lateUpdate", "frameEnd"};
    EXPECT_EQ(t.lines, frame3);
}

TEST(FrameOrder, UpdateFollowsCreationOrderOfComponents) {
    // Creation order is the order components were made, not the order of
    // their objects: a component added later to the first object updates last.
    TraceScope t;
    World w;
    Object& first = w.createObject("First");
    Object& second = w.createObject("Second");
    Object& child = w.createObject("Child", &second);
    addTracer(second, "s");
    addTracer(first, "f1");
    addTracer(child, "c");
    addTracer(first, "f2");
    w.step(kFrame);
    EXPECT_EQ(t.with(".update"), (Trace{"s.update", "f1.update", "c.update", "f2.update"}));
    EXPECT_EQ(t.with(".lateUpdate"),
              (Trace{"s.lateUpdate", "f1.lateUpdate", "c.lateUpdate", "f2.lateUpdate"}));
}
