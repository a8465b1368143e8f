// Delayed calls of named operations: once after a delay, repeating with a
// first delay and a period, cancelling, and what ends them.
#include <stdexcept>

#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace engine;
using namespace coretest;

namespace {

// Writes the frame of every call of its operations to sinks that outlive it.
struct Caller : Component {
    std::vector<int64_t>* pings = nullptr;
    std::vector<int64_t>* pongs = nullptr;
    double delayInFirstUpdate = -99;  // invoke "Ping" from update of frame 1
    bool cancelItself = false;
    bool invokeAgain = false;

    void update() override {
        if (delayInFirstUpdate != -99 && world().time().frameCount == 1)
            invoke("Ping", delayInFirstUpdate);
    }
    void Ping() {
        pings->push_back(world().time().frameCount);
        if (cancelItself) cancelInvoke("Ping");
        if (invokeAgain) invoke("Ping", 0);
    }
    void Pong() { pongs->push_back(world().time().frameCount); }
    static void reflect(TypeBuilder<Caller>& b) {
        b.op("Ping", &Caller::Ping).op("Pong", &Caller::Pong);
    }
};

struct DelayedCall : ::testing::Test {
    World w;
    std::vector<int64_t> pings, pongs;
    void SetUp() override { registerType<Caller>("TestCaller"); }
    Caller& caller(Object& o) {
        auto& c = o.addComponent<Caller>();
        c.pings = &pings;
        c.pongs = &pongs;
        return c;
    }
    Caller& caller() { return caller(w.createObject("Caller")); }
};

using Frames = std::vector<int64_t>;

}  // namespace

TEST_F(DelayedCall, RunsOnceOnTheFirstFrameAtWhichTheDelayHasPassed) {
    struct Case {
        const char* name;
        double delay;
        int64_t frame;  // invoked in update of frame 1
    };
    // A delay that has passed by the delayed-call step of the same frame runs
    // in that frame: the step comes after update.
    const Case cases[] = {{"one second", 1.0, 61},
                          {"half a second", 0.5, 31},
                          {"less than a frame", 0.001, 2},
                          {"zero", 0, 1},
                          {"negative", -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        std::vector<int64_t> sink;
        auto& caller = world.createObject("Caller").addComponent<Caller>();
        caller.pings = &sink;
        caller.delayInFirstUpdate = c.delay;
        steps(world, 200);
        EXPECT_EQ(sink, Frames{c.frame});
        EXPECT_FALSE(caller.isInvoking("Ping"));
    }
}

TEST_F(DelayedCall, RepeatingKeepsToItsScheduleOverManyPeriods) {
    // 0.11 s is 6.6 frames: the k-th call is due at 1 + 0.11k s, on frame
    // 60 + ceil(6.6k). Rescheduling from the frame a call ran in would drift
    // to one call every 7 frames.
    Caller& c = caller();
    c.invokeRepeating("Ping", 1.0, 0.11);
    steps(w, 60 + 660);
    Frames expected;
    for (int64_t k = 0; k <= 100; ++k) expected.push_back(60 + (33 * k + 4) / 5);
    EXPECT_EQ(pings, expected);
    EXPECT_TRUE(c.isInvoking("Ping"));
}

TEST_F(DelayedCall, ZeroPeriodRunsOnceAFrame) {
    Caller& c = caller();
    c.invokeRepeating("Pong", 0, 0);
    steps(w, 5);
    EXPECT_EQ(pongs, (Frames{1, 2, 3, 4, 5}));
}

TEST_F(DelayedCall, CancelByNameAndAll) {
    Caller& c = caller();
    Caller& other = caller(w.createObject("Other"));
    std::vector<int64_t> otherPings;
    other.pings = &otherPings;
    c.invokeRepeating("Ping", 0.5, 0.5);
    c.invokeRepeating("Pong", 0.5, 0.5);
    other.invokeRepeating("Ping", 0.5, 0.5);
    steps(w, 60);
    EXPECT_EQ(pings, (Frames{30, 60}));

    c.cancelInvoke("Ping");
    EXPECT_FALSE(c.isInvoking("Ping"));
    EXPECT_TRUE(c.isInvoking("Pong"));
    steps(w, 60);
    EXPECT_EQ(pings, (Frames{30, 60}));
    EXPECT_EQ(pongs, (Frames{30, 60, 90, 120}));

    c.cancelInvoke();
    EXPECT_FALSE(c.isInvoking("Pong"));
    steps(w, 60);
    EXPECT_EQ(pongs, (Frames{30, 60, 90, 120}));
    EXPECT_EQ(otherPings, (Frames{30, 60, 90, 120, 150, 180})) << "another component's calls stay";
}

TEST_F(DelayedCall, AnOperationCanCancelOrRenewItself) {
    Caller& cancels = caller();
    cancels.cancelItself = true;
    cancels.invokeRepeating("Ping", 0.5, 0.5);
    steps(w, 120);
    EXPECT_EQ(pings, Frames{30});

    // Renewed with no delay from inside the delayed-call step: the next frame,
    // not again in this one.
    pings.clear();
    Caller& renews = caller(w.createObject("Renews"));
    renews.invokeAgain = true;
    renews.invoke("Ping", 0);
    steps(w, 4);
    EXPECT_EQ(pings, (Frames{121, 122, 123, 124}));
}

TEST_F(DelayedCall, FrozenTimeHoldsThem) {
    Caller& c = caller();
    c.invoke("Ping", 0.5);
    steps(w, 10);
    w.time().timeScale = 0;
    steps(w, 600);
    EXPECT_TRUE(pings.empty());
    w.time().timeScale = 1;
    steps(w, 30);
    EXPECT_EQ(pings, Frames{630});
}

namespace {
// Destroys or deactivates its target from its update at a given frame.
struct Saboteur : Component {
    enum class Act { DestroyObject, DestroyComponent, Deactivate };
    Act act = Act::DestroyObject;
    int64_t atFrame = 0;
    Ref<Caller> target;
    void update() override {
        if (world().time().frameCount != atFrame) return;
        switch (act) {
            case Act::DestroyObject:
                world().destroy(target->object());
                break;
            case Act::DestroyComponent:
                world().destroy(*target);
                break;
            case Act::Deactivate:
                target->object().setActive(false);
                break;
        }
    }
};
}  // namespace

TEST_F(DelayedCall, DestroyingTheOwnerCancelsDeactivatingDoesNot) {
    using Act = Saboteur::Act;
    struct Case {
        const char* name;
        Act act;
        int64_t atFrame;
        Frames calls;
    };
    // The call is due at frame 30; a destruction in that very frame still wins.
    const Case cases[] = {{"destroy object early", Act::DestroyObject, 10, {}},
                          {"destroy component early", Act::DestroyComponent, 10, {}},
                          {"destroy object in the due frame", Act::DestroyObject, 30, {}},
                          {"destroy component in the due frame", Act::DestroyComponent, 30, {}},
                          {"deactivate", Act::Deactivate, 10, {30, 60, 90}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        std::vector<int64_t> sink;
        auto& saboteur = world.createObject("Saboteur").addComponent<Saboteur>();
        auto& target = world.createObject("Target").addComponent<Caller>();
        target.pings = &sink;
        target.invokeRepeating("Ping", 0.5, 0.5);
        saboteur.act = c.act;
        saboteur.atFrame = c.atFrame;
        saboteur.target = &target;
        steps(world, 100);
        EXPECT_EQ(sink, c.calls);
    }
}

TEST_F(DelayedCall, AnUnknownOperationIsAnError) {
    Caller& c = caller();
    for (bool repeating : {false, true}) {
        try {
            if (repeating)
                c.invokeRepeating("Nope", 1, 1);
            else
                c.invoke("Nope", 1);
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find("\"Nope\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("TestCaller"), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(c.isInvoking("Nope"));
}
