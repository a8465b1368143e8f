// The run driver: it waits for the track, spawns the runner from its first
// template, counts distance past the start line and steps the speed up by
// distance; its game-over routine stops the run and clears its counters.
#include <functional>

#include <gtest/gtest.h>

#include "engine/services/Advertising.h"
#include "game/ads/AdsScrip.h"
#include "game/ui/run/GUIManager_Scrip.h"
#include "tests/game/runner/RunnerRig.h"

using namespace runrig;
using game::GameControllerScrip;

namespace {

// Calls back when its object is made active (the game-over panel coming up).
struct ShownProbe : engine::Component {
    // Empty until a test sets it, so the check in onEnable lets the object become active earlier
    // without a call.
    std::function<void()> shown;
    void onEnable() override {
        if (shown) shown();
    }
};

// Sets up the run rig without a runner of its own and adds a driver wired to the rig's track and
// camera. The driver must then spawn the only runner, at the given start position.
struct Drive {
    explicit Drive(bool loaded = true, Vec3 start = {0, 3, 1}) : rig(options(loaded)) {
        driver = &rig.w().createObject("Driver").addComponent<GameControllerScrip>();
        driver->patSysm = rig.track;
        driver->cameraFol = rig.camera;
        driver->playerPref = {rig.templ("Runner")};
        driver->selectPlayer = 3;  // reset by its start: the first template is spawned
        driver->posStart = start;
    }
    // Static because it is called while the rig member is being initialised, before the rest of
    // this object exists.
    static RigOptions options(bool loaded) {
        RigOptions o;
        o.loaded = loaded;
        o.runner = false;
        return o;
    }
    Object* spawned() const { return rig.w().find("Runner(Clone)"); }
    ControlleScrip* runner() const { return ControlleScrip::instace.get(); }
    // Needs a spawned runner: before that the instance handle is empty and this would follow a
    // null pointer.
    float z() const { return runner()->object().position().z; }
    // Steps until the runner's own movement has begun.
    void untilRunning() {
        // The first frame makes the driver spawn its runner, which z() below depends on. With a
        // track that is not loaded this helper cannot be used.
        rig.frame();
        const float z0 = z();
        // Limited to 60 frames, so a runner that never moves ends in the failed assertion below
        // and not in an endless loop.
        for (int i = 0; i < 60 && z() == z0; ++i) rig.frame();
        ASSERT_NE(z(), z0);
    }

    // Mutable so that the const helpers can still call the rig's non-const accessors.
    mutable RunRig rig;
    GameControllerScrip* driver = nullptr;
};

}  // namespace

TEST(RunDriver, SpawnsTheRunnerInItsFirstFrameWhenTheTrackIsAlreadyLoaded) {
    Drive d;
    ASSERT_EQ(d.spawned(), nullptr);
    d.rig.frame();
    ASSERT_NE(d.spawned(), nullptr);
    // An exact match: in its spawn frame the runner has not yet moved from the start position.
    EXPECT_EQ(d.spawned()->position(), Vec3(0, 3, 1));
    EXPECT_EQ(d.driver->selectPlayer, 0);
    EXPECT_EQ(d.rig.camera->target.get(), d.spawned());
    EXPECT_EQ(GameControllerScrip::instace.get(), d.driver);
    EXPECT_EQ(&d.runner()->object(), d.spawned()) << "registered before the driver's step reads it";
}

TEST(RunDriver, WaitsForTheTrackBeforeSpawning) {
    Drive d(false);
    d.rig.frames(10);
    EXPECT_EQ(d.spawned(), nullptr);
    EXPECT_FALSE(d.rig.camera->target);
    d.rig.track->loadingComplete = true;
    d.rig.frame();
    EXPECT_NE(d.spawned(), nullptr);
    // Ten more frames with the track loaded would expose a driver that spawns again on every
    // frame.
    d.rig.frames(10);
    std::vector<Object*> runners;
    for (Object* o : d.rig.w().objects())
        if (o->name() == "Runner(Clone)") runners.push_back(o);
    EXPECT_EQ(runners.size(), 1u) << "one runner";
}

TEST(RunDriver, CountsDistanceOnlyPastTheStartLine) {
    // At speed 5 a frame covers 5 / 60, about 0.083, so 0.6 behind the line takes about eight
    // frames to cross. That leaves most of the 40 frames to be counted.
    Drive d(true, {0, 3, -0.6f});
    d.untilRunning();
    const float dt = static_cast<float>(kDt);
    int counted = 0;
    for (int i = 0; i < 40; ++i) {
        const float z0 = d.z(), before = d.rig.state->distance,
                    check = d.driver->distanceCheckNow();
        d.rig.frame();
        const float z1 = d.z(), added = d.rig.state->distance - before;
        EXPECT_EQ(d.driver->distanceCheckNow() - check, added) << "both counters move together";
        // Judged by the position after the frame. The one frame that begins at or behind the line
        // and ends past it falls in neither branch, so its share is left unchecked.
        if (z1 <= 0) {
            EXPECT_EQ(added, 0) << "behind the line at z " << z1;
        } else if (z0 > 0) {
            EXPECT_NEAR(added, d.rig.state->speed * dt, 1e-5f) << "at z " << z1;
            ++counted;
        }
    }
    // Guards against a loop that passes because the runner never got past the line.
    EXPECT_GT(counted, 20);
}

TEST(RunDriver, CountsNothingWhilePausedDeadOrOver) {
    struct Case {
        const char* what;
        std::function<void(Drive&)> apply;
    } cases[] = {
        {"paused", [](Drive& d) { d.rig.state->pause = true; }},
        {"dead", [](Drive& d) { d.rig.state->life = 0; }},
        {"over", [](Drive& d) { d.rig.state->isPlaying = false; }},
        {"track not loaded", [](Drive& d) { d.rig.track->loadingComplete = false; }},
    };
    // Every case starts from a run that is already counting, then changes one condition. The
    // counters standing still can therefore be put down to that condition alone.
    for (const Case& c : cases) {
        Drive d;
        d.untilRunning();
        d.rig.frames(3);
        ASSERT_GT(d.rig.state->distance, 0) << c.what;
        c.apply(d);
        const float distance = d.rig.state->distance, check = d.driver->distanceCheckNow();
        d.rig.frames(10);
        // Compared exactly, since a stopped counter must not gain even a rounding error.
        EXPECT_EQ(d.rig.state->distance, distance) << c.what;
        EXPECT_EQ(d.driver->distanceCheckNow(), check) << c.what;
    }
}

TEST(RunDriver, ASpeedStepDropsTheExcessDistance) {
    Drive d;
    d.untilRunning();
    ASSERT_EQ(d.driver->countAddSpeed, 0);
    d.driver->speedAddEveryDistance = 0.2f;  // 5 / 60 a frame: 0.25 at the third frame
    const float dt = static_cast<float>(kDt);
    for (int i = 0; i < 10 && d.driver->countAddSpeed == 0; ++i) d.rig.frame();
    ASSERT_EQ(d.driver->countAddSpeed, 1);
    EXPECT_EQ(d.driver->distanceCheckNow(), 0) << "not the 0.05 beyond the step";
    // One step adds 0.5 to the starting speed of 5.
    EXPECT_FLOAT_EQ(d.rig.state->speed, 5.5f);
    d.rig.frame();
    // One frame at the new speed adds 5.5 / 60, about 0.092. Had the excess of 0.05 been carried
    // over, the counter would read about 0.142.
    EXPECT_FLOAT_EQ(d.driver->distanceCheckNow(), 5.5f * dt)
        << "counting again from 0 at the new speed";
}

TEST(RunDriver, TheCapHoldsTheSpeedAtSpeedMaxAndStepsStillCount) {
    Drive d;
    d.untilRunning();
    // 19.8 / 60 is 0.33 a frame and 20 / 60 is about 0.333, both above 0.3, so each frame
    // completes a step before and after the cap is reached.
    d.driver->speedAddEveryDistance = 0.3f;  // at 19.8 a step every frame
    d.rig.state->speed = 19.8f;
    const int steps = d.driver->countAddSpeed;
    d.rig.frame();
    EXPECT_EQ(d.rig.state->speed, 20) << "19.8 + 0.5 capped";
    EXPECT_EQ(d.driver->countAddSpeed, steps + 1);
    d.rig.frames(3);
    EXPECT_EQ(d.rig.state->speed, 20);
    // One step from the first frame and three from the next ones: the count rises although the
    // speed can no longer follow.
    EXPECT_EQ(d.driver->countAddSpeed, steps + 4);
}

TEST(RunDriver, ASpeedStepDuringASprintAboveTheCapLowersItForTheRestOfTheSprint) {
    Drive d;
    d.untilRunning();
    // At the sprint speed of 30 a frame covers 0.5, so a step of 2 comes within a few frames, well
    // before the sprint ends.
    d.driver->speedAddEveryDistance = 2;
    d.runner()->Sprint(30, 5);
    EXPECT_EQ(d.rig.state->speed, 30);
    const int steps = d.driver->countAddSpeed;
    for (int i = 0; i < 60 && d.driver->countAddSpeed == steps; ++i) d.rig.frame();
    ASSERT_EQ(d.driver->countAddSpeed, steps + 1);
    // The step computes 30 + 0.5 and limits it to 20, so the cap also pulls down a speed that only
    // the sprint had raised.
    EXPECT_EQ(d.rig.state->speed, 20);
    EXPECT_GT(d.runner()->timeSprint, 0) << "the sprint still runs";
}

TEST(GameOverRoutine, StopsTheRunShowsThePanelFirstAndClearsTheCounters) {
    Drive d;
    Object& panel = d.rig.w().createObject("UI_GameOver");
    auto& probe = panel.addComponent<ShownProbe>();
    auto& gui = d.rig.w().createObject("GUI").addComponent<game::GUIManager_Scrip>();
    gui.UI_GameOver = &panel;
    gui.patSysm = d.rig.track;
    d.driver->speedAddEveryDistance = 1;
    d.untilRunning();
    for (int i = 0; i < 120 && d.driver->countAddSpeed < 2; ++i) d.rig.frame();
    ASSERT_EQ(d.driver->countAddSpeed, 2);
    // One frame past the second step gives the distance counter a value above 0, so that clearing
    // it can be seen.
    d.rig.frame();
    ASSERT_GT(d.driver->distanceCheckNow(), 0);
    bool seen = false, playingWhenShown = true;
    int stepsWhenShown = -1;
    // Records the state at the very moment the panel becomes active, because the order inside the
    // routine cannot be read from the values left at its end.
    probe.shown = [&] {
        seen = true;
        playingWhenShown = d.rig.state->isPlaying;
        stepsWhenShown = d.driver->countAddSpeed;
    };
    // The checks follow with no frame between, so the stop, the panel and the clearing must all
    // happen before the routine first waits.
    d.driver->startRoutine("ResetGame", d.driver->ResetGame());
    ASSERT_TRUE(seen) << "the game-over panel came up";
    EXPECT_FALSE(playingWhenShown) << "the run stopped first";
    EXPECT_EQ(stepsWhenShown, 2) << "the counters are cleared after the panel";
    EXPECT_EQ(d.driver->countAddSpeed, 0);
    EXPECT_EQ(d.driver->distanceCheckNow(), 0);
    // Two steps of 0.5 on top of 5. The routine clears the counters but not the speed.
    EXPECT_FLOAT_EQ(d.rig.state->speed, 6) << "the speed stays until the run reset";
}

TEST(GameOverRoutine, TheNextRunStepsOnlyAfterAFullStepDistance) {
    Drive d;
    d.driver->speedAddEveryDistance = 1;
    d.untilRunning();
    for (int i = 0; i < 60 && d.driver->countAddSpeed < 1; ++i) d.rig.frame();
    // Most of the way to the next step, then the game over and a new run.
    for (int i = 0; i < 60 && d.driver->distanceCheckNow() < 0.8f; ++i) d.rig.frame();
    // The leftover must be large for the test to tell anything: if 0.8 were kept, the next run
    // would reach its first step after only about 0.2.
    ASSERT_GE(d.driver->distanceCheckNow(), 0.8f);
    // Ends the run through the game's own reaction to a lost life, where the test above starts the
    // routine directly.
    d.rig.state->life = 0;
    for (int i = 0; i < 200 && d.rig.state->isPlaying; ++i) d.rig.frame();
    ASSERT_FALSE(d.rig.state->isPlaying);
    EXPECT_EQ(d.driver->countAddSpeed, 0);
    d.rig.state->Reset();
    ASSERT_EQ(d.rig.state->distance, 0);
    for (int i = 0; i < 300 && d.driver->countAddSpeed == 0; ++i) d.rig.frame();
    ASSERT_EQ(d.driver->countAddSpeed, 1);
    // The small tolerance allows for rounding in a distance summed over many frames.
    EXPECT_GE(d.rig.state->distance, 1 - 1e-4f) << "a full step distance of the new run";
}

namespace {

// Counts interstitial requests and notes whether the game-over panel was up.
class CountingAds final : public engine::AdvertisingService {
public:
    explicit CountingAds(engine::Object& panel) : panel_(panel) {}
    void initialize() override {}
    void showInterstitial() override {
        ++requests;
        // Once a request finds the panel hidden the flag stays false for good. It starts true, so
        // it also holds when no request is made.
        panelUpAtEach = panelUpAtEach && panel_.activeSelf();
    }
    void showRewarded(RewardHandler) override {}
    int requests = 0;
    bool panelUpAtEach = true;

private:
    engine::Object& panel_;
};

}  // namespace

TEST(GameOverRoutine, AsksForOneInterstitialAfterThePanelOnlyWhenTheGlueExists) {
    for (const bool glue : {false, true}) {
        Drive d;
        Object& panel = d.rig.w().createObject("UI_GameOver");
        // Hidden from the beginning, so finding it active at the request means that the routine
        // brought it up.
        panel.setActive(false);
        auto& gui = d.rig.w().createObject("GUI").addComponent<game::GUIManager_Scrip>();
        gui.UI_GameOver = &panel;
        gui.patSysm = d.rig.track;
        auto ads = std::make_unique<CountingAds>(panel);
        // The plain pointer is taken before ownership moves to the world, and is valid only as
        // long as the world keeps the service.
        CountingAds* counter = ads.get();
        engine::installAdvertising(d.rig.w(), std::move(ads));
        // The service is installed in both rounds, so the count of 0 without this component shows
        // that the routine asks through it and not through the service directly.
        if (glue) d.rig.w().createObject("Ads").addComponent<game::AdsScrip>();
        d.untilRunning();
        d.driver->startRoutine("ResetGame", d.driver->ResetGame());
        d.rig.frame();
        EXPECT_EQ(counter->requests, glue ? 1 : 0);
        EXPECT_TRUE(counter->panelUpAtEach);
    }
}
