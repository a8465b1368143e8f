/*
 * Checks in one pass that a routine's first step runs at once, that nextFrame resumes after the
 * next frame's update, and that seconds(1) ends 60 frames later.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/scene/TypeRegistry.h"

using namespace engine;

namespace {
struct Counter : Component {
    std::vector<std::string>* trace = nullptr;
    int updates = 0;
    void start() override { trace->push_back("start"); }
    void update() override {
        ++updates;
        trace->push_back("update");
    }
    Routine Loop() {
        trace->push_back("r0");
        co_await nextFrame();
        trace->push_back("r1");
        co_await seconds(1);
        trace->push_back("r2");
    }
};
}  // namespace

TEST(Smoke, RoutineRunsAtOnceThenNextFrame) {
    World w;
    std::vector<std::string> trace;
    auto& c = w.createObject("a").addComponent<Counter>();
    c.trace = &trace;
    c.startRoutine("Loop", c.Loop());
    EXPECT_EQ(trace, (std::vector<std::string>{"r0"}));
    w.step(1.0 / 60);
    EXPECT_EQ(trace, (std::vector<std::string>{"r0", "start", "update", "r1"}));
    // The wait begins in frame 1, so these 59 steps reach frame 60, one short; the next step ends
    // it in frame 61.
    for (int i = 0; i < 59; ++i) w.step(1.0 / 60);
    EXPECT_EQ(trace.back(), "update");
    w.step(1.0 / 60);
    EXPECT_EQ(trace.back(), "r2");
}
