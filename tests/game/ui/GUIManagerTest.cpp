// The run scene's screens: the loading bar, the head-up display with its
// power-up bars, pause and restart, and the game-over panel that banks the
// run's coins and keeps the best distance in the preference store.
#include <climits>
#include <limits>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "engine/prefs/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menu/DataGame.h"
#include "game/ui/run/GUIManager_Scrip.h"
#include "tests/game/runner/RunnerRig.h"

using namespace runrig;
using game::GUIManager_Scrip;

namespace {

// A memory store that counts the writes of each key.
class CountingPrefs final : public engine::PrefStore {
public:
    // Reads go straight to the inner store and are not counted, so a test may look at a value as
    // often as it likes without changing what it measures.
    int getInt(std::string_view k, int d) override { return inner_->getInt(k, d); }
    float getFloat(std::string_view k, float d) override { return inner_->getFloat(k, d); }
    std::string getString(std::string_view k, std::string_view d) override {
        return inner_->getString(k, d);
    }
    void setInt(std::string_view k, int v) override {
        // The count goes up before the value is passed on, and also when the value is the one
        // already stored. The three setters share the map, so writes of one key add up whatever
        // their type.
        ++writes[std::string(k)], inner_->setInt(k, v);
    }
    void setFloat(std::string_view k, float v) override {
        ++writes[std::string(k)], inner_->setFloat(k, v);
    }
    void setString(std::string_view k, std::string_view v) override {
        ++writes[std::string(k)], inner_->setString(k, v);
    }
    bool hasKey(std::string_view k) override { return inner_->hasKey(k); }
    nlohmann::json toJson() override { return inner_->toJson(); }
    // Public so that a test can clear it after seeding the store. Looking up a key that was never
    // written with [] adds it with a count of 0, which is what a test for "no write" compares
    // with.
    std::map<std::string, int> writes;

private:
    std::unique_ptr<engine::PrefStore> inner_ = engine::makeMemoryPrefStore();
};

// The screens over the run rig, every reference set.
struct Screens {
    // A store passed in has to outlive the screens, so the tests declare theirs first. With
    // `loaded` false the rig starts with loading unfinished, and a test ends it by setting the
    // track's loadingComplete.
    explicit Screens(bool loaded = true, engine::PrefStore* prefs = nullptr)
        : rig(options(loaded, prefs)) {
        engine::World& w = rig.w();
        Object& root = w.createObject("Canvas");
        auto panel = [&](const char* name) -> Object& { return w.createObject(name, &root); };
        auto text = [&](Object& parent, const char* name) {
            return &w.createObject(name, &parent).addComponent<engine::Text>();
        };
        auto bar = [&](Object& indicator) {
            auto* s = &w.createObject("Bar", &indicator).addComponent<engine::Slider>();
            // The maximum lies above the timer values used in these tests, the largest being 3, so
            // a bar can show them unchanged.
            s->setMaxValue(10);
            return s;
        };
        Object& hud = panel("UI_Game");
        Object& gameOver = panel("UI_GameOver");
        Object& loading = panel("UI_Loading");
        Object& pausePanel = panel("UI_Pause");
        // The pause button and the four indicators are children of the head-up display, so they go
        // out of sight with it while keeping their own active flags.
        Object& pauseButton = w.createObject("obj_Pause", &hud);
        Object& shoe = w.createObject("obj_PU_Shoe", &hud);
        Object& sprint = w.createObject("obj_PU_Sprint", &hud);
        Object& magnet = w.createObject("obj_PU_Magnet", &hud);
        Object& star = w.createObject("obj_PU_Star2x", &hud);

        gui = &w.createObject("GUI").addComponent<GUIManager_Scrip>();
        gui->UI_Game = &hud;
        gui->UI_GameOver = &gameOver;
        gui->UI_Loading = &loading;
        gui->UI_Pause = &pausePanel;
        gui->obj_Pause = &pauseButton;
        gui->obj_PU_Shoe = &shoe;
        gui->obj_PU_Sprint = &sprint;
        gui->obj_PU_Magnet = &magnet;
        gui->obj_PU_Star2x = &star;
        gui->PU_Shoe = bar(shoe);
        gui->PU_Sprint = bar(sprint);
        gui->PU_Magnet = bar(magnet);
        gui->PU_Star2x = bar(star);
        gui->txtDistance = text(hud, "Distance");
        gui->txtCoin = text(hud, "Coins");
        gui->txtScore = text(gameOver, "Score");
        gui->txtBestScore = text(gameOver, "Best");
        gui->txtTotalCoins = text(gameOver, "Total");
        gui->imgLoading = &w.createObject("Bar", &loading).addComponent<engine::Image>();
        // The bar has to start from empty, since the loading test computes its expected fill from
        // 0.
        gui->imgLoading->setFillAmount(0);
        gui->patSysm = rig.track;
        // One frame runs once every reference is set, so a test starts from screens that have
        // already taken up the loaded or loading state.
        rig.frame();
    }
    static RigOptions options(bool loaded, engine::PrefStore* prefs) {
        RigOptions o;
        o.loaded = loaded;
        o.prefs = prefs;
        return o;
    }
    // Reads the object's own flag, not whether its parents are active: obj_Pause still counts as
    // on while the UI_Game above it is hidden during loading.
    static bool on(const engine::Ref<Object>& o) { return o->activeSelf(); }
    static const std::string& text(const engine::Ref<engine::Text>& t) { return t->text; }
    engine::PrefStore& prefs() { return rig.w().prefs(); }

    RunRig rig;
    GUIManager_Scrip* gui = nullptr;
};

}  // namespace

TEST(GameOver, BanksTheCoinsKeepsTheRecordAndShowsThePanel) {
    // Panel numbers drop their fraction but the record is compared and stored in full: 200.1
    // against 200 shows "200" for both score and best, yet is written as 200.1. An equal distance
    // is no new record and writes nothing. Coins are cut to a whole number too, so 7 banked and
    // 12.9 collected make 19.
    struct Case {
        const char* what;
        float distance, coin;
        int banked;
        float record;  // < 0: none stored
        const char *score, *best, *total;
        float recordAfter;
        int recordWrites;
    } cases[] = {
        {"shorter run", 42.9f, 15, 100, 200, "42", "200", "115", 200, 0},
        {"equal to the record", 200, 0, 0, 200, "200", "200", "0", 200, 0},
        {"beats it by 0.1", 200.1f, 0, 0, 200, "200", "200", "0", 200.1f, 1},
        {"fractional coins", 10, 12.9f, 7, 50, "10", "50", "19", 50, 0},
        {"first run", 3.5f, 2, 0, -1, "3", "3", "2", 3.5f, 1},
    };
    for (const Case& c : cases) {
        CountingPrefs store;
        // Leaving the key out altogether, rather than storing a 0, is what makes the "first run"
        // case.
        if (c.record >= 0) store.setFloat("record", c.record);
        store.setInt("Coin", c.banked);
        // Seeding counted as writes, so the counts start again here. Building the screens comes
        // after, so a write made by start-up would show up in the counts as well.
        store.writes.clear();
        Screens s(true, &store);
        s.rig.state->distance = c.distance;
        s.rig.state->coin = c.coin;
        s.gui->showGameOver();
        EXPECT_EQ(s.text(s.gui->txtScore), c.score) << c.what;
        EXPECT_EQ(s.text(s.gui->txtBestScore), c.best) << c.what;
        EXPECT_EQ(s.text(s.gui->txtTotalCoins), c.total) << c.what;
        EXPECT_EQ(store.getFloat("record", -1), c.recordAfter) << c.what << ": stored exactly";
        EXPECT_EQ(store.writes["record"], c.recordWrites) << c.what;
        // LoadCoin is given no store, so this also shows that the menu's side reads the balance
        // from the store this rig was built on.
        EXPECT_EQ(game::DataGame::LoadCoin(), std::stoi(c.total)) << c.what;
        // The balance is written once even when there is nothing to add, as in the case with 0
        // coins and 0 banked.
        EXPECT_EQ(store.writes["Coin"], 1) << c.what << ": banked once";
        EXPECT_FALSE(s.on(s.gui->UI_Game)) << c.what;
        EXPECT_TRUE(s.on(s.gui->UI_GameOver)) << c.what;
    }
}

TEST(GameOver, BankingSaturatesAndANegativeBalanceCountsAs0) {
    const float inf = std::numeric_limits<float>::infinity();
    // The sum must not wrap: INT_MAX - 5 plus 10 stops at INT_MAX, and so does a coin count too
    // large for an int by itself, such as 3e9. NaN adds nothing, so 7 stays 7. A negative balance
    // is raised to 0 before adding, so -50 and 10 make 10, not -40.
    struct Case {
        int banked;
        float coin;
        int total;
    } cases[] = {
        {INT_MAX - 5, 10, INT_MAX},
        {INT_MAX, 1, INT_MAX},
        {100, 3e9f, INT_MAX},
        {100, 1e30f, INT_MAX},
        {7, inf, INT_MAX},
        {7, std::numeric_limits<float>::quiet_NaN(), 7},
        {-50, 10, 10},
        {INT_MIN, 0, 0},
        {0, 12.9f, 12},
    };
    for (const Case& c : cases) {
        CountingPrefs store;
        store.setInt("Coin", c.banked);
        Screens s(true, &store);
        s.rig.state->coin = c.coin;
        s.gui->showGameOver();
        // The default of -1 matches none of the totals, so a missing key cannot pass for a stored
        // 0.
        EXPECT_EQ(store.getInt("Coin", -1), c.total) << c.banked << " + " << c.coin;
        EXPECT_EQ(s.text(s.gui->txtTotalCoins), std::to_string(c.total)) << c.banked;
    }
}

TEST(GameOver, ASavedRecordThatIsNoDistanceReadsAs0WithOneLogLine) {
    const float inf = std::numeric_limits<float>::infinity();
    // NaN, the infinities and negative numbers count as a record of 0, so a run of 42.5 beats them
    // and replaces them. A run of 0 does not beat that 0, so the stored -3 stays as it was while
    // the panel shows "0". A stored 0 is a proper record and logs nothing.
    struct Case {
        float record, distance;
        const char* best;
        float recordAfter;
        size_t lines;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 42.5f, "42", 42.5f, 1},
        {inf, 42.5f, "42", 42.5f, 1},
        {-inf, 42.5f, "42", 42.5f, 1},
        {-3, 42.5f, "42", 42.5f, 1},
        {-3, 0, "0", -3, 1},
        {0, 42.5f, "42", 42.5f, 0},
        {200, 42.5f, "200", 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.record) + " then a run of " + std::to_string(c.distance));
        CountingPrefs store;
        store.setFloat("record", c.record);
        Screens s(true, &store);
        // Drops what building the screens logged, so the lines counted below come from
        // showGameOver.
        s.rig.log.clearCaptured();
        s.rig.state->distance = c.distance;
        s.gui->showGameOver();
        EXPECT_EQ(s.text(s.gui->txtBestScore), c.best);
        EXPECT_EQ(store.getFloat("record", -1), c.recordAfter);
        size_t lines = 0;
        // starts_with gives a bool, which adds 1 for a matching line and 0 for another.
        for (const std::string& line : s.rig.log.captured()) lines += line.starts_with("record: ");
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(s.rig.log.captured().size(), c.lines) << "nothing else is logged";
    }
}

TEST(GameOver, DistancesPastAnyIntegerShowSaturated) {
    // The text goes through a 64-bit whole number: 3e9, too large for an int, still shows exactly,
    // while 1e30 and infinity stop at the largest value and -1e30 at the smallest. NaN shows as
    // "0". The head-up display and the game-over panel must agree on this.
    struct Case {
        float distance;
        const char* text;
    } cases[] = {
        {3e9f, "3000000000"},
        {1e30f, "9223372036854775807"},
        {std::numeric_limits<float>::infinity(), "9223372036854775807"},
        {-1e30f, "-9223372036854775808"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
    };
    for (const Case& c : cases) {
        Screens s;
        s.rig.state->distance = c.distance;
        s.rig.frame();
        EXPECT_EQ(s.text(s.gui->txtDistance), c.text) << c.distance;
        s.gui->showGameOver();
        EXPECT_EQ(s.text(s.gui->txtScore), c.text) << c.distance;
    }
}

TEST(PauseScreen, PausesOnlyWhileTheRunnerHasLife) {
    // Anything above 0 is enough, so half a life still pauses while exactly 0 does not. A refused
    // click must leave the button shown and the panel hidden as well as the flag clear.
    struct Case {
        float life;
        bool pauses;
    } cases[] = {{1, true}, {0.5f, true}, {0, false}, {-1, false}};
    for (const Case& c : cases) {
        Screens s;
        s.rig.state->life = c.life;
        s.gui->clickPause();
        EXPECT_EQ(s.rig.state->pause, c.pauses) << "life " << c.life;
        EXPECT_EQ(s.on(s.gui->obj_Pause), !c.pauses) << "life " << c.life;
        EXPECT_EQ(s.on(s.gui->UI_Pause), c.pauses) << "life " << c.life;
        // Resuming asks for no life.
        s.gui->clickResume();
        // In the cases where no pause took place, resuming must leave the screens as they were.
        EXPECT_FALSE(s.rig.state->pause);
        EXPECT_TRUE(s.on(s.gui->obj_Pause));
        EXPECT_FALSE(s.on(s.gui->UI_Pause));
    }
}

TEST(HeadUpDisplay, ShowsDistanceAndCoinsInTheirNumberForms) {
    // Distance is cut, not rounded, so 9.99 shows "9". Coins keep their fraction here in its
    // shortest form, "2.5" or "0.1", and a whole count has no decimal point. The fraction is lost
    // later, when the coins are banked.
    struct Case {
        float distance, coin;
        const char *distanceText, *coinText;
    } cases[] = {
        {42.9f, 15, "42", "15"},        {0, 0, "0", "0"},
        {9.99f, 10, "9", "10"},         {100, 100, "100", "100"},
        {1234.5f, 2.5f, "1234", "2.5"}, {0.5f, 0.1f, "0", "0.1"},
        {12, 12.25f, "12", "12.25"},    {7, 3000, "7", "3000"},
    };
    for (const Case& c : cases) {
        Screens s;
        s.rig.state->distance = c.distance;
        s.rig.state->coin = c.coin;
        s.rig.frame();
        EXPECT_EQ(s.text(s.gui->txtDistance), c.distanceText) << c.distance;
        EXPECT_EQ(s.text(s.gui->txtCoin), c.coinText) << c.coin;
    }
}

TEST(HeadUpDisplay, EachTimerShowsItsIndicatorAndBarAndHidesTheSameFrameItRunsOut) {
    // Pointers to members tie a runner's timer to its indicator and bar, so one loop covers all
    // four. A new power-up needs a row here and an entry in `all` below.
    struct Case {
        float ControlleScrip::*timer;
        engine::Ref<Object> GUIManager_Scrip::*indicator;
        engine::Ref<engine::Slider> GUIManager_Scrip::*bar;
    } cases[] = {
        {&ControlleScrip::timeJump, &GUIManager_Scrip::obj_PU_Shoe, &GUIManager_Scrip::PU_Shoe},
        {&ControlleScrip::timeSprint, &GUIManager_Scrip::obj_PU_Sprint,
         &GUIManager_Scrip::PU_Sprint},
        {&ControlleScrip::timeMagnet, &GUIManager_Scrip::obj_PU_Magnet,
         &GUIManager_Scrip::PU_Magnet},
        {&ControlleScrip::timeMultiply, &GUIManager_Scrip::obj_PU_Star2x,
         &GUIManager_Scrip::PU_Star2x},
    };
    const engine::Ref<Object> GUIManager_Scrip::*all[] = {
        &GUIManager_Scrip::obj_PU_Shoe, &GUIManager_Scrip::obj_PU_Sprint,
        &GUIManager_Scrip::obj_PU_Magnet, &GUIManager_Scrip::obj_PU_Star2x};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A timer may land on 0 exactly or step past it, and both must count as run out.
        for (float ending : {0.0f, -0.01f}) {
            Screens s;
            ControlleScrip& runner = *s.rig.runner;
            // 2.5 and 1.25 are exact in binary, so the bar can be compared with plain equality.
            runner.*c.timer = 2.5f;
            s.rig.frame();
            // Checks the other three indicators too, so a timer wired to a second indicator would
            // fail here.
            for (auto ind : all) EXPECT_EQ(s.on(s.gui->*ind), ind == c.indicator) << "timer " << i;
            EXPECT_EQ((s.gui->*c.bar)->value(), 2.5f) << "timer " << i;
            runner.*c.timer = 1.25f;
            s.rig.frame();
            EXPECT_EQ((s.gui->*c.bar)->value(), 1.25f) << "timer " << i;
            runner.*c.timer = ending;
            s.rig.frame();
            EXPECT_FALSE(s.on(s.gui->*c.indicator)) << "timer " << i << " at " << ending;
            // Once the timer is out the bar is no longer written, so it stays at 1.25 instead of
            // dropping to 0 or below.
            EXPECT_EQ((s.gui->*c.bar)->value(), 1.25f)
                << "timer " << i << ": the bar keeps its last value";
        }
    }
}

TEST(HeadUpDisplay, NothingChangesBeforeLoadingCompletes) {
    Screens s(false);
    // Set before loading ends, these values must stay unseen at first and then all appear in the
    // first frame after it, without being set again.
    s.rig.state->distance = 5;
    s.rig.state->coin = 2;
    s.rig.runner->timeJump = 3;
    s.rig.frames(3);
    EXPECT_EQ(s.text(s.gui->txtDistance), "");
    EXPECT_EQ(s.text(s.gui->txtCoin), "");
    EXPECT_FALSE(s.on(s.gui->obj_PU_Shoe));
    EXPECT_EQ(s.gui->PU_Shoe->value(), 0);
    s.rig.track->loadingComplete = true;
    s.rig.frame();
    EXPECT_EQ(s.text(s.gui->txtDistance), "5");
    EXPECT_EQ(s.text(s.gui->txtCoin), "2");
    EXPECT_TRUE(s.on(s.gui->obj_PU_Shoe));
    EXPECT_EQ(s.gui->PU_Shoe->value(), 3);
}

TEST(LoadingScreen, TheBarTrailsTheReportedPercentageUntilLoadingCompletes) {
    Screens s(false);
    EXPECT_TRUE(s.on(s.gui->UI_Loading));
    for (auto p :
         {&GUIManager_Scrip::UI_Game, &GUIManager_Scrip::UI_Pause, &GUIManager_Scrip::UI_GameOver,
          &GUIManager_Scrip::obj_PU_Shoe, &GUIManager_Scrip::obj_PU_Sprint,
          &GUIManager_Scrip::obj_PU_Magnet, &GUIManager_Scrip::obj_PU_Star2x})
        EXPECT_FALSE(s.on(s.gui->*p));
    // The share of the remaining gap that the bar closes in a frame. From 0 with 50 reported, the
    // first frame shows 50 * factor, and the next adds the same share of what is left.
    const float factor = static_cast<float>(kDt) * 5;
    float shown = 0;
    for (float reported : {50.0f, 50.0f, 50.0f, 80.0f, 100.0f}) {
        s.rig.track->loadingPercent = reported;
        s.rig.frame();
        shown = engine::lerp(shown, reported, factor);
        // The reported value runs to 100 and the fill to 1, hence the division.
        EXPECT_FLOAT_EQ(s.gui->imgLoading->fillAmount(), shown / 100) << "at " << reported;
    }
    EXPECT_LT(s.gui->imgLoading->fillAmount(), 0.5f) << "it trails";
    s.rig.track->loadingComplete = true;
    s.rig.frame();
    // The panel goes as soon as loading completes, although the bar is still under half full;
    // nothing waits for it to catch up.
    EXPECT_FALSE(s.on(s.gui->UI_Loading));
    EXPECT_TRUE(s.on(s.gui->UI_Game));
    // Taken after the completing frame, so the check below holds whether or not that frame still
    // moved the bar.
    const float last = s.gui->imgLoading->fillAmount();
    s.rig.frames(3);
    EXPECT_EQ(s.gui->imgLoading->fillAmount(), last);
}

TEST(RestartButton, FromTheGameOverPanelReturnsToTheHeadUpDisplay) {
    Screens s;
    s.rig.startRunning();
    s.rig.state->distance = 80;
    s.rig.state->coin = 9;
    // Ends the run by hand, so the restart finds a finished run and not a paused one.
    s.rig.state->isPlaying = false;
    s.gui->showGameOver();
    s.rig.frame();
    s.gui->clickRestart();
    EXPECT_TRUE(s.rig.state->isPlaying);
    EXPECT_TRUE(s.on(s.gui->UI_Game));
    EXPECT_TRUE(s.on(s.gui->obj_Pause));
    EXPECT_FALSE(s.on(s.gui->UI_GameOver));
    EXPECT_FALSE(s.on(s.gui->UI_Pause));
    EXPECT_FALSE(s.on(s.gui->UI_Loading)) << "no loading panel again";
    s.rig.frame();
    EXPECT_EQ(s.text(s.gui->txtDistance), "0");
    EXPECT_EQ(s.text(s.gui->txtCoin), "0");
    // showGameOver banked the 9 coins, and a restart that banked again would make it 18.
    EXPECT_EQ(game::DataGame::LoadCoin(), 9) << "nothing banked twice";
}

TEST(RestartButton, FromThePausePanelResumesTheRunInPlace) {
    Screens s;
    s.rig.startRunning();
    s.gui->clickPause();
    // The same handler serves both panels; on a paused run it has to lift the pause and bring the
    // button back.
    s.gui->clickRestart();
    EXPECT_FALSE(s.rig.state->pause);
    EXPECT_TRUE(s.on(s.gui->obj_Pause));
    EXPECT_FALSE(s.on(s.gui->UI_Pause));
}

TEST(ExitButton, LoadsTheMenuScene) {
    Screens s;
    EXPECT_FALSE(s.rig.w().sceneLoadPending());
    s.gui->clickExit();
    // No frame is stepped after the click, so what is checked is the request for a scene, not the
    // menu itself.
    EXPECT_TRUE(s.rig.w().sceneLoadPending());
}

TEST(AppPause, GoingToTheBackgroundPausesARunInProgressOnly) {
    // The run must be loaded, playing and with life left. The last three cases each break one of
    // these conditions and leave the others met.
    struct Case {
        const char* what;
        bool loaded, playing, paused;
        float life;
        bool pauses;
    } cases[] = {
        {"running", true, true, false, 1, true},
        {"still loading", false, true, false, 1, false},
        {"game over", true, false, false, 1, false},
        {"no life left", true, true, false, 0, false},
    };
    for (const Case& c : cases) {
        Screens s(c.loaded);
        s.rig.state->isPlaying = c.playing;
        s.rig.state->life = c.life;
        // The display is hidden while loading and shown otherwise, so it is compared with its own
        // earlier state instead of a fixed value.
        const bool hudBefore = s.on(s.gui->UI_Game);
        s.rig.w().broadcastAppPause(true);
        EXPECT_EQ(s.rig.state->pause, c.pauses) << c.what;
        EXPECT_EQ(s.on(s.gui->UI_Pause), c.pauses) << c.what;
        EXPECT_EQ(s.on(s.gui->obj_Pause), !c.pauses) << c.what;
        EXPECT_EQ(s.on(s.gui->UI_Game), hudBefore) << c.what;
        // Coming back leaves the player on the pause panel.
        s.rig.w().broadcastAppPause(false);
        // A frame after the return shows that the normal update does not lift the pause either.
        s.rig.frame();
        EXPECT_EQ(s.rig.state->pause, c.pauses) << c.what;
        EXPECT_EQ(s.on(s.gui->UI_Pause), c.pauses) << c.what;
    }
}

TEST(AppPause, ARunPausedByThePlayerStaysPausedAndResumesFromThePanel) {
    Screens s;
    s.rig.startRunning();
    s.gui->clickPause();
    // The run is paused already, so this must not act as a toggle and set it going again.
    s.rig.w().broadcastAppPause(true);
    s.rig.w().broadcastAppPause(false);
    EXPECT_TRUE(s.rig.state->pause);
    EXPECT_TRUE(s.on(s.gui->UI_Pause));
    // One click is enough, so the trip to the background has not added a second pause on top of
    // the player's.
    s.gui->clickResume();
    EXPECT_FALSE(s.rig.state->pause);
    // The next trip to the background pauses it again.
    s.rig.w().broadcastAppPause(true);
    EXPECT_TRUE(s.rig.state->pause);
    EXPECT_TRUE(s.on(s.gui->UI_Pause));
}
