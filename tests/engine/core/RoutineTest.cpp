// Routines: the first step runs at once; nextFrame resumes after all updates
// of the next frame; seconds(t) resumes on the first frame at which t seconds
// of game time have passed; stop rules; deactivation and destruction stop them.
#include <map>

#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace engine;
using namespace coretest;

namespace {

// Where in the frame something happened: the frame and how many updates and
// late updates had run in it by then.
struct Moment {
    int64_t frame = -1;
    int updates = 0;
    int lates = 0;
    bool operator==(const Moment&) const = default;
};
// Counts for the current frame only. They are plain globals, so every ticker adds to the same pair
// whichever object it sits on.
int gUpdates = 0;
int gLates = 0;

struct CountingSystem : System {
    // Resets after input, ahead of the start step, so a count read in start() is 0. Between frames
    // the counts still hold the totals of the frame just run.
    void afterInput(World&) override { gUpdates = gLates = 0; }
};

Moment now(const World& w) {
    return {w.time().frameCount, gUpdates, gLates};
}

struct Ticker : Component {
    void update() override { ++gUpdates; }
    void lateUpdate() override { ++gLates; }
};

// Outside means between frames, from the test body itself; the others name a step inside a frame.
enum class From { Outside, Start, Update, DelayedCall, LateUpdate, Routine };

// Starts a one-frame waiter from the step named by `from`, in frame 1.
struct Starter : Ticker {
    From from = From::Outside;
    Moment first, resumed;
    int64_t secondsResumedAt = -1;

    void start() override {
        if (from == From::Start) begin();
        // The string must match the op registered in reflect. The delay of 0 puts begin() in the
        // same frame's delayed-call step.
        if (from == From::DelayedCall) invoke("Begin", 0);
        // The outer routine waits out frame 1 and calls begin() in frame 2's routine step, so the
        // inner waiter resumes in frame 3.
        if (from == From::Routine) startRoutine("Outer", outer());
    }
    void update() override {
        // The base call comes first so that this component's own update is already counted when
        // begin() reads the counters; the Update case expects {1, 1, 0}. lateUpdate keeps the same
        // order.
        Ticker::update();
        if (from == From::Update && world().time().frameCount == 1) begin();
    }
    void lateUpdate() override {
        Ticker::lateUpdate();
        if (from == From::LateUpdate && world().time().frameCount == 1) begin();
    }
    void begin() { startRoutine("Waiter", waiter()); }
    // Notes the moment on both sides of a single wait, so one run shows when the first step ran
    // and when the routine resumed.
    Routine waiter() {
        first = now(world());
        co_await nextFrame();
        resumed = now(world());
    }
    Routine outer() {
        co_await nextFrame();
        begin();
    }
    Routine waitSeconds(double s) {
        co_await seconds(s);
        secondsResumedAt = world().time().frameCount;
    }
    static void reflect(TypeBuilder<Starter>& b) { b.op("Begin", &Starter::begin); }
};

// Routines that count their steps by name until stopped.
struct Looper : Component {
    std::map<std::string, int> steps;
    // The name is taken by value because the coroutine lives on after run() returns, and a
    // reference could outlast the string it was given.
    Routine loop(std::string name) {
        while (true) {
            ++steps[name];
            co_await nextFrame();
        }
    }
    // The routine name is what stopRoutines matches, while the counter only tells the routines
    // apart in `steps`. Two routines can therefore share a name and still be counted separately.
    void run(const std::string& routineName, const std::string& counter) {
        startRoutine(routineName, loop(counter));
    }
};

struct World60 : ::testing::Test {
    World w;
    void SetUp() override {
        registerType<Starter>("TestStarter");
        w.addSystem(std::make_unique<CountingSystem>());
        // The Outside case reads the counters before any step has run, so values left by an
        // earlier test must be cleared here.
        gUpdates = gLates = 0;
    }
};

}  // namespace

// ---------------------------------------------------------------- one-frame waits

struct FromCase {
    const char* name;
    From from;
    Moment first;          // when the first step ran
    int64_t resumedFrame;  // the frame whose routine step resumed it
};

class NextFrameFrom : public World60, public ::testing::WithParamInterface<FromCase> {};

TEST_P(NextFrameFrom, FirstStepAtOnceThenAfterEveryUpdateOfTheNextFrame) {
    const FromCase& c = GetParam();
    auto& s = w.createObject("S").addComponent<Starter>();
    // Nothing reads `from` before the first start step, so it can still be set after addComponent.
    s.from = c.from;
    // The two extra tickers are made after the starter, so they update after it. A waiter that
    // resumed right after the starter's own update would see 1 update instead of 3.
    w.createObject("T1").addComponent<Ticker>();
    w.createObject("T2").addComponent<Ticker>();
    if (c.from == From::Outside) {
        s.begin();
        EXPECT_EQ(s.first, (Moment{0, 0, 0})) << "the first step runs before startRoutine returns";
    }
    steps(w, 4);
    EXPECT_EQ(s.first, c.first);
    // All three updates of that frame have run, no late update yet.
    EXPECT_EQ(s.resumed, (Moment{c.resumedFrame, 3, 0}));
}

// The first moments follow from the order of the frame: a delayed call comes after all three
// updates, {1, 3, 0}, and the starter's late update has already counted itself, {1, 3, 1}.
INSTANTIATE_TEST_SUITE_P(Routine, NextFrameFrom,
                         ::testing::Values(FromCase{"Outside", From::Outside, {0, 0, 0}, 1},
                                           FromCase{"Start", From::Start, {1, 0, 0}, 2},
                                           FromCase{"Update", From::Update, {1, 1, 0}, 2},
                                           FromCase{"DelayedCall", From::DelayedCall, {1, 3, 0}, 2},
                                           FromCase{"LateUpdate", From::LateUpdate, {1, 3, 1}, 2},
                                           FromCase{"InsideARoutine", From::Routine, {2, 3, 0}, 3}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------- waits in seconds

struct SecondsCase {
    const char* name;
    double frameSeconds;
    float timeScale;
    // Counted from frame 1, where the wait begins. At half speed a frame of 1/60 s adds 1/120 s of
    // game time, so one second takes 120 frames.
    int64_t framesLater;
};

class SecondsWait : public World60, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(SecondsWait, ResumesOnTheFirstFrameAtWhichTheTimeHasPassed) {
    const SecondsCase& c = GetParam();
    auto& s = w.createObject("S").addComponent<Starter>();
    w.time().timeScale = c.timeScale;
    w.step(c.frameSeconds);
    s.startRoutine("Wait", s.waitSeconds(1.0));  // at frame 1, between frames
    // Stops one frame short. For Fixed60 these 59 steps end at frame 60 with the routine still
    // waiting, and the single step below reaches frame 61, which is 1 + 60.
    steps(w, static_cast<int>(c.framesLater) - 1, c.frameSeconds);
    EXPECT_EQ(s.secondsResumedAt, -1) << "a frame early";
    w.step(c.frameSeconds);
    EXPECT_EQ(s.secondsResumedAt, 1 + c.framesLater);
}

INSTANTIATE_TEST_SUITE_P(Routine, SecondsWait,
                         ::testing::Values(SecondsCase{"Fixed60", kFrame, 1, 60},
                                           SecondsCase{"HalfSpeed", kFrame, 0.5f, 120},
                                           SecondsCase{"DoubleSpeed", kFrame, 2, 30},
                                           SecondsCase{"Fixed30", 1.0 / 30, 1, 30},
                                           // A long frame counts as 1/3 s of game time.
                                           SecondsCase{"CappedFrame", 1.0, 1, 3}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(World60, FrozenTimeHoldsSecondsWaitersButNotFrameWaiters) {
    auto& s = w.createObject("S").addComponent<Starter>();
    auto& frames = w.createObject("L").addComponent<Looper>();
    s.startRoutine("Wait", s.waitSeconds(1.0));
    frames.run("Frames", "frames");
    // Half of the one-second wait passes here, before time is frozen.
    steps(w, 30);
    w.time().timeScale = 0;
    steps(w, 600);
    EXPECT_EQ(s.secondsResumedAt, -1);
    // One step at once when started, then one in each of the 30 + 600 frames.
    EXPECT_EQ(frames.steps["frames"], 631) << "one-frame waits count frames, not game time";
    w.time().timeScale = 1;
    // Brings the game time to 59/60 s at frame 659, one frame short of the wait's end.
    steps(w, 29);
    EXPECT_EQ(s.secondsResumedAt, -1);
    w.step(kFrame);
    // 30 frames before the freeze, 600 frozen ones and 30 after it.
    EXPECT_EQ(s.secondsResumedAt, 660);
}

// ---------------------------------------------------------------- stop rules

TEST_F(World60, StopAllAndStopByNameStopOnlyTheirOwn) {
    struct Case {
        const char* what;
        bool all;
        std::map<std::string, bool> running;  // counter -> still stepping
    };
    // a1 and a2 run under the same routine name, so a stop by name must end both. otherA uses that
    // name too, but on another component, and must go on in both cases.
    const Case cases[] = {
        {"stopAllRoutines", true, {{"a1", false}, {"a2", false}, {"b", false}, {"otherA", true}}},
        {"stopRoutines(A)", false, {{"a1", false}, {"a2", false}, {"b", true}, {"otherA", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        auto& mine = world.createObject("Mine").addComponent<Looper>();
        auto& other = world.createObject("Other").addComponent<Looper>();
        mine.run("A", "a1");
        mine.run("A", "a2");
        mine.run("B", "b");
        other.run("A", "otherA");
        steps(world, 3);
        if (c.all)
            mine.stopAllRoutines();
        else
            mine.stopRoutines("A");
        steps(world, 5);
        for (const auto& [counter, running] : c.running) {
            Looper& owner = counter == "otherA" ? other : mine;
            // Four steps are the one at the start plus three frames. A routine that was not
            // stopped adds five more, which makes 9.
            EXPECT_EQ(owner.steps[counter], running ? 9 : 4) << counter;
        }
    }
}

namespace {
// A pull that ends by stopping every "UseAbsorb" routine of its component,
// itself included, as the magnet's pull does.
struct Magnet : Looper {
    enum class Stop { OwnName, All, Deactivate, Destroy };
    Stop how = Stop::OwnName;
    int pulls = 0, afterStop = 0, afterWait = 0;
    // Pulls in frames 0, 1 and 2. The third wait ends in frame 3, where the loop is over and the
    // stop is made from inside the running routine.
    Routine pull() {
        for (int i = 0; i < 3; ++i) {
            ++pulls;
            co_await nextFrame();
        }
        switch (how) {
            case Stop::OwnName:
                stopRoutines("UseAbsorb");
                break;
            case Stop::All:
                stopAllRoutines();
                break;
            case Stop::Deactivate:
                object().setActive(false);
                break;
            case Stop::Destroy:
                world().destroy(object());
                break;
        }
        ++afterStop;  // the rest of this step still runs
        // The routine still suspends here after the stop, but nothing resumes it, so afterWait
        // stays 0.
        co_await nextFrame();
        ++afterWait;
    }
};
}  // namespace

TEST_F(World60, ARoutineThatStopsItselfFinishesItsStepAndNeverResumes) {
    for (Magnet::Stop how : {Magnet::Stop::OwnName, Magnet::Stop::All, Magnet::Stop::Deactivate,
                             Magnet::Stop::Destroy}) {
        SCOPED_TRACE(static_cast<int>(how));
        World world;
        auto& magnet = world.createObject("Magnet").addComponent<Magnet>();
        auto& bystander = world.createObject("Bystander").addComponent<Looper>();
        // In the Destroy case the component is gone after the steps, so the plain reference must
        // not be read then. The Ref tells whether it still exists.
        Ref<Magnet> ref = &magnet;
        magnet.how = how;
        magnet.startRoutine("UseAbsorb", magnet.pull());
        // Started after pull(), so its turn in a frame comes later. The stop in frame 3 reaches it
        // before its fourth step, which leaves it at 3.
        magnet.run("UseAbsorb", "sibling");
        magnet.run("Other", "other");
        bystander.run("UseAbsorb", "bystander");
        steps(world, 10);
        // The bystander is on another object and runs on in each case, which is the 1. A stop by
        // name also spares "Other", which makes 2.
        EXPECT_EQ(world.runningRoutineCount(),
                  how == Magnet::Stop::OwnName ? 2u : 1u);  // "Other" survives a stop by name
        EXPECT_EQ(bystander.steps["bystander"], 11);
        if (how == Magnet::Stop::Destroy) {
            EXPECT_FALSE(ref);
            continue;
        }
        EXPECT_EQ(magnet.pulls, 3);
        EXPECT_EQ(magnet.afterStop, 1);
        EXPECT_EQ(magnet.afterWait, 0);
        EXPECT_EQ(magnet.steps["sibling"], 3) << "stopped in frame 3's routine step";
        // Left alone it steps once at the start and once in each of 10 frames, 11 in all. The
        // wider stops catch it in frame 3 before its turn, as they do the sibling.
        EXPECT_EQ(magnet.steps["other"], how == Magnet::Stop::OwnName ? 11 : 3);
    }
}

namespace {
// Counts its steps into a number that outlives it.
struct Stepper : Component {
    int* count = nullptr;
    Routine loop() {
        while (true) {
            ++*count;
            co_await nextFrame();
        }
    }
};
}  // namespace

TEST_F(World60, DeactivationAndDestructionStopRoutines) {
    enum class Action { DeactivateObject, DeactivateParent, DestroyObject, DestroyComponent };
    for (Action action : {Action::DeactivateObject, Action::DeactivateParent, Action::DestroyObject,
                          Action::DestroyComponent}) {
        SCOPED_TRACE(static_cast<int>(action));
        World world;
        Object& parent = world.createObject("Parent");
        Object& child = world.createObject("Child", &parent);
        int count = 0;
        auto& stepper = child.addComponent<Stepper>();
        // Must be set before startRoutine, because the first step runs inside that call and
        // already writes through the pointer.
        stepper.count = &count;
        stepper.startRoutine("Loop", stepper.loop());
        steps(world, 5);
        // One step when started plus five frames. The check after the action expects the same 6,
        // so not one further step is allowed.
        ASSERT_EQ(count, 6);
        switch (action) {
            case Action::DeactivateObject:
                child.setActive(false);
                break;
            case Action::DeactivateParent:
                parent.setActive(false);
                break;
            case Action::DestroyObject:
                world.destroy(child);
                break;
            case Action::DestroyComponent:
                world.destroy(stepper);
                break;
        }
        // A dying component takes no more steps, not even in the frame it dies in.
        steps(world, 5);
        EXPECT_EQ(count, 6);
        EXPECT_EQ(world.runningRoutineCount(), 0u);
        // Only the deactivation cases go on, since the other two have destroyed the child or its
        // component by now.
        if (action == Action::DeactivateObject || action == Action::DeactivateParent) {
            // Switches both back on whichever one was off, so the child is active in the hierarchy
            // again and only the stopped routine is missing.
            child.setActive(true);
            parent.setActive(true);
            steps(world, 5);
            EXPECT_EQ(count, 6) << "reactivation does not bring routines back";
        }
    }
}

TEST_F(World60, StartingOnAnInactiveObjectRunsNothing) {
    Object& o = w.createObject("O");
    auto& looper = o.addComponent<Looper>();
    o.setActive(false);
    // The routine is dropped, not postponed: even the first step, which otherwise runs inside
    // startRoutine, does not happen.
    looper.run("Loop", "n");
    steps(w, 3);
    EXPECT_EQ(looper.steps["n"], 0);
    EXPECT_EQ(w.runningRoutineCount(), 0u);
}

// ---------------------------------------------------------------- chains

namespace {
struct Chain : Component {
    Routine link(int n) {
        note("link" + std::to_string(n) + ".0@" + std::to_string(world().time().frameCount));
        co_await nextFrame();
        note("link" + std::to_string(n) + ".1@" + std::to_string(world().time().frameCount));
        // The next link runs its first step inside this call, so it is noted in the same frame in
        // which this link ends.
        if (n < 3) startRoutine("Chain", link(n + 1));  // the last act
    }
    void lateUpdate() override { note("late@" + std::to_string(world().time().frameCount)); }
};
}  // namespace

TEST_F(World60, ARoutineStartedAsAnotherRoutinesLastActRunsAtOnce) {
    TraceScope t;
    auto& chain = w.createObject("C").addComponent<Chain>();
    chain.startRoutine("Chain", chain.link(1));
    steps(w, 5);
    // link2 starts during frame 1's routine step but is not resumed in that same step; its second
    // half comes in frame 2. Each late line follows the links of its frame, as routines run before
    // late update.
    EXPECT_EQ(t.lines, (Trace{"link1.0@0", "link1.1@1", "link2.0@1", "late@1", "link2.1@2",
                              "link3.0@2", "late@2", "link3.1@3", "late@3", "late@4", "late@5"}));
    EXPECT_EQ(w.runningRoutineCount(), 0u);
}

TEST_F(World60, StoppingAChainByNameStopsTheLinkThatRuns) {
    TraceScope t;
    auto& chain = w.createObject("C").addComponent<Chain>();
    chain.startRoutine("Chain", chain.link(1));
    steps(w, 1);
    // By now link1 has ended and link2 is waiting under the same name, so the stop hits link2 and
    // link3 is not started.
    chain.stopRoutines("Chain");
    steps(w, 3);
    EXPECT_EQ(t.with("link"), (Trace{"link1.0@0", "link1.1@1", "link2.0@1"}));
    EXPECT_EQ(w.runningRoutineCount(), 0u);
}
