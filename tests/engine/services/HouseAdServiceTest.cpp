// The house-ad service's rules on a bare world with a clock the test turns:
// when interstitials show, when their close button wakes, the rewarded
// countdown, skip and close, one answer in the frame after, the game paused,
// muted and deaf while a card is open, and the player's no-ads choice.
#include "engine/services/HouseAdService.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

using engine::HouseAdCard;
using engine::HouseAdService;
using engine::Key;
using engine::ScreenRect;
using engine::Vec2;

namespace {

constexpr double kFrame = 1.0 / 60;

// Holds a world with the house-ad service installed and drives both by hand. The service reads
// time through a lambda that captures this object, so an Ads must stay where it was built and not
// be copied or moved.
struct Ads {
    explicit Ads(bool noAdsFlag = false) {
        log.setCapture(true);
        engine::WorldConfig c;
        c.log = &log;
        world = std::make_unique<engine::World>(c);
        world->input().setScreenSize({540, 960});
        engine::HouseAdOptions o;
        o.clock = [this] { return clock; };
        o.noAds = noAdsFlag;
        auto s = std::make_unique<HouseAdService>(*world, o);
        // The plain pointer is taken before the move, which leaves s empty. The tests use it for
        // closeAllowed(), and card() goes through it.
        service = s.get();
        engine::installAdvertising(*world, std::move(s));
        // One frame has run when a test begins, so the clock reads 1/60 s there, not 0.
        frame();
    }
    engine::AdvertisingService& ads() { return engine::advertisingOf(*world); }
    const HouseAdCard* card() const { return service->card(); }

    // One frame: the clock moves on by `seconds` (real time) first.
    void frame(double seconds = kFrame) {
        // The clock moves before the step, so the service sees the new time within this very
        // frame. The step itself is always kFrame long, so frame(0) steps the world while the
        // clock stands still.
        clock += seconds;
        world->input().beginFrame();
        world->step(kFrame);
    }
    // Frames until the clock reads `t`.
    void until(double t) {
        while (clock + kFrame <= t + 1e-9) frame();
        // Whole frames run first, and 1e-9 forgives the rounding of many added sixtieths; a
        // shorter frame then covers the rest. From 0.5 to 0.51 no whole frame fits (0.5167 is too
        // far), so one frame of 0.01 s lands on 0.51. When the clock is already at or past t,
        // nothing runs.
        if (clock < t) frame(t - clock);
    }
    // Press and release fall in the same frame, so a tap costs one step. The centre is read before
    // that step, which may close the card the rectangle came from.
    void tap(const ScreenRect& r) {
        world->input().beginFrame();
        world->input().pointerDown(r.center());
        world->input().pointerUp();
        clock += kFrame;
        world->step(kFrame);
    }
    // Takes two frames, unlike tap(): the key goes down in the first and is up in the second. What
    // Escape closes in the first has therefore had a further frame by the time this returns.
    void press(Key k) {
        world->input().beginFrame();
        world->input().keyDown(k);
        clock += kFrame;
        world->step(kFrame);
        world->input().beginFrame();
        world->input().keyUp(k);
        frame();
    }
    std::string lastLine() const { return log.captured().empty() ? "" : log.captured().back(); }

    // Members are destroyed in reverse order, so the world goes first, while the log it points to
    // and the clock its service reads are still alive.
    engine::Log log;
    double clock = 0;
    std::unique_ptr<engine::World> world;
    HouseAdService* service = nullptr;
};

// Every answer a rewarded request got: completed, advertiser, the frame and thread.
struct Answers {
    struct One {
        bool completed;
        std::string advertiser;
        int64_t frame;
        std::thread::id thread;
    };
    // The returned function keeps a pointer to this object and a reference to w, so both must
    // outlive any request that may still be answered.
    engine::AdvertisingService::RewardHandler handler(engine::World& w) {
        return [this, &w](bool completed, const std::string& who) {
            got.push_back({completed, who, w.time().frameCount, std::this_thread::get_id()});
        };
    }
    std::vector<One> got;
};

// ---------------------------------------------------------------- interstitials

TEST(HouseAds, InterstitialsWaitThirtySecondsAfterStartAndSixtyBetween) {
    Ads t;
    struct Case {
        double at;
        const char* line;
    };
    // Each shown card is closed at once after its 2 s.
    const Case cases[] = {
        {0.5, "ads: interstitial dropped: within 30 s of the start"},
        {29.9, "ads: interstitial dropped: within 30 s of the start"},
        {30.0, "ads: interstitial shown"},
        {60.0, "ads: interstitial dropped: within 60 s of the last one"},
        {89.9, "ads: interstitial dropped: within 60 s of the last one"},
        {90.05, "ads: interstitial shown"},
        {150.5, "ads: interstitial shown"},
    };
    // The rows share one service, so they must stay in order of time. The gap runs from the
    // opening of the last shown card: 89.9 is 59.9 s after 30.0 and is dropped, 90.05 is 60.05 s
    // after it and is shown, though that card closed only near 32. Dropped requests don't restart
    // the gap.
    for (const Case& c : cases) {
        t.until(c.at);
        t.ads().showInterstitial();
        EXPECT_EQ(t.lastLine(), c.line) << "at " << c.at;
        const bool shown = std::string(c.line) == "ads: interstitial shown";
        EXPECT_EQ(t.card() != nullptr, shown) << "at " << c.at;
        if (!shown) continue;
        t.ads().showInterstitial();
        EXPECT_EQ(t.lastLine(), "ads: interstitial dropped: a card is already open");
        t.until(c.at + 2.01);
        t.tap(t.card()->closeButton());
        t.frame();
        EXPECT_EQ(t.card(), nullptr) << "at " << c.at;
    }
    // A rewarded video counts as the last card too: the player just saw one.
    t.until(215);
    // The interstitial of 150.5 no longer blocks after 210.5, so the drop near 220 is due to this
    // video alone. 275.1 is 60.1 s after the video opened but only 55 s after it closed, so here
    // too the opening counts.
    t.ads().showRewarded([](bool, const std::string&) {});
    t.until(220.1);
    t.tap(t.card()->closeButton());
    t.ads().showInterstitial();
    EXPECT_EQ(t.lastLine(), "ads: interstitial dropped: within 60 s of the last one");
    t.until(275.1);
    t.ads().showInterstitial();
    EXPECT_EQ(t.lastLine(), "ads: interstitial shown");
}

TEST(HouseAds, AnInterstitialClosesOnlyAfterTwoSecondsOfRealTime) {
    Ads t;
    t.until(40);
    t.ads().showInterstitial();
    ASSERT_NE(t.card(), nullptr);
    // Game time stands still under the card; the clock alone counts.
    const double gameTime = t.world->time().time;
    // 1.9 s after opening. The tap, the two frames of press(), the second tap and the last frame
    // add 5/60 s, about 0.083, so the clock reads 41.983 and all of these tries still fall before
    // the 2 s mark.
    t.until(41.9);
    EXPECT_FALSE(t.service->closeAllowed());
    t.tap(t.card()->closeButton());
    t.press(Key::Escape);
    t.tap(t.card()->actionButton());
    t.frame();
    EXPECT_NE(t.card(), nullptr) << "closed before 2 s";
    EXPECT_EQ(t.world->time().time, gameTime);

    t.until(42.01);
    EXPECT_TRUE(t.service->closeAllowed());
    t.tap(t.card()->closeButton());
    EXPECT_EQ(t.card(), nullptr);

    // Escape closes the next one once it may; so does its call to action.
    for (bool byKey : {true, false}) {
        t.until(t.clock + 61);
        t.ads().showInterstitial();
        ASSERT_NE(t.card(), nullptr);
        t.until(t.clock + 2.05);
        if (byKey)
            t.press(Key::Escape);
        else
            t.tap(t.card()->actionButton());
        t.frame();
        EXPECT_EQ(t.card(), nullptr) << (byKey ? "Escape" : "call to action");
    }
}

// ---------------------------------------------------------------- rewarded videos

TEST(HouseAds, ARewardedVideoCountsDownThenOffersItsCloseButton) {
    Ads t;
    t.ads().showRewarded([](bool, const std::string&) {});
    EXPECT_EQ(t.lastLine(), "ads: rewarded video shown")
        << "no start window for what the player asks";
    ASSERT_NE(t.card(), nullptr);
    EXPECT_EQ(t.card()->kind(), HouseAdCard::Kind::Rewarded);
    const double opened = t.clock;
    struct Step {
        double after;
        const char* text;
        bool skip, close;
    };
    // The text shows the seconds left, rounded up: after 1.05 s there are 3.95 left and it says 4,
    // after 4.95 s the last 0.05 still reads as 1.
    const Step steps[] = {{0.1, "Reward in 5 s", true, false},
                          {1.05, "Reward in 4 s", true, false},
                          {2.5, "Reward in 3 s", true, false},
                          {4.95, "Reward in 1 s", true, false},
                          {5.01, "Reward earned!", false, true}};
    for (const Step& s : steps) {
        t.until(opened + s.after);
        t.frame(0);
        EXPECT_EQ(t.card()->countdownText(), s.text) << s.after;
        // A button not on offer has a rectangle of no width, so its size tells whether it is
        // there. Skip gives way to close at the end of the countdown.
        EXPECT_EQ(t.card()->skipButton().size.x > 0, s.skip) << s.after;
        EXPECT_EQ(t.card()->closeButton().size.x > 0, s.close) << s.after;
    }
}

TEST(HouseAds, TheCountdownHoldsWhileTheAppIsInTheBackground) {
    for (const auto kind : {HouseAdCard::Kind::Rewarded, HouseAdCard::Kind::Interstitial}) {
        Ads t;
        t.until(t.clock + 31);
        if (kind == HouseAdCard::Kind::Rewarded)
            t.ads().showRewarded([](bool, const std::string&) {});
        else
            t.ads().showInterstitial();
        ASSERT_NE(t.card(), nullptr);
        // With a wait of 5 s for a video, 1 s in front, 60 s away and 3.95 s in front make 4.95,
        // too little; 0.1 s more makes 5.05. For an interstitial the same sums give 1.95 and 2.05
        // of 2 s.
        const double wait = kind == HouseAdCard::Kind::Rewarded
                                ? HouseAdService::kRewardSeconds
                                : HouseAdService::kCloseAfterSeconds;
        t.until(t.clock + 1);
        t.ads().onAppPause(true);
        // The world goes on stepping during this minute, so it is onAppPause that must stop the
        // count, not a lack of frames.
        t.until(t.clock + 60);
        EXPECT_FALSE(t.service->closeAllowed()) << "a minute away counts for nothing";
        t.ads().onAppPause(false);
        t.until(t.clock + wait - 1 - 0.05);
        EXPECT_FALSE(t.service->closeAllowed()) << "only the time in front counts";
        t.until(t.clock + 0.1);
        EXPECT_TRUE(t.service->closeAllowed());
    }
}

TEST(HouseAds, EachRewardedRequestIsAnsweredOnceOnTheMainThreadInTheFrameAfterItCloses) {
    enum class Act { Skip, Escape, Close, Action };
    struct Case {
        const char* what;
        double after;  // seconds since it opened
        Act act;
        bool completed;
    };
    const Case cases[] = {
        {"skipped at once", 0.2, Act::Skip, false},
        {"skipped just before the end", 4.9, Act::Skip, false},
        {"Escape during the countdown", 3.0, Act::Escape, false},
        {"closed after the countdown", 5.01, Act::Close, true},
        {"Escape after the countdown", 5.5, Act::Escape, true},
        {"its call to action after the countdown", 6.0, Act::Action, true},
    };
    for (const Case& c : cases) {
        Ads t;
        Answers answers;
        t.ads().showRewarded(answers.handler(*t.world));
        const double opened = t.clock;
        // Its call to action does nothing during the countdown.
        t.until(opened + 1);
        t.tap(t.card()->actionButton());
        ASSERT_NE(t.card(), nullptr) << c.what;
        t.until(opened + c.after);
        t.frame(0);
        // Good only until the switch below has run: the tap or key closes the card, so each branch
        // reads its rectangle first and nothing uses card afterwards.
        const HouseAdCard& card = *t.card();
        switch (c.act) {
            case Act::Skip:
                t.tap(card.skipButton());
                break;
            case Act::Close:
                t.tap(card.closeButton());
                break;
            case Act::Action:
                t.tap(card.actionButton());
                break;
            case Act::Escape:
                t.press(Key::Escape);
                break;
        }
        // tap() ends on the frame that closed the card, press() one frame later. If Escape takes
        // effect in frame 101, press() returns in 102, so 1 is taken off. The answer is due in 102
        // and has already come by then, which is why the next check leaves Escape out.
        const int64_t closedIn =
            c.act == Act::Escape ? t.world->time().frameCount - 1 : t.world->time().frameCount;
        EXPECT_TRUE(c.act == Act::Escape || answers.got.empty())
            << c.what << ": not in the frame it closed";
        // Two seconds of frames, so that a second answer would show up in the count below.
        for (int i = 0; i < 120; ++i) t.frame();
        EXPECT_EQ(t.card(), nullptr) << c.what;
        ASSERT_EQ(answers.got.size(), 1u) << c.what;
        EXPECT_EQ(answers.got[0].completed, c.completed) << c.what;
        EXPECT_EQ(answers.got[0].advertiser, "House") << c.what;
        EXPECT_EQ(answers.got[0].frame, closedIn + 1) << c.what;
        EXPECT_EQ(answers.got[0].thread, std::this_thread::get_id()) << c.what;
    }
}

TEST(HouseAds, ARequestWhileACardIsOpenIsRefusedAndAnsweredFalseOnceNextFrame) {
    Ads t;
    t.until(31);
    t.ads().showInterstitial();
    ASSERT_NE(t.card(), nullptr);
    Answers answers;
    t.ads().showRewarded(answers.handler(*t.world));
    EXPECT_EQ(t.lastLine(), "ads: rewarded video refused: a card is already open");
    const int64_t asked = t.world->time().frameCount;
    EXPECT_TRUE(answers.got.empty()) << "never from inside the request";
    for (int i = 0; i < 60; ++i) t.frame();
    ASSERT_EQ(answers.got.size(), 1u);
    EXPECT_FALSE(answers.got[0].completed);
    EXPECT_EQ(answers.got[0].frame, asked + 1);
    EXPECT_EQ(t.card()->kind(), HouseAdCard::Kind::Interstitial) << "the open card is left alone";

    // A second video while a video plays: refused too, the first one's answer unharmed.
    t.until(t.clock + 2.01);
    t.tap(t.card()->closeButton());
    t.frame();
    // Two recorders keep the answers apart: the refusal must reach second alone, and first must
    // still hear true when its own video ends.
    Answers first, second;
    t.ads().showRewarded(first.handler(*t.world));
    t.ads().showRewarded(second.handler(*t.world));
    t.until(t.clock + 5.01);
    t.tap(t.card()->closeButton());
    for (int i = 0; i < 10; ++i) t.frame();
    ASSERT_EQ(first.got.size(), 1u);
    EXPECT_TRUE(first.got[0].completed);
    ASSERT_EQ(second.got.size(), 1u);
    EXPECT_FALSE(second.got[0].completed);
}

// ---------------------------------------------------------------- the game under the card

TEST(HouseAds, TheGameIsPausedAndMutedUnderTheCardAndGetsItsOwnTimeAndMixBack) {
    Ads t;
    engine::Audio& audio = engine::audioOf(*t.world);
    engine::MixerInstance& mix = audio.mainMixer();
    ASSERT_TRUE(mix.setFloat("musicVol", -6));
    t.frame();
    engine::GroupLevels before;
    ASSERT_TRUE(audio.recording()->groupLevels("Music", &before));
    ASSERT_GT(before.gain, 0.3f);
    t.world->time().timeScale = 0.5f;  // the game's own slow motion

    t.ads().showRewarded([](bool, const std::string&) {});
    t.frame();
    EXPECT_EQ(t.world->time().timeScale, 0);
    EXPECT_EQ(t.world->time().deltaTime, 0);
    engine::GroupLevels during;
    ASSERT_TRUE(audio.recording()->groupLevels("Music", &during));
    EXPECT_EQ(during.gain, 0) << "muted";
    // The game moves its music fader meanwhile: it stays muted, and keeps the change.
    ASSERT_TRUE(mix.setFloat("musicVol", -12));
    t.frame();
    ASSERT_TRUE(audio.recording()->groupLevels("Music", &during));
    EXPECT_EQ(during.gain, 0);

    t.until(t.clock + 5.01);
    t.tap(t.card()->closeButton());
    t.frame();
    EXPECT_EQ(t.world->time().timeScale, 0.5f);
    EXPECT_EQ(audio.masterGain(), 1);
    engine::GroupLevels after;
    ASSERT_TRUE(audio.recording()->groupLevels("Music", &after));
    // Compared with what the mixer itself works out, so the level is the game's own again, with
    // nothing of the mute left in it.
    EXPECT_FLOAT_EQ(after.gain, mix.gain(mix.mixer().groupIndex("Music")));
    EXPECT_LT(after.gain, before.gain) << "the game's change while muted is heard";

    // A time scale the game sets while the card is open is the one it gets back.
    t.until(t.clock + 61);
    t.ads().showInterstitial();
    t.frame();
    // Overwrites the 0 that the pause had put there. The next frame must take 0.8 as the game's
    // wish, keep it for the close and put 0 back.
    t.world->time().timeScale = 0.8f;
    t.frame();
    EXPECT_EQ(t.world->time().timeScale, 0) << "still paused";
    t.until(t.clock + 2.01);
    t.press(Key::Escape);
    EXPECT_EQ(t.world->time().timeScale, 0.8f);
}

TEST(HouseAds, NoInputReachesTheGameOrItsWidgetsWhileACardIsOpen) {
    Ads t;
    // A button of the game's under the middle of the screen, and the game's own reading of keys.
    engine::Object& canvas = t.world->createObject("GameCanvas");
    canvas.addComponent<engine::Canvas>();
    engine::Object& b = t.world->createObject("Play", &canvas);
    engine::UiRect& r = b.addComponent<engine::UiRect>();
    // Anchors from 0 to 1 with no extra size stretch the button over the whole canvas, so it lies
    // under the card's own buttons too and a tap leaking through anywhere would count.
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    b.addComponent<engine::Image>();
    int clicks = 0;
    b.addComponent<engine::Button>().onClick.addListener([&] { ++clicks; });
    t.frame();
    const ScreenRect middle{{200, 400}, {140, 160}};
    t.tap(middle);
    // Shows that the button works with no card open; without this, an unchanged count later could
    // mean a dead button.
    ASSERT_EQ(clicks, 1);

    t.ads().showRewarded([](bool, const std::string&) {});
    const engine::Input& in = t.world->input();
    // Written out instead of using press(), whose second frame would have passed before the input
    // could be looked at.
    t.world->input().beginFrame();
    t.world->input().keyDown(Key::Left);
    t.world->input().pointerDown({270, 480});
    t.clock += kFrame;
    t.world->step(kFrame);
    EXPECT_FALSE(in.getKeyDown(Key::Left) || in.getKey(Key::Left) || in.anyKeyDown());
    EXPECT_FALSE(in.pointerWentDown() || in.pointerHeld());
    t.world->input().pointerMove({300, 200});
    t.world->input().pointerUp();
    t.world->input().keyUp(Key::Left);
    t.frame();
    EXPECT_FALSE(in.pointerWentUp());
    t.tap(middle);
    t.tap(t.card()->skipButton());  // closes the card, and reaches nothing under it
    EXPECT_EQ(clicks, 1);
    t.frame();
    ASSERT_EQ(t.card(), nullptr);
    t.tap(middle);
    EXPECT_EQ(clicks, 2) << "the game has its input back";
}

TEST(HouseAds, TheCardFitsAnyScreenAndTurnsWithTheWindow) {
    Ads t;
    t.ads().showRewarded([](bool, const std::string&) {});
    struct Case {
        Vec2 screen;
        bool wide;
    };
    // From the second row on, each screen has the other orientation from the one before, so every
    // resize forces the card to turn and not just to scale.
    const Case cases[] = {{{540, 960}, false},
                          {{1280, 720}, true},
                          {{360, 800}, false},
                          {{2400, 1080}, true},
                          {{1080, 1920}, false}};
    for (const Case& c : cases) {
        t.world->input().setScreenSize(c.screen);
        t.frame();
        const engine::Object* card = t.world->find(HouseAdCard::kRootName)->findChild("Card");
        ASSERT_NE(card, nullptr);
        const ScreenRect r = engine::widgetRectOf(*card);
        EXPECT_EQ(r.size.x > r.size.y, c.wide) << c.screen.x << "x" << c.screen.y;
        const ScreenRect screen{{0, 0}, c.screen};
        EXPECT_TRUE(screen.contains(r.min) && screen.contains(r.max()))
            << c.screen.x << "x" << c.screen.y;
        EXPECT_GT(r.size.x * r.size.y, 0.4f * c.screen.x * c.screen.y)
            << "it fills most of the screen";
        EXPECT_TRUE(screen.contains(t.card()->skipButton().center()));
    }
    int cards = 0;
    for (const engine::Object* o : t.world->objects())
        cards += o->name() == HouseAdCard::kRootName && o->activeInHierarchy();
    EXPECT_EQ(cards, 1) << "a turned card replaces the last one";
    t.tap(t.card()->skipButton());
    EXPECT_EQ(t.card(), nullptr) << "the turned card's buttons work";
}

// ---------------------------------------------------------------- the player's choice

TEST(HouseAds, NoAdsFromTheSettingOrTheFlagDropsInterstitialsButNotRewardedVideos) {
    struct Case {
        int pref;
        bool flag;
        bool interstitials;
    };
    // All four pairs of setting and flag: either one alone is enough to stop interstitials, and
    // the flag wins over a setting of 0.
    const Case cases[] = {{0, false, true}, {1, false, false}, {0, true, false}, {1, true, false}};
    for (const Case& c : cases) {
        Ads t(c.flag);
        t.world->prefs().setInt(HouseAdService::kNoAdsKey, c.pref);
        t.until(31);
        t.ads().showInterstitial();
        EXPECT_EQ(t.lastLine(), c.interstitials ? "ads: interstitial shown"
                                                : "ads: interstitial dropped: no-ads setting")
            << "pref " << c.pref << " flag " << c.flag;
        // Only the first row has a card here. It has to go, or the video below would be refused
        // because a card is open.
        if (t.card()) {
            t.until(t.clock + 2.01);
            t.press(Key::Escape);
        }
        Answers answers;
        t.ads().showRewarded(answers.handler(*t.world));
        EXPECT_EQ(t.lastLine(), "ads: rewarded video shown");
        t.until(t.clock + 5.01);
        t.tap(t.card()->closeButton());
        t.frame();
        ASSERT_EQ(answers.got.size(), 1u);
        EXPECT_TRUE(answers.got[0].completed);
        // The fallback of -1 tells a missing key from a stored 0.
        EXPECT_EQ(t.world->prefs().getInt(HouseAdService::kNoAdsKey, -1), c.pref)
            << "the flag writes nothing";
    }
    // The setting is read at each request: turned off, then on again.
    Ads t;
    t.world->prefs().setInt(HouseAdService::kNoAdsKey, 1);
    t.until(31);
    t.ads().showInterstitial();
    EXPECT_EQ(t.lastLine(), "ads: interstitial dropped: no-ads setting");
    t.world->prefs().setInt(HouseAdService::kNoAdsKey, 0);
    // The clock hasn't moved since the dropped request, so this also shows that a drop doesn't
    // count as the last card; otherwise the 60 s gap would block it.
    t.ads().showInterstitial();
    EXPECT_EQ(t.lastLine(), "ads: interstitial shown");
}

}  // namespace
