// The run's screens answering what happens: the fades that cover the camera as
// a run appears and restarts, the flash of a hit that takes life, and on the
// game-over panel the "new best" badge and the run's own coins.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/run/GameAttribute.h"
#include "game/track/PatternystemScrip.h"
#include "game/ui/run/GUIManager_Scrip.h"
#include "game/ui/run/RunFeedback.h"

using engine::Object;
using game::RunFeedback;

namespace {

// At this step 60 frames make one second, which is how the frame counts below follow from fade
// times: 0.35 s is 21 frames and 0.3 s is 18.
constexpr double kDt = 1.0 / 60;

// A bare world with the run state, the track's loading flag, the screens' manager and the feedback
// under test; there is no runner, so tests change distance, coins and life by hand and step. The
// store is declared before the world, which keeps a raw pointer to it, so the world is destroyed
// first.
struct Rig {
    std::unique_ptr<engine::PrefStore> store = engine::makeMemoryPrefStore();
    std::unique_ptr<engine::World> world;
    game::GameAttribute* run = nullptr;
    game::PatternystemScrip* track = nullptr;
    game::GUIManager_Scrip* gui = nullptr;
    RunFeedback* feel = nullptr;
    engine::Image *fade = nullptr, *flash = nullptr;
    Object* badge = nullptr;
    engine::Text* coins = nullptr;

    explicit Rig(float record = -1) {
        // Stored before the world exists, so the record is in place whenever a component first
        // reads it.
        if (record >= 0) store->setFloat("record", record);
        engine::WorldConfig c;
        c.prefs = store.get();
        world = std::make_unique<engine::World>(c);
        engine::World& w = *world;
        run = &w.createObject("State").addComponent<game::GameAttribute>();
        Object& idle = w.createObject("Track");
        idle.setActive(false);  // only its loading flag is read
        track = &idle.addComponent<game::PatternystemScrip>();
        game::PatternystemScrip::instance = track;
        Object& over = w.createObject("UI_GameOver");
        gui = &w.createObject("GUI").addComponent<game::GUIManager_Scrip>();
        // Only the game-over panel and the track are set, so showGameOver and clickRestart have to
        // work here with the manager's other references empty.
        gui->UI_GameOver = &over;
        gui->patSysm = track;
        fade = &w.createObject("Fade").addComponent<engine::Image>();
        flash = &w.createObject("Flash").addComponent<engine::Image>();
        // The alpha of 0.5 is the peak the flash test expects, so the two must change together.
        flash->color = {0.9f, 0.1f, 0.1f, 0.5f};
        badge = &w.createObject("NewBest", &over);
        coins = &w.createObject("RunCoins", &over).addComponent<engine::Text>();
        feel = &w.createObject("Feedback").addComponent<RunFeedback>();
        feel->gui = gui;
        feel->fade = fade;
        feel->hitFlash = flash;
        feel->newBest = badge;
        feel->runCoins = coins;
        step();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->step(kDt);
    }
    // A run under way: loaded, and its fade over.
    void running() {
        track->loadingComplete = true;
        // One second, longer than the 0.8 s of the first fade.
        step(60);
    }
    // A disabled image counts as clear whatever alpha its colour still holds, which is why the
    // first fade test checks enabled() separately.
    static float alpha(const engine::Image& i) { return i.enabled() ? i.color.a : 0; }
};

}  // namespace

TEST(RunFeedback, TheFirstFadeStartsOpaqueWhenLoadingEndsAndClearsInItsTime) {
    Rig r;
    r.step(30);
    EXPECT_EQ(Rig::alpha(*r.fade), 0) << "nothing to cover while the loading panel shows";
    r.track->loadingComplete = true;
    r.step();
    EXPECT_FLOAT_EQ(Rig::alpha(*r.fade), 1) << "the street first shows under the panel's colour";
    float last = 1;
    for (int i = 0; i < 40; ++i) {  // 0.8 s at 60 frames a second, less the first
        r.step();
        EXPECT_LE(Rig::alpha(*r.fade), last);
        last = Rig::alpha(*r.fade);
    }
    EXPECT_GT(last, 0) << "gone too soon";
    // With the 40 above this makes 49 frames, just past the 48 that 0.8 s takes.
    r.step(9);
    EXPECT_EQ(Rig::alpha(*r.fade), 0);
    EXPECT_FALSE(r.fade->enabled()) << "a clear overlay is not drawn";
}

TEST(RunFeedback, ARestartFadesQuicklyFromNearlyOpaque) {
    Rig r;
    r.running();
    r.run->distance = 120;
    // The feedback has to see the 120 in a frame first, since the drop back to 0 is what tells it
    // of a restart.
    r.step();
    ASSERT_EQ(Rig::alpha(*r.fade), 0);
    r.run->distance = 0;  // what the run reset does
    r.step();
    // The margin leaves room for the first frame's share of the fade.
    EXPECT_NEAR(Rig::alpha(*r.fade), 0.85f, 0.1f);
    r.step(21);  // 0.35 s
    EXPECT_EQ(Rig::alpha(*r.fade), 0);
}

TEST(RunFeedback, AHitThatTakesLifeFlashesAndTheFlashFades) {
    Rig r;
    r.running();
    r.step(30);
    EXPECT_EQ(Rig::alpha(*r.flash), 0) << "no hit, no flash";
    r.run->life -= 1;
    r.step();
    EXPECT_NEAR(Rig::alpha(*r.flash), 0.5f, 0.05f) << "the flash peaks at its authored alpha";
    r.step(18);  // 0.3 s
    EXPECT_EQ(Rig::alpha(*r.flash), 0);
    // Life stays at its lower value, so the flash must answer the drop itself and not the level.
    r.step(30);
    EXPECT_EQ(Rig::alpha(*r.flash), 0) << "one flash a hit";
}

TEST(RunFeedback, TheBadgeShowsOnlyWhenTheRunBeatTheRecordItStartedAgainst) {
    const struct {
        const char* what;
        float record;  // < 0: none stored
        float distance, coin;
        bool badge;
        const char* coins;
    } cases[] = {
        {"shorter than the record", 200, 42.9f, 15, false, "+15 this run"},
        {"equal to it", 200, 200, 0, false, "+0 this run"},
        {"beats it by 0.1", 200, 200.1f, 3.7f, true, "+3 this run"},
        {"the first run", -1, 3.5f, 2, true, "+2 this run"},
    };
    for (const auto& c : cases) {
        Rig r(c.record);
        r.running();
        r.run->distance = c.distance;
        r.run->coin = c.coin;
        r.step();
        // By now the store holds 200.1 in the third case, so the badge depends on a record
        // remembered from before this call.
        r.gui->showGameOver();  // writes the new record before the badge is decided
        r.step();
        EXPECT_EQ(r.badge->activeSelf(), c.badge) << c.what;
        EXPECT_EQ(r.coins->text, c.coins) << c.what;
    }
}

TEST(RunFeedback, AfterARestartTheNextRunMustBeatTheNewRecord) {
    Rig r(50);
    r.running();
    r.run->distance = 100;
    r.step();
    r.gui->showGameOver();
    r.step();
    ASSERT_TRUE(r.badge->activeSelf());
    r.gui->clickRestart();
    r.step();
    EXPECT_FALSE(r.badge->activeSelf()) << "the badge goes with the panel";
    // The record went from 50 to 100 in the first run. 80 would earn the badge if the feedback
    // still compared with 50, so it must take up the new record at the restart.
    r.run->distance = 80;  // better than the old record, not the new one
    r.step();
    r.gui->showGameOver();
    r.step();
    EXPECT_FALSE(r.badge->activeSelf());
}
