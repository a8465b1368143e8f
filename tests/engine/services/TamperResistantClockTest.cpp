#include "engine/services/TamperResistantClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace {

using engine::TamperResistantClock;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kDay = 86'400 * kSecond;
constexpr int64_t kStartWall = int64_t{1798200000} * kSecond;  // 2026-12-25 12:00 UTC

// A machine whose clocks the test moves: the wall clock can be set, the
// boot-time clock only runs, and a reboot restarts it with a new boot id.
struct FakeMachine {
    int64_t wall = kStartWall;
    int64_t boot = 100 * kSecond;
    int bootNumber = 1;

    void run(int64_t nanos) {
        wall += nanos;
        boot += nanos;
    }
    void reboot(int64_t offNanos) {
        wall += offNanos;
        boot = 5 * kSecond;
        ++bootNumber;
    }
    engine::ClockSources sources() {
        return {[this] { return wall; }, [this] { return boot; },
                [this] { return "boot-" + std::to_string(bootNumber); }};
    }
};

class ClockTest : public ::testing::Test {
protected:
    std::unique_ptr<TamperResistantClock> launch() {
        return std::make_unique<TamperResistantClock>(*store, log, machine.sources());
    }
    // Seconds of the clock's UTC reading after the machine's first wall time.
    static double since(TamperResistantClock& c) {
        return c.nowUtc().secondsSince(engine::DateTime::utcFromUnixNanos(kStartWall));
    }

    FakeMachine machine;
    engine::Log log;
    std::unique_ptr<engine::PrefStore> store = engine::makeMemoryPrefStore();
};

TEST_F(ClockTest, FollowsRealTimeAndIgnoresTheWallClockWhileRunning) {
    auto clock = launch();
    EXPECT_EQ(since(*clock), 0.0);
    machine.run(90 * kSecond);
    EXPECT_EQ(since(*clock), 90.0);
    machine.wall += kDay;  // the player sets the date forward
    EXPECT_EQ(since(*clock), 90.0);
    machine.wall -= 2 * kDay;  // and back
    machine.run(10 * kSecond);
    EXPECT_EQ(since(*clock), 100.0);
}

TEST_F(ClockTest, BetweenLaunchesOfOneBootTheWallClockDoesNotCount) {
    struct Case {
        const char* name;
        int64_t wallMove;
    };
    const Case cases[] = {{"forward a day", kDay}, {"back a day", -kDay}, {"unchanged", 0}};
    for (const Case& c : cases) {
        store = engine::makeMemoryPrefStore();
        machine = {};
        launch()->nowUtc();
        machine.run(3600 * kSecond);  // the game is closed for an hour
        machine.wall += c.wallMove;
        EXPECT_EQ(since(*launch()), 3600.0) << c.name;
    }
}

TEST_F(ClockTest, AfterARebootTheWallClockCountsButNeverBelowTheLastTimeKnown) {
    auto clock = launch();
    machine.run(600 * kSecond);
    EXPECT_EQ(since(*clock), 600.0);
    clock.reset();

    // Off for two hours, honest clock: the time off counts.
    machine.reboot(2 * 3600 * kSecond);
    clock = launch();
    EXPECT_EQ(since(*clock), 600.0 + 7200.0);
    clock.reset();

    // Rebooted with the clock set back a day: held at the last time known.
    machine.reboot(0);
    machine.wall -= kDay;
    clock = launch();
    EXPECT_EQ(since(*clock), 7800.0);
    // and from there it runs with the boot-time clock, not the wall clock.
    machine.run(30 * kSecond);
    machine.wall -= kDay;
    EXPECT_EQ(since(*clock), 7830.0);
}

TEST_F(ClockTest, AClockSetForwardWhileTheMachineWasOffIsNotCaught) {
    launch()->nowUtc();
    machine.reboot(kDay);
    EXPECT_EQ(since(*launch()), 86400.0);
}

TEST_F(ClockTest, ReportsLocalTimeOfTheSameInstant) {
    auto clock = launch();
    EXPECT_EQ(clock->now().kind, engine::DateTimeKind::Local);
    EXPECT_EQ(clock->now().toUtc(), clock->nowUtc());
}

TEST_F(ClockTest, AnUnreadableAnchorIsSaidOnceAndReplaced) {
    for (const char* text : {"garbage", "boot-1 12 x 5", "boot-1 1 2 3 4", "boot-1 -4 2 3"}) {
        store->setString(TamperResistantClock::kAnchorKey, text);
        log.setCapture(true);
        log.clearCaptured();
        auto clock = launch();
        EXPECT_EQ(since(*clock), 0.0) << text;
        EXPECT_EQ(log.captured().size(), 1u) << text;
        EXPECT_NE(store->getString(TamperResistantClock::kAnchorKey), text);
    }
}

}  // namespace

namespace {

TEST(SystemClockSources, ReadThisMachinesClocks) {
    const engine::ClockSources s = engine::ClockSources::system();
    EXPECT_FALSE(s.bootId().empty());
    const int64_t boot = s.bootNanos();
    EXPECT_GT(boot, 0);
    EXPECT_GE(s.bootNanos(), boot);
    engine::Log log;
    auto store = engine::makeMemoryPrefStore();
    TamperResistantClock clock(*store, log);
    const double off =
        clock.nowUtc().secondsSince(engine::DateTime::utcFromUnixNanos(s.wallUnixNanos()));
    EXPECT_LT(std::abs(off), 5.0);
}

}  // namespace
