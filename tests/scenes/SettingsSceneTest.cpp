// The settings panel and the escape overlay in the real scenes, headless:
// the panel from the menu keeps its choices into the run, and no order of
// Escape, the run's pause button, the settings panel, going to the
// background or the run's end leaves time frozen or the mix muffled behind
// a hidden overlay. Buttons are tapped at their centres, so one covered by
// another widget is missed as a player would miss it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderQuality.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRect.h"
#include "game/GameTypes.h"
#include "game/run/GameAttribute.h"
#include "game/settings/PauseScrip.h"
#include "game/settings/SettingsStore.h"
#include "game/track/PatternystemScrip.h"
#include "game/ui/run/GUIManager_Scrip.h"
#include "support/Buttons.h"
#include "tests/game/settings/SettingsRig.h"

namespace {

using engine::Object;
using game::StoredSettings;

// One frame's time. The loops below that wait up to 1200 frames for the track thus allow 20 s of
// game time.
constexpr double kDt = 1.0 / 60;

// Runs one real scene without a window. Everything a test does goes through frame(): escape(),
// tap() and drag() are made of frames with input fed in, so the scene answers as it would to a
// player. The reading helpers ask the world again at each call and keep nothing.
class Scene {
public:
    // Without a store the scene gets its own empty one, so tests share no settings. A store passed
    // in is not owned and must outlive the Scene. The types are registered before the load, and
    // one frame has already run when the constructor returns.
    explicit Scene(const std::string& name, engine::PrefStore* store = nullptr) {
        game::registerGameTypes();
        log.setSink([](std::string_view) {});
        log.setCapture(true);
        world = std::make_unique<engine::World>(
            engine::WorldConfig{3, store ? store : prefs.get(), nullptr, &log});
        world->loadSceneNow(name);
        frame();
    }
    // The feed is called after beginFrame() and before step(), so its events belong to the frame
    // about to run. Input given outside a feed would miss that place.
    void frame(const std::function<void(engine::Input&)>& feed = nullptr) {
        world->input().beginFrame();
        if (feed) feed(world->input());
        world->step(kDt);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Press and release take a frame each, so the key is up again at the end and a second escape()
    // is a new press, not a key still held.
    void escape() {
        frame([](engine::Input& in) { in.keyDown(engine::Key::Escape); });
        frame([](engine::Input& in) { in.keyUp(engine::Key::Escape); });
    }
    // The button on screen whose click calls `operation` (its object active).
    engine::Button* button(const std::string& operation) const {
        return testing_support::shownButtonCalling(*world, operation);
    }
    // A missing button fails the test but returns only from tap(); the test's later lines still
    // run. The press goes to a point on the screen, not to the button found, so a widget lying
    // over it gets the tap instead.
    void tap(const std::string& operation) {
        engine::Button* b = button(operation);
        ASSERT_NE(b, nullptr) << "no button calls " << operation;
        const engine::Vec2 at = engine::widgetRectOf(b->object()).center();
        // Down and up are fed in the same frame at the same point, so nothing can move between
        // them and turn the tap into a drag.
        frame([at](engine::Input& in) {
            in.pointerDown(at);
            in.pointerUp();
        });
        // Gives what the click set off one more step before the caller looks.
        frame();
    }
    // Drags a slider's handle from its place to a share of its length, in
    // `moves` steps, one a frame.
    void drag(engine::Slider& s, float share, int moves = 1) {
        const engine::ScreenRect r = engine::widgetRectOf(s.object());
        const engine::Vec2 from = engine::widgetRectOf(s.handleRect->object()).center();
        // The share is of the slider's whole rect. The levels run from -80 to 0 dB, so a share of
        // 0.25 aims at -80 + 0.25 * 80 = -60.
        const engine::Vec2 to{r.min.x + share * r.size.x, r.center().y};
        frame([from](engine::Input& in) { in.pointerDown(from); });
        for (int i = 1; i <= moves; ++i) {
            // Each point is worked out from the start, not from the last point, so rounding does
            // not add up and the last one, at i == moves, has the full share.
            const engine::Vec2 at = from + (to - from) * (float(i) / float(moves));
            frame([at](engine::Input& in) { in.pointerMove(at); });
        }
        frame([](engine::Input& in) { in.pointerUp(); });
    }
    template <class T>
    T& only() const {
        // Takes the first T found and does not look for others. It searches the scene loaded now,
        // so ask again after a load, as the last test does.
        T* t = world->findFirst<T>();
        EXPECT_NE(t, nullptr);
        return *t;
    }
    float timeScale() const { return world->time().timeScale; }
    const std::string& mix() { return engine::audioOf(*world).mainMixer().snapshot(); }
    float param(const char* name) {
        // Lies far outside the sliders' -80 to 0 dB, so a parameter the mixer does not fill in
        // fails the comparison. A start at 0 could pass for full level.
        float v = 1234;
        engine::audioOf(*world).mainMixer().getFloat(name, &v);
        return v;
    }

    // The world is given bare pointers to the log and the store. Members are destroyed in reverse
    // order, so both must stay declared above it.
    engine::Log log;
    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    std::unique_ptr<engine::World> world;
};

// The run scene with a run under way that no obstacle ends.
class RunScene : public Scene {
public:
    // Returns with the track loaded and the overlay looked up. Ageless is set before the wait, so
    // it already holds when the run gets going.
    RunScene() : Scene("GamePlay") {
        game::GameAttribute::gameAttribute->ageless = true;
        auto* track = world->findFirst<game::PatternystemScrip>();
        // The limit makes a track that never loads fail at the check below instead of hanging the
        // test.
        for (int i = 0; i < 1200 && !track->loadingComplete; ++i) frame();
        EXPECT_TRUE(track->loadingComplete);
        frames(5);
        pause = findPause();
    }
    // Null if no object has the component; overlayShown() then says false, and the test of the
    // press orders checks for it first.
    game::PauseScrip* findPause() const {
        for (Object* o : world->objects())
            if (auto* p = o->getComponent<game::PauseScrip>()) return p;
        return nullptr;
    }
    // The overlay is shown or hidden by its canvas, so this asks the canvas and not whether the
    // object is active.
    bool overlayShown() const { return pause && pause->getComponent<engine::Canvas>()->enabled(); }
    game::GUIManager_Scrip& gui() const { return *game::GUIManager_Scrip::instance; }
    game::GameAttribute& run() const { return *game::GameAttribute::gameAttribute; }
    game::SettingsStore& settings() const { return only<game::SettingsStore>(); }

    game::PauseScrip* pause = nullptr;
};

}  // namespace

TEST(SettingsScene, TheMenusPanelSetsTheLevelsAndKeepsThemIntoTheRun) {
    // Lives outside the block below, which destroys the menu's world before the run's is made. The
    // store is all the two scenes share, so a level seen in the run was read from it.
    auto store = engine::makeMemoryPrefStore();
    {
        Scene menu("Main", store.get());
        game::SettingsStore& s = menu.only<game::SettingsStore>();
        EXPECT_FALSE(s.isOpen());
        menu.tap("clickReceiveLootBox");  // a first launch offers the free box over the menu
        menu.tap("Open");
        ASSERT_TRUE(s.isOpen()) << "the gear opens the panel";
        // Halfway along -80 to 0 dB is -40. The 1.5 dB allowed is just under 2% of the length.
        menu.drag(*s.effectsSlider, 0.5f);
        EXPECT_NEAR(s.effectsSlider->value(), -40, 1.5);
        EXPECT_EQ(menu.param("sfxVol"), s.effectsSlider->value()) << "unchanged, in dB";
        // The 99 is what comes back if nothing was stored. No slider can reach it, so a missing
        // write cannot pass.
        EXPECT_EQ(store->getFloat(StoredSettings::kSfxKey, 99), s.effectsSlider->value());
        menu.drag(*s.musicSlider, 0.25f);
        EXPECT_NEAR(menu.param("musicVol"), -60, 1.5);
        menu.tap("ChooseFps30");
        EXPECT_EQ(menu.world->time().targetFrameRate, 30);
        EXPECT_EQ(s.qualityAutoButton->color, s.chosenColor) << "Auto, with nothing stored";
        menu.tap("ChooseQualityFast");
        EXPECT_EQ(engine::qualitySetting(*menu.world), engine::RenderQuality::Fast);
        EXPECT_EQ(store->getString(engine::kQualityPrefKey), "Fast");
        EXPECT_EQ(s.qualityFastButton->color, s.chosenColor);
        EXPECT_EQ(s.qualityAutoButton->color, s.idleColor);
        EXPECT_EQ(s.fps30Button->color, s.chosenColor) << "the frame rate's choice stays";
        menu.tap("ToggleAds");
        // The stored flag says "no ads", so 1 goes with the "OFF" the run's panel shows below.
        EXPECT_EQ(store->getInt(StoredSettings::kNoAdsKey), 1);
        menu.tap("Close");
        EXPECT_FALSE(s.isOpen());
    }
    Scene run("GamePlay", store.get());
    game::SettingsStore& s = run.only<game::SettingsStore>();
    EXPECT_NEAR(s.effectsSlider->value(), -40, 1.5);
    EXPECT_EQ(run.param("sfxVol"), s.effectsSlider->value());
    EXPECT_NEAR(run.param("musicVol"), -60, 1.5);
    EXPECT_EQ(run.world->time().targetFrameRate, 30);
    EXPECT_EQ(s.adsState->text, "OFF");
}

// Plays each list of presses in a new run and checks only the state at its end. To cover another
// order, add a row with the four values expected.
TEST(SettingsScene, NoOrderOfPressesLeavesTimeOrTheMixWrong) {
    enum class Step {
        Escape,
        TapPauseButton,  // the run's own, under the overlay or not
        TapRunResume,
        TapOverlayResume,
        TapOverlaySettings,
        TapRunSettings,
        TapSettingsBack,
        Background,  // the app leaves the foreground and comes back
        GameOver,
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // Two pauses are told apart here. The overlay stops time, so the scale is 0; the run's own
        // pause sets runPaused and leaves the scale at 1. After Escape and Background both hold:
        // 0, true, true. A further Escape lifts only the overlay: 1, false, true.
        float timeScale;
        bool overlay, runPaused, settingsOpen;
    };
    using S = Step;
    const Case cases[] = {
        {"two escapes", {S::Escape, S::Escape}, 1, false, false, false},
        {"escape, then the overlay's resume",
         {S::Escape, S::TapOverlayResume},
         1,
         false,
         false,
         false},
        {"the pause button under the overlay is covered",
         {S::Escape, S::TapPauseButton},
         0,
         true,
         false,
         false},
        {"and after it, escape runs again",
         {S::Escape, S::TapPauseButton, S::Escape},
         1,
         false,
         false,
         false},
        {"escape on the run's pause panel does nothing",
         {S::TapPauseButton, S::Escape},
         1,
         false,
         true,
         false},
        {"then the panel resumes the run",
         {S::TapPauseButton, S::Escape, S::TapRunResume},
         1,
         false,
         false,
         false},
        {"the background under the overlay pauses the run beneath it",
         {S::Escape, S::Background},
         0,
         true,
         true,
         false},
        {"and the overlay lifts onto the run's pause panel",
         {S::Escape, S::Background, S::Escape},
         1,
         false,
         true,
         false},
        {"escape closes the settings opened from the overlay, not the overlay",
         {S::Escape, S::TapOverlaySettings, S::Escape},
         0,
         true,
         false,
         false},
        {"the settings' back returns to the overlay, escape then runs",
         {S::Escape, S::TapOverlaySettings, S::TapSettingsBack, S::Escape},
         1,
         false,
         false,
         false},
        {"settings from the run's pause panel, escape closes only them",
         {S::TapPauseButton, S::TapRunSettings, S::Escape},
         1,
         false,
         true,
         false},
        {"and a second escape does nothing there",
         {S::TapPauseButton, S::TapRunSettings, S::Escape, S::Escape},
         1,
         false,
         true,
         false},
        {"the run ends under the overlay: escape lifts it onto the game-over panel",
         {S::Escape, S::GameOver, S::Escape},
         1,
         false,
         false,
         false},
        {"escape on the game-over panel does nothing",
         {S::GameOver, S::Escape},
         1,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world and an empty store for each case, so no press or setting carries over from
        // the row before.
        RunScene r;
        ASSERT_NE(r.pause, nullptr);
        for (Step step : c.steps) {
            // The operations tell like buttons apart: clickResume and Open are tapped on the run's
            // pause panel, Resume and OpenSettings on the overlay.
            switch (step) {
                case S::Escape:
                    r.escape();
                    break;
                case S::TapPauseButton:
                    r.tap("clickPause");
                    break;
                case S::TapRunResume:
                    r.tap("clickResume");
                    break;
                case S::TapOverlayResume:
                    r.tap("Resume");
                    break;
                case S::TapOverlaySettings:
                    r.tap("OpenSettings");
                    break;
                case S::TapRunSettings:
                    r.tap("Open");
                    break;
                case S::TapSettingsBack:
                    r.tap("Close");
                    break;
                case S::Background:
                    // A frame runs on each side of the return. Coming back does not resume the
                    // run: the rows with Background expect it still paused.
                    r.world->broadcastAppPause(true);
                    r.frame();
                    r.world->broadcastAppPause(false);
                    r.frame();
                    break;
                case S::GameOver:
                    // The run is ended by hand, since no obstacle ends an ageless one: first the
                    // flag, then the panel.
                    r.run().isPlaying = false;
                    r.gui().showGameOver();
                    r.frame();
                    break;
            }
        }
        r.frames(2);
        EXPECT_EQ(r.timeScale(), c.timeScale);
        // The mix has no column of its own. It must go with time in every row: muffled exactly
        // when the scale is 0.
        EXPECT_EQ(r.mix(), c.timeScale == 0 ? "Paused" : "Unpaused");
        EXPECT_EQ(r.overlayShown(), c.overlay);
        EXPECT_EQ(r.run().pause, c.runPaused);
        // The flag and the panel are checked against the same value, so a run paused without its
        // panel, or a panel left over a moving run, fails.
        EXPECT_EQ(r.gui().UI_Pause->activeSelf(), c.runPaused);
        EXPECT_EQ(r.settings().isOpen(), c.settingsOpen);
    }
}

TEST(SettingsScene, EscapeWorksWhileTheTrackLoadsAndTheOverlayStaysCallableOnThePausePanel) {
    // A plain Scene, because RunScene waits until the track has loaded and this test needs the
    // time before that.
    Scene r("GamePlay");
    auto* track = r.world->findFirst<game::PatternystemScrip>();
    ASSERT_FALSE(track->loadingComplete);
    r.escape();
    EXPECT_EQ(r.timeScale(), 0);
    EXPECT_EQ(r.mix(), "Paused");
    r.escape();
    EXPECT_EQ(r.timeScale(), 1);
    EXPECT_EQ(r.mix(), "Unpaused");
    // Shows that both presses above fell within the loading; had it finished in between, they
    // would prove nothing about it.
    EXPECT_FALSE(track->loadingComplete) << "still loading";

    // Escape is kept from the overlay on the run's pause panel, for that press
    // only: the overlay stays live for its operations and its watchers.
    for (int i = 0; i < 1200 && !track->loadingComplete; ++i) r.frame();
    game::GUIManager_Scrip::instance->clickPause();
    r.escape();
    EXPECT_EQ(r.timeScale(), 1);
    game::PauseScrip* live = r.world->findFirst<game::PauseScrip>();
    ASSERT_NE(live, nullptr);
    // Pause() works as a switch: the first call stops time and the second starts it again.
    live->Pause();
    EXPECT_EQ(r.timeScale(), 0);
    live->Pause();
    EXPECT_EQ(r.timeScale(), 1);
}

TEST(SettingsScene, LeavingTheRunWithTheOverlayOpenStartsTheMenuRunningAndClear) {
    RunScene r;
    r.escape();
    ASSERT_EQ(r.timeScale(), 0);
    // Called with time still at 0 and the overlay up, so leaving itself has to undo both. The
    // overlay found earlier belonged to the run's scene, so the checks below ask only the world
    // and its mixer.
    r.gui().clickExit();
    r.frames(3);
    EXPECT_EQ(r.world->sceneName(), "Main");
    EXPECT_EQ(r.timeScale(), 1);
    EXPECT_EQ(r.mix(), "Unpaused");
    // Checked besides the snapshot's name, so a filter still closed under the right name fails.
    EXPECT_EQ(engine::audioOf(*r.world).mainMixer().lowpassHz(0), engine::kOpenLowpassHz);
}

TEST(SettingsScene, TheOverlaysQuitEndsTheApp) {
    RunScene r;
    r.escape();
    r.tap("Quit");
    // Quit only leaves a request on the world, so the test goes on to read it.
    EXPECT_TRUE(r.world->quitRequested());
}

TEST(SettingsScene, ASliderDraggedOverManyFramesWritesItsLevelOnce) {
    settingsrig::CountingStore store;
    Scene menu("Main", &store);
    game::SettingsStore& s = menu.only<game::SettingsStore>();
    menu.tap("clickReceiveLootBox");
    menu.tap("Open");
    // Forgets what loading, the loot box and opening the panel may have written, so the count is
    // the drag's alone.
    store.writes.clear();
    menu.drag(*s.musicSlider, 0.2f, 20);
    EXPECT_NEAR(menu.param("musicVol"), -64, 2);
    // Of the drag's 22 frames, 20 move the pointer; a write at each move would count up to 20, and
    // no write at all would give 0.
    EXPECT_EQ(store.writes[StoredSettings::kMusicKey], 1);
    // Copied now, because the slider belongs to the scene about to be replaced.
    const float level = s.musicSlider->value();
    // The one write must hold the level the drag ended on, not one passed on the way.
    EXPECT_EQ(store.getFloat(StoredSettings::kMusicKey, 99), level);
    // The next scene's panel picks it up from the store.
    menu.world->loadSceneNow("GamePlay");
    menu.frame();
    EXPECT_EQ(menu.only<game::SettingsStore>().musicSlider->value(), level);
}
