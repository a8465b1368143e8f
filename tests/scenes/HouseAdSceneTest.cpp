// The real menu and run scenes, headless, with the house-ad service on a
// clock the test turns with the frames: a rewarded loot box watched or
// skipped, the shop's 100 coins, and a run that ends showing its game-over
// panel and then exactly one interstitial. The cards are closed the way a
// player closes them: a tap on their buttons.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/HouseAdService.h"
#include "engine/services/TamperResistantClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/GameTypes.h"
#include "game/menu/ShopCharacterV2bug.h"
#include "game/menu/UIMainScrip.h"
#include "game/run/GameAttribute.h"
#include "game/ui/run/GUIManager_Scrip.h"
#include "support/Buttons.h"

namespace {

using engine::HouseAdCard;
using engine::Object;
using game::UIMainScrip;

constexpr double kDt = 1.0 / 60;

class AdMenu {
public:
    // The order matters. The log captures before the world, which is handed its address, is built,
    // and the ad service is installed before the scene loads, so that the menu's own request at
    // its start reaches the service and leaves a line to count. The lambdas capture `this`, so an
    // AdMenu has to stay where it was constructed.
    AdMenu() {
        game::registerGameTypes();
        log.setSink([](std::string_view) {});
        log.setCapture(true);
        world = std::make_unique<engine::World>(engine::WorldConfig{3, prefs.get(), nullptr, &log});
        world->input().setScreenSize({540, 960});
        engine::installClock(*world, {[this] { return wall; }, [this] { return boot; },
                                      [] { return std::string("boot-1"); }});
        engine::HouseAdOptions o;
        o.clock = [this] { return clock; };
        auto service = std::make_unique<engine::HouseAdService>(*world, o);
        // Taken before the move, which leaves `service` empty. The pointer is borrowed, never
        // deleted here.
        ads = service.get();
        engine::installAdvertising(*world, std::move(service));
        world->loadSceneNow("Main");
        menu = world->findFirst<UIMainScrip>();
        frame();
    }

    // Real time moves with the frames.
    void frame(const std::function<void(engine::Input&)>& feed = nullptr) {
        // Three clocks take the same step: `clock` in seconds for the ads, `wall` and `boot` in
        // whole nanoseconds. The cast drops the fraction, 16,666,666.67 becoming 16,666,666, so 60
        // frames add 40 ns less than a second.
        clock += kDt;
        wall += static_cast<int64_t>(kDt * 1e9);
        boot += static_cast<int64_t>(kDt * 1e9);
        world->input().beginFrame();
        // Fed after beginFrame and before the step, so the events belong to the frame that is
        // about to run.
        if (feed) feed(world->input());
        world->step(kDt);
    }
    void seconds(double s) {
        // The 0.5 rounds to the nearest frame, so a quotient a hair under a whole number does not
        // lose one: 5.1 s is 306 frames.
        for (int i = 0; i < static_cast<int>(s / kDt + 0.5); ++i) frame();
    }
    bool until(const std::function<bool()>& done, int limit) {
        // `done` is asked once after each frame and not again after it has said true, so it may
        // record what it saw on that frame. At least one frame runs if `limit` is positive.
        for (int i = 0; i < limit; ++i) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    void tapAt(engine::Vec2 at) {
        // Press and release go into one frame, so a tap costs a single step, and its effect on a
        // card can be checked as soon as this returns.
        frame([at](engine::Input& in) {
            in.pointerDown(at);
            in.pointerUp();
        });
    }
    // The shown button whose click calls `operation`, tapped at its centre.
    void tap(const std::string& operation) {
        // Looked up at each tap, because panels come and go between taps. A missing button fails
        // the test without stopping it.
        if (engine::Button* b = testing_support::shownButtonCalling(*world, operation))
            return tapAt(engine::widgetRectOf(b->object()).center());
        ADD_FAILURE() << "no button on screen calls " << operation;
    }
    const HouseAdCard* card() const { return ads->card(); }
    // How many log lines begin with `prefix`.
    int lines(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 can match only at the start of the line. The comparison adds 1 or
        // 0.
        for (const std::string& l : log.captured()) n += l.rfind(prefix, 0) == 0;
        return n;
    }
    static bool shown(const engine::Ref<Object>& o) { return o && o->activeInHierarchy(); }

    // The log and the prefs are declared before the world because members are destroyed in reverse
    // order: the world, which holds plain pointers to both, has to go first.
    engine::Log log;
    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    std::unique_ptr<engine::World> world;
    double clock = 0;
    // Seconds turned into nanoseconds. The int64_t operand keeps the product in 64 bits, where
    // about 1.8e18 still fits.
    int64_t wall = int64_t{1798200000} * 1'000'000'000;
    int64_t boot = int64_t{50} * 1'000'000'000;
    engine::HouseAdService* ads = nullptr;
    UIMainScrip* menu = nullptr;
};

TEST(HouseAdScene, ALootBoxVideoWatchedToTheEndGivesABoxAndASkippedOneNothing) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "skipped");
        // A new menu with empty prefs for each case, so the free box is there to be taken again
        // and the count starts from 0.
        AdMenu m;
        m.tap("clickReceiveLootBox");  // the first launch's free box
        ASSERT_EQ(m.prefs->getInt("lootbox", 0), 1);
        m.tap("clickLootBox_Open");
        m.seconds(1.5);  // the panel swap, and the once-a-second check that shows the video button
        m.tap("AddOneBox");
        ASSERT_NE(m.card(), nullptr);
        EXPECT_EQ(m.card()->kind(), HouseAdCard::Kind::Rewarded);
        EXPECT_EQ(m.lines("ads: rewarded video shown"), 1);
        // The menu under the card hears nothing: the close of the loot-box screen stays put.
        m.tap("clickLootBox_Close");
        if (watched) {
            // Just past the five-second countdown, so the close button can be used. The other
            // branch leaves at one second, in the middle of it.
            m.seconds(5.1);
            m.tapAt(m.card()->closeButton().center());
        } else {
            m.seconds(1);
            m.tapAt(m.card()->skipButton().center());
        }
        EXPECT_EQ(m.card(), nullptr);
        EXPECT_EQ(m.lines("Closed rewarded from: "), 0) << "not in the frame the card closed";
        // The answer arrives on the frame after the one that closed the card, so one more has to
        // run before its line is looked for.
        m.frame();
        const std::string line =
            std::string("Closed rewarded from: House -> Completed ") + (watched ? "True" : "False");
        EXPECT_EQ(m.lines(line), 1);
        EXPECT_TRUE(AdMenu::shown(m.menu->obj_UILootBox))
            << "the menu did not leave under the card";
        EXPECT_EQ(AdMenu::shown(m.menu->obj_UINotification_Reward), watched);
        if (watched) {
            m.tap("clickReceiveLootBoxAD");
            EXPECT_EQ(m.prefs->getInt("lootbox", 0), 2);
        }
        // Two idle seconds would bring out a second answer or a late grant: the count has to stay
        // at 2 after a watched video and at 1 after a skipped one.
        m.seconds(2);
        EXPECT_EQ(m.lines("Closed rewarded from: "), 1) << "one answer";
        EXPECT_EQ(m.prefs->getInt("lootbox", 0), watched ? 2 : 1);
    }
}

TEST(HouseAdScene, TheShopsVideoGivesOneHundredCoins) {
    AdMenu m;
    m.tap("clickReceiveLootBox");
    m.tap("clickShop_Open");
    m.seconds(0.8);
    // Read just before the video, so the check is on the difference and does not depend on what
    // the player already had.
    const int before = m.prefs->getInt("Coin", 0);
    m.tap("GetMoreCoins");
    ASSERT_NE(m.card(), nullptr);
    m.seconds(5.1);
    m.tapAt(m.card()->closeButton().center());
    m.frame();
    EXPECT_EQ(m.lines("Closed rewarded from: House -> Completed True"), 1);
    EXPECT_EQ(m.prefs->getInt("Coin", 0), before + 100);
    EXPECT_EQ(m.menu->scController->txtTotalCoin->text, std::to_string(before + 100));
}

TEST(HouseAdScene, ARunThatEndsShowsItsGameOverPanelAndThenOneInterstitial) {
    AdMenu m;
    EXPECT_EQ(m.lines("ads: interstitial dropped: within 30 s of the start"), 1)
        << "the menu's start asks for one; it is too early";
    m.tap("clickReceiveLootBox");
    m.tap("clickPlay");
    ASSERT_TRUE(m.until([&] { return m.world->sceneName() == "GamePlay"; }, 60));
    // Only the ad clock jumps. The wall and boot clocks keep to the frames, so the run itself sees
    // no gap.
    m.clock += 40;  // past the start window
    // Nobody steers: the runner meets an obstacle soon enough.
    game::GUIManager_Scrip* gui = nullptr;
    bool panelFirst = false;
    // Up to 7200 frames, two minutes of game time. `gui` is fetched anew each frame, and
    // `panelFirst` is settled on the very frame the card is first seen, so a panel that opened
    // later would not count.
    ASSERT_TRUE(m.until(
        [&] {
            gui = game::GUIManager_Scrip::instance.get();
            if (!m.card()) return false;
            panelFirst = gui && AdMenu::shown(gui->UI_GameOver);
            return true;
        },
        60 * 120));
    EXPECT_TRUE(panelFirst) << "the game-over panel is up when the interstitial opens";
    EXPECT_EQ(m.card()->kind(), HouseAdCard::Kind::Interstitial);
    EXPECT_EQ(m.lines("ads: interstitial shown"), 1);
    // The close button sleeps at first. 2.1 s is 126 frames, enough for it to wake.
    m.seconds(2.1);
    m.tapAt(m.card()->closeButton().center());
    EXPECT_EQ(m.card(), nullptr);
    m.seconds(3);
    // This prefix matches dropped and shown requests alike, so a further request would make it 3
    // even if no card came of it.
    EXPECT_EQ(m.lines("ads: interstitial"), 2) << "the menu's, dropped, and the run's";
    EXPECT_TRUE(AdMenu::shown(gui->UI_GameOver)) << "the game-over panel is still there to restart";
}

}  // namespace
