// The settings panel's memory: what it puts back at start, what it keeps, and
// what it makes of stored values the game could not have written.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/settings/MixLevelsScrip.h"
#include "game/settings/SetFPSbug.h"
#include "game/settings/SettingsStore.h"
#include "support/Run.h"
#include "tests/game/settings/SettingsRig.h"

using engine::Object;
using engine::Slider;
using game::SettingsStore;
using game::StoredSettings;
using settingsrig::CountingStore;
using settingsrig::SettingsRig;

namespace {

// The panel as the template builds it, in code: the store beside the levels
// and the frame-rate setter, sliders from -80 to 0 dB, the ads switch and the
// three frame-rate and three quality buttons.
struct Panel {
    // These pointers are borrowed from the rig's world. They must not be used after the rig is
    // gone, nor after settingsRoot is destroyed, as one of the drag cases does.
    SettingsStore* store = nullptr;
    game::MixLevelsScrip* levels = nullptr;
    game::SetFPSbug* fps = nullptr;
    Slider *effects = nullptr, *music = nullptr;
    engine::Text* adsState = nullptr;
    engine::Image *fps30 = nullptr, *fps60 = nullptr, *fpsDisplay = nullptr;
    engine::Image *qualityAuto = nullptr, *qualityFast = nullptr, *qualityHigh = nullptr;
    // The object that carries the store, the setter and the levels, with the panel as its child;
    // destroying it stands for the end of the scene.
    Object* settingsRoot = nullptr;

    // The store must win whichever of it and the setter starts first.
    explicit Panel(SettingsRig& rig, bool setterFirst = true) {
        engine::World& w = *rig.world;
        Object& root = w.createObject("Settings");
        settingsRoot = &root;
        // Woken once built, as a template's copy is.
        root.setActive(false);
        // Just one of the two setterFirst branches adds the store. Which one decides whether it
        // comes before or after the frame-rate setter among the root's components.
        if (!setterFirst) store = &root.addComponent<SettingsStore>();
        fps = &root.addComponent<game::SetFPSbug>();
        levels = &root.addComponent<game::MixLevelsScrip>();
        levels->masterMixer.target = rig.mixer.get();
        levels->masterMixer.path = rig.mixer->file();
        Object& panel = w.createObject("SettingsPanel", &root);
        // Builds one slider over the decibel range and binds it to the mixer by method name. The
        // store's own call is bound further down, since with setterFirst the store does not exist
        // yet.
        auto slider = [&](const char* name, const char* mixOp) {
            Slider& s = w.createObject(name, &panel).addComponent<Slider>();
            s.setMinValue(-80);
            s.setMaxValue(0);
            s.onValueChanged.calls.push_back({engine::Ref<engine::Component>(levels), mixOp});
            return &s;
        };
        effects = slider("EffectsSlider", "SetSfxLvl");
        music = slider("MusicSlider", "SetMusicLvl");
        adsState = &w.createObject("AdsState", &panel).addComponent<engine::Text>();
        fps30 = &w.createObject("Fps30", &panel).addComponent<engine::Image>();
        fps60 = &w.createObject("Fps60", &panel).addComponent<engine::Image>();
        fpsDisplay = &w.createObject("FpsDisplay", &panel).addComponent<engine::Image>();
        qualityAuto = &w.createObject("QualityAuto", &panel).addComponent<engine::Image>();
        qualityFast = &w.createObject("QualityFast", &panel).addComponent<engine::Image>();
        qualityHigh = &w.createObject("QualityHigh", &panel).addComponent<engine::Image>();
        // The panel is switched off in its own right, so it stays closed when the root is
        // activated below, while the store on the root runs.
        panel.setActive(false);
        if (setterFirst) store = &root.addComponent<SettingsStore>();
        // The references are filled in while the root is still inactive, so the store has them all
        // when it wakes.
        store->panel = &panel;
        store->effectsSlider = effects;
        store->musicSlider = music;
        store->levels = levels;
        store->frameRate = fps;
        store->adsState = adsState;
        store->fps30Button = fps30;
        store->fps60Button = fps60;
        store->fpsDisplayButton = fpsDisplay;
        store->qualityAutoButton = qualityAuto;
        store->qualityFastButton = qualityFast;
        store->qualityHighButton = qualityHigh;
        // Added after the mixer's call, so each slider lists the change of level first and the
        // keeping of it second.
        effects->onValueChanged.calls.push_back(
            {engine::Ref<engine::Component>(store), "KeepSfxLvl"});
        music->onValueChanged.calls.push_back(
            {engine::Ref<engine::Component>(store), "KeepMusicLvl"});
        // The store reads the saved choices during this call: a stored frame rate is expected in
        // fpsTarget before any frame has run. A test must therefore write its stored values before
        // it builds a Panel.
        root.setActive(true);
    }
    // The buttons highlighted, in the order Auto, Fast, High.
    std::string qualityShown() const {
        // Gives one letter for each button: X for chosen, d for the tier drawn with, a dot for
        // idle and ? for a colour that is none of these. "Xd." means that Auto is chosen, Fast is
        // being drawn and High is idle.
        std::string s;
        for (const engine::Image* i : {qualityAuto, qualityFast, qualityHigh})
            s += i->color == store->chosenColor  ? 'X'
                 : i->color == store->drawnColor ? 'd'
                 : i->color == store->idleColor  ? '.'
                                                 : '?';
        return s;
    }
};

}  // namespace

TEST(SettingsStore, AFreshStoreGivesTheAuthoredMixAndTheDisplaysFrameRate) {
    SettingsRig rig;
    Panel p(rig);
    rig.frames(1);
    // 0 dB is the top of the slider's range, so an empty store means full level and not silence.
    EXPECT_EQ(p.effects->value(), 0);
    EXPECT_EQ(p.music->value(), 0);
    EXPECT_EQ(rig.param("sfxVol"), 0);
    EXPECT_EQ(rig.world->time().targetFrameRate, 0);
    EXPECT_EQ(p.adsState->text, "ON");
    EXPECT_EQ(p.fpsDisplay->color, p.store->chosenColor);
    EXPECT_EQ(p.fps30->color, p.store->idleColor);
    EXPECT_FALSE(rig.prefs->hasKey(StoredSettings::kSfxKey)) << "nothing written by reading";
}

TEST(SettingsStore, StoredChoicesAreAppliedAtStart) {
    SettingsRig rig;
    // All of these are written before the Panel is built, because the store takes them up as it
    // wakes.
    rig.prefs->setFloat(StoredSettings::kSfxKey, -24);
    rig.prefs->setFloat(StoredSettings::kMusicKey, -80);
    rig.prefs->setInt(StoredSettings::kFpsKey, 30);
    // The key holds the negative, so a stored 1 makes the panel's ads switch read OFF.
    rig.prefs->setInt(StoredSettings::kNoAdsKey, 1);
    Panel p(rig);
    EXPECT_EQ(p.fps->fpsTarget, 30) << "handed to the setter before it starts";
    rig.frames(1);
    EXPECT_EQ(p.effects->value(), -24);
    EXPECT_EQ(p.music->value(), -80);
    EXPECT_EQ(rig.param("sfxVol"), -24);
    EXPECT_EQ(rig.param("musicVol"), -80);
    EXPECT_EQ(rig.world->time().targetFrameRate, 30);
    EXPECT_EQ(p.adsState->text, "OFF");
    EXPECT_EQ(p.fps30->color, p.store->chosenColor);
    EXPECT_EQ(p.fpsDisplay->color, p.store->idleColor);
}

TEST(SettingsStore, ChoicesAreKeptAcrossAReopenedStore) {
    // The directory and the log are declared before the rigs, so they are destroyed after both
    // stores that use them.
    testing_support::TempDir dir;
    engine::Log storeLog;
    {
        // This rig lives in its own block, so its store is destroyed before the second one opens
        // the same directory. What the second reads must have come through the files.
        SettingsRig rig(engine::openSqlitePrefStore(dir.path(), storeLog));
        Panel p(rig);
        rig.frames(1);
        p.store->Open();
        p.effects->setValue(-12);
        // -40.5 has an exact binary form, so it can be compared with plain equality after the
        // round trip.
        p.music->setValue(-40.5f);
        p.store->ChooseFps60();
        p.store->ToggleAds();
        EXPECT_EQ(rig.world->time().targetFrameRate, 60) << "a choice applies at once";
        EXPECT_EQ(rig.param("musicVol"), -40.5f);
        p.store->Close();
    }
    SettingsRig rig(engine::openSqlitePrefStore(dir.path(), storeLog));
    EXPECT_EQ(rig.prefs->getInt(StoredSettings::kNoAdsKey), 1) << "the ad service's key";
    Panel p(rig);
    rig.frames(1);
    EXPECT_EQ(p.effects->value(), -12);
    EXPECT_EQ(p.music->value(), -40.5f);
    EXPECT_EQ(rig.param("sfxVol"), -12);
    EXPECT_EQ(rig.param("musicVol"), -40.5f);
    EXPECT_EQ(rig.world->time().targetFrameRate, 60);
    EXPECT_EQ(p.adsState->text, "OFF");
    p.store->ToggleAds();
    // The fallback of 7 tells a stored 0 from a missing key: switching ads on again must write 0,
    // not remove the entry.
    EXPECT_EQ(rig.prefs->getInt(StoredSettings::kNoAdsKey, 7), 0);
}

TEST(SettingsStore, AValueTheGameCouldNotHaveWrittenIsReportedAndReadAsTheDefault) {
    using Write = void (*)(engine::PrefStore&, const char* key);
    // Each row spoils one key; write puts the bad value there, in some rows with a type other than
    // the one the key should hold.
    struct Case {
        const char* what;
        const char* key;
        Write write;
        const char* line;  // the one log line, or its start
    };
    const Case cases[] = {
        {"a level above 0 dB", StoredSettings::kSfxKey,
         [](engine::PrefStore& s, const char* k) { s.setFloat(k, 12); },
         "settings: \"settings.sfxVol\" holds 12, outside -80 to 0 dB; using 0 dB"},
        {"a level below silence", StoredSettings::kMusicKey,
         [](engine::PrefStore& s, const char* k) { s.setFloat(k, -1e6f); },
         "settings: \"settings.musicVol\" holds -1e+06, outside -80 to 0 dB; using 0 dB"},
        {"a level that is text", StoredSettings::kSfxKey,
         [](engine::PrefStore& s, const char* k) { s.setString(k, "loud"); },
         "settings: \"settings.sfxVol\" holds no level in dB; using 0 dB"},
        {"a level that is infinite", StoredSettings::kMusicKey,
         [](engine::PrefStore& s, const char* k) {
             // The expected line for this row stops before the number, so the test does not fix
             // how an infinity is printed.
             s.setFloat(k, std::numeric_limits<float>::infinity());
         },
         "settings: \"settings.musicVol\" holds "},
        {"a frame rate not offered", StoredSettings::kFpsKey,
         [](engine::PrefStore& s, const char* k) { s.setInt(k, 45); },
         "settings: \"settings.fps\" holds 45, not one of 30, 60 or 0 (the display); using 0"},
        {"a frame rate that is a float", StoredSettings::kFpsKey,
         [](engine::PrefStore& s, const char* k) { s.setFloat(k, 30); },
         "settings: \"settings.fps\" holds no whole number; using 0"},
        {"an ads choice of 2", StoredSettings::kNoAdsKey,
         [](engine::PrefStore& s, const char* k) { s.setInt(k, 2); },
         "settings: \"settings.noAds\" holds 2, neither 0 nor 1; using 0 (ads between runs)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsRig rig;
        // Good values beside the bad one are kept.
        rig.prefs->setFloat(StoredSettings::kSfxKey, -6);
        // Each good value differs from its default (-6, -9, 60 and 1 against four zeros), so a
        // reader that reset the neighbours of a bad value would be caught.
        rig.prefs->setFloat(StoredSettings::kMusicKey, -9);
        rig.prefs->setInt(StoredSettings::kFpsKey, 60);
        rig.prefs->setInt(StoredSettings::kNoAdsKey, 1);
        // Replaces one of the four good values with the row's bad one.
        c.write(*rig.prefs, c.key);
        // Reads directly, with no Panel and no frame, so the captured log is not mixed with
        // messages from components.
        const StoredSettings s = StoredSettings::read(*rig.prefs, rig.log);
        // An ASSERT, because the next line takes element 0 and an empty log has none.
        ASSERT_EQ(rig.log.captured().size(), 1u);
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(rig.log.captured()[0].rfind(c.line, 0), 0u) << rig.log.captured()[0];
        const std::string key = c.key;
        // The spoiled key falls back to its default and the others keep what was stored. In the
        // row with 12 dB, sfxDb reads 0 while musicDb stays -9 and fps stays 60.
        EXPECT_EQ(s.sfxDb, key == StoredSettings::kSfxKey ? 0 : -6);
        EXPECT_EQ(s.musicDb, key == StoredSettings::kMusicKey ? 0 : -9);
        EXPECT_EQ(s.fps, key == StoredSettings::kFpsKey ? 0 : 60);
        // The default is false, so noAds stays true except in the row that spoils its own key.
        EXPECT_EQ(s.noAds, key != StoredSettings::kNoAdsKey);
        EXPECT_TRUE(rig.prefs->hasKey(c.key)) << "the stored value is left as it was";
    }
}

TEST(SettingsStore, AChoiceMadeBeforeTheFirstFrameOutlivesTheSettersStart) {
    // Both orders are tried, since the result must not depend on which of the two components
    // starts first.
    for (const bool setterFirst : {true, false}) {
        SettingsRig rig;
        Panel p(rig, setterFirst);
        p.store->ChooseFps30();  // e.g. a script's call in frame 1, before the start step
        // The setter applies its target in this frame. Had the choice changed only the world's
        // frame rate, the setter would now put back its own 0 over the 30.
        rig.frames(1);
        EXPECT_EQ(rig.world->time().targetFrameRate, 30) << setterFirst;
    }
}

TEST(SettingsStore, EscapeClosesTheOpenPanelAndSaysSoForThatFrame) {
    SettingsRig rig;
    Panel p(rig);
    rig.frames(1);
    p.store->Open();
    EXPECT_TRUE(p.store->isOpen());
    // The press is stepped by hand because the rig's escape() would run a second frame, and the
    // flag holds only for the frame of the press.
    rig.world->input().beginFrame();
    rig.world->input().keyDown(engine::Key::Escape);
    rig.world->step(1.0 / 60);
    EXPECT_FALSE(p.store->isOpen());
    EXPECT_TRUE(p.store->closedByEscapeThisFrame());
    // No key-up is sent, so the flag must clear on the next frame even though Escape was never let
    // go.
    rig.frames(1);
    EXPECT_FALSE(p.store->closedByEscapeThisFrame());
}

TEST(SettingsStore, TheQualityChoiceIsStoredAndShownWithoutARenderer) {
    using engine::RenderQuality;
    // choose is the button's method, stored the text expected under the preference key, and shown
    // the highlights in the order Auto, Fast, High.
    struct Case {
        void (SettingsStore::*choose)();
        RenderQuality tier;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {&SettingsStore::ChooseQualityFast, RenderQuality::Fast, "Fast", ".X."},
        {&SettingsStore::ChooseQualityHigh, RenderQuality::High, "High", "..X"},
        {&SettingsStore::ChooseQualityAuto, RenderQuality::Auto, "Auto", "X.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SettingsRig rig;
        // What the app does at start: the stored choice, or the command line's.
        const RenderQuality other =
            c.tier == RenderQuality::High ? RenderQuality::Fast : RenderQuality::High;
        // The world starts on a tier other than the one to be chosen, so the highlight has to
        // move. In the Fast row it goes from "..X" to ".X.".
        engine::renderWorldOf(*rig.world).setQuality(other);
        Panel p(rig);
        rig.frames(1);
        EXPECT_EQ(p.qualityShown(), other == RenderQuality::High ? "..X" : ".X.")
            << "the world's tier, shown at start";
        // The tier shown came from the world, and showing it must not turn it into a saved choice.
        EXPECT_FALSE(rig.prefs->hasKey(engine::kQualityPrefKey)) << "nothing written by reading";
        p.store->Open();
        (p.store->*c.choose)();
        EXPECT_EQ(p.qualityShown(), c.shown);
        EXPECT_EQ(engine::qualitySetting(*rig.world), c.tier) << "drawn from the next frame";
        EXPECT_EQ(rig.prefs->getString(engine::kQualityPrefKey), c.stored);
        // No frame runs between closing and opening, so Open itself must leave the highlights
        // right.
        p.store->Close();
        p.store->Open();
        EXPECT_EQ(p.qualityShown(), c.shown) << "still shown on reopening";
    }
}

TEST(SettingsStore, UnderAutoTheTierItDrawsWithIsMarked) {
    using engine::RenderQuality;
    SettingsRig rig;
    Panel p(rig);
    rig.frames(1);
    p.store->Open();
    p.store->ChooseQualityAuto();
    EXPECT_EQ(p.qualityShown(), "X..") << "nothing drawn yet";
    // Stands in for a renderer reporting the tier it really uses; there is none in this test.
    engine::renderWorldOf(*rig.world).setDrawnQuality(RenderQuality::Fast);
    // The mark is looked for only after a frame, as the report comes from outside the store and
    // not through one of its buttons.
    rig.frames(1);
    EXPECT_EQ(p.qualityShown(), "Xd.") << "a software rasteriser";
    engine::renderWorldOf(*rig.world).setDrawnQuality(RenderQuality::High);
    rig.frames(1);
    EXPECT_EQ(p.qualityShown(), "X.d") << "a GPU";
    // The highlights are read without another frame, so the choice must redraw them itself. The
    // drawn tier is still High, yet its d has to go, because the mark belongs to Auto alone.
    p.store->ChooseQualityFast();
    EXPECT_EQ(p.qualityShown(), ".X.") << "a tier chosen outright needs no mark";
}

TEST(SettingsStore, ADraggedLevelIsWrittenOnceWhenTheDragEndsHoweverItEnds) {
    using End = void (*)(SettingsRig&, Panel&);
    // Each end is a function that finishes the drag in its own way; the checks after it are the
    // same for all rows.
    struct Case {
        const char* what;
        End end;
    };
    const Case cases[] = {
        {"the pointer lets go",
         [](SettingsRig& rig, Panel&) {
             // Only one frame sees the pointer go up. The three after it give a repeated write the
             // chance to show in the count.
             rig.world->input().beginFrame();
             rig.world->input().pointerUp();
             rig.world->step(1.0 / 60);
             rig.frames(3);
         }},
        {"the panel closes", [](SettingsRig&, Panel& p) { p.store->Close(); }},
        {"the app goes to the background",
         [](SettingsRig& rig, Panel&) { rig.world->broadcastAppPause(true); }},
        {"the app quits", [](SettingsRig& rig, Panel&) { rig.world->broadcastAppQuit(); }},
        {"the scene ends",
         [](SettingsRig& rig, Panel& p) {
             // The panel's pointers to these components are dead after the next frame, so the
             // checks that follow use only the counting store.
             rig.world->destroy(*p.settingsRoot);
             rig.frames(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto counting = std::make_unique<CountingStore>();
        // Taken before the pointer is moved into the rig. The move changes the owner and not the
        // object's address, so the reference holds as long as the rig does.
        CountingStore& store = *counting;
        SettingsRig rig(std::move(counting));
        Panel p(rig);
        rig.frames(1);
        p.store->Open();
        // Held down on the slider, then moved over a dozen frames.
        rig.world->input().beginFrame();
        // The pointer is only held down here and does not move the slider; setValue does that
        // below. The held pointer is what makes the changes count as a drag.
        rig.world->input().pointerDown({100, 100});
        // The values run from -5 in steps of 5 to -60, and the last is the one to be stored. Each
        // pass ends by opening the next frame's input, so the press belongs to the first step
        // alone.
        for (int i = 1; i <= 12; ++i) {
            p.music->setValue(-5.0f * float(i));
            rig.world->step(1.0 / 60);
            rig.world->input().beginFrame();
        }
        EXPECT_EQ(rig.param("musicVol"), -60) << "heard at once";
        // Asking the map for a key never written adds it with a count of 0, so this also holds
        // when there was no write at all.
        EXPECT_EQ(store.writes[StoredSettings::kMusicKey], 0) << "not during the drag";
        c.end(rig, p);
        EXPECT_EQ(store.writes[StoredSettings::kMusicKey], 1);
        // 99 lies outside the slider's range, so a missing key could not pass for a stored level.
        EXPECT_EQ(store.getFloat(StoredSettings::kMusicKey, 99), -60);
        EXPECT_EQ(store.writes[StoredSettings::kSfxKey], 0) << "the other level was not moved";
    }
}

TEST(SettingsStore, ALevelChangedWithoutADragIsWrittenAtOnce) {
    auto counting = std::make_unique<CountingStore>();
    CountingStore& store = *counting;
    SettingsRig rig(std::move(counting));
    Panel p(rig);
    rig.frames(1);
    // The pointer is not down, so there is no end of a drag to wait for and the value must be
    // stored before setValue returns. The panel is also still closed.
    p.effects->setValue(-20);
    EXPECT_EQ(store.getFloat(StoredSettings::kSfxKey, 99), -20);
    p.effects->setValue(-30);
    EXPECT_EQ(store.getFloat(StoredSettings::kSfxKey, 99), -30);
    // Idle frames must add no writes: two changes make two writes, and no later save repeats them.
    rig.frames(2);
    EXPECT_EQ(store.writes[StoredSettings::kSfxKey], 2);
}
