/*
 * Checks that a world hands out one advertising service and one clock, and that each can be
 * replaced. The silent service logs and drops requests, while an installed one receives them and
 * is called by the world after each frame, where it may answer. The clock test swaps in sources
 * after the first clock has already written to the world's preferences.
 */
#include "engine/services/Advertising.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/TamperResistantClock.h"

namespace {

// Two seconds' worth of frames pass with no answer, and the log holds one line for each request,
// not one for each frame. initialize writes none.
TEST(Advertising, TheSilentServiceNeverAnswersAndSaysSoOnceARequest) {
    engine::Log log;
    log.setCapture(true);
    engine::WorldConfig config;
    config.log = &log;
    engine::World world(config);
    engine::AdvertisingService& ads = engine::advertisingOf(world);
    EXPECT_EQ(&ads, &engine::advertisingOf(world)) << "one service a world";
    int answers = 0;
    ads.initialize();
    ads.showInterstitial();
    ads.showRewarded([&](bool, const std::string&) { ++answers; });
    for (int i = 0; i < 120; ++i) world.step(1.0 / 60);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(log.captured(),
              (std::vector<std::string>{"ads: interstitial dropped: no advertising service",
                                        "ads: rewarded video dropped: no advertising service"}));
}

// Answers every rewarded request in the frame after it, as a real service must.
class AnsweringService final : public engine::AdvertisingService {
public:
    void initialize() override {}
    void showInterstitial() override { ++interstitials; }
    void showRewarded(RewardHandler h) override { pending = std::move(h); }
    void afterFrame(engine::World&) override {
        // Takes the handler out before calling it, so a handler that asks for another video stores
        // a new request instead of having it wiped afterwards. The explicit null is needed because
        // a moved-from callable need not be empty.
        if (auto h = std::move(pending)) {
            pending = nullptr;
            h(true, "House");
        }
    }
    int interstitials = 0;
    RewardHandler pending;
};

TEST(Advertising, AnInstalledServiceReplacesTheSilentOneAndGetsTheFrame) {
    engine::World world;
    // Makes the silent service exist first, so that the install really replaces one.
    engine::advertisingOf(world);
    auto service = std::make_unique<AnsweringService>();
    AnsweringService* raw = service.get();
    engine::installAdvertising(world, std::move(service));
    EXPECT_EQ(&engine::advertisingOf(world), raw);
    std::vector<std::string> answers;
    engine::advertisingOf(world).showRewarded([&](bool completed, const std::string& who) {
        answers.push_back(who + (completed ? "+" : "-"));
    });
    EXPECT_TRUE(answers.empty()) << "never from inside the request";
    world.step(1.0 / 60);
    // A second frame shows that the request is answered once and not again.
    world.step(1.0 / 60);
    EXPECT_EQ(answers, (std::vector<std::string>{"House+"}));
}

TEST(ClockOfWorld, OneClockAWorldOnItsStoreUntilSourcesAreInstalled) {
    engine::World world;
    engine::TamperResistantClock& clock = engine::clockOf(world);
    EXPECT_EQ(&clock, &engine::clockOf(world));
    clock.nowUtc();
    // Asking for the time stored an anchor in this world's preferences, which the clock installed
    // next shares.
    EXPECT_NE(world.prefs().getString(engine::TamperResistantClock::kAnchorKey), "");
    int64_t wall = int64_t{1798200000} * 1'000'000'000;
    engine::TamperResistantClock& fake = engine::installClock(
        world, {[&] { return wall; }, [] { return int64_t{7}; }, [] { return std::string("b"); }});
    // At least, not equal: the first clock may already have said a later time than the fixed wall
    // value.
    EXPECT_EQ(&fake, &engine::clockOf(world));
    // A new boot id: the wall clock, held to the latest time the first clock said.
    EXPECT_GE(fake.nowUtc().ticks, engine::DateTime::utcFromUnixNanos(wall).ticks);
}

}  // namespace
