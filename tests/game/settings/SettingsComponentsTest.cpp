// The volume handler, the mixer levels, the frame-rate setter and the escape
// overlay, on small worlds built in code.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "game/settings/MixLevelsScrip.h"
#include "game/settings/PauseScrip.h"
#include "game/settings/SetFPSbug.h"
#include "game/settings/VolumeBugHandler.h"
#include "tests/game/settings/SettingsRig.h"

using engine::Object;
using engine::Slider;
using settingsrig::SettingsRig;

namespace {

// Both pointers are borrowed from the rig's world, so an Overlay is of use only while that rig
// lives.
struct Overlay {
    game::PauseScrip* pause = nullptr;
    engine::Canvas* canvas = nullptr;
};

// Puts the canvas and the PauseScrip on one object, because the tests expect the script to find
// the canvas of its own object at start. The canvas gets its first state before any frame runs,
// and the snapshot references point into the rig's mixer.
Overlay makeOverlay(SettingsRig& rig, bool shownAtFirst) {
    Object& o = rig.world->createObject("Overlay");
    Overlay out;
    out.canvas = &o.addComponent<engine::Canvas>();
    out.canvas->setEnabled(shownAtFirst);
    out.pause = &o.addComponent<game::PauseScrip>();
    out.pause->paused = rig.snapshot("Paused");
    out.pause->unpaused = rig.snapshot("Unpaused");
    return out;
}

}  // namespace

TEST(VolumeBugHandler, LaterChangesOfTheEffectsSliderSetTheSourceVolumeNotTheStartValue) {
    SettingsRig rig;
    Object& sliderObject = rig.world->createObject("EffectsSlider");
    Slider& slider = sliderObject.addComponent<Slider>();
    // 0.3 differs from the 1 expected of the source below, so a handler that copied the slider's
    // start value would be caught.
    slider.setValueWithoutNotify(0.3f);
    Object& speaker = rig.world->createObject("Speaker");
    auto& source = speaker.addComponent<engine::AudioSource>();
    speaker.addComponent<game::VolumeBugHandler>();
    rig.frames(1);
    EXPECT_EQ(source.volume, 1) << "the start value is not applied";
    EXPECT_EQ(slider.onValueChanged.listenerCount(), 1u);

    // 0.25 has an exact binary form, so the volume can be compared with plain equality.
    slider.setValue(0.25f);
    EXPECT_EQ(source.volume, 0.25f);

    rig.world->destroy(speaker);
    // The listener count is read only after a further frame, which gives the destruction time to
    // take effect.
    rig.frames(1);
    EXPECT_EQ(slider.onValueChanged.listenerCount(), 0u) << "unsubscribed on destroy";
    slider.setValue(0.75f);  // nothing left to reach
}

TEST(VolumeBugHandler, WithoutAnEffectsSliderItNeitherSubscribesNorFails) {
    // An inactive object of that name is not found either.
    for (const bool inactiveSliderThere : {false, true}) {
        SCOPED_TRACE(inactiveSliderThere ? "an inactive EffectsSlider" : "no EffectsSlider");
        SettingsRig rig;
        Slider* hidden = nullptr;
        if (inactiveSliderThere) {
            Object& o = rig.world->createObject("EffectsSlider");
            hidden = &o.addComponent<Slider>();
            // Switched off before the speaker exists, so the handler's search at start meets an
            // object that is already inactive.
            o.setActive(false);
        }
        // An active slider under another name shows that the handler goes by the name and does not
        // settle for whichever slider it finds.
        Object& other = rig.world->createObject("MusicSlider");
        Slider& music = other.addComponent<Slider>();
        Object& speaker = rig.world->createObject("Speaker");
        auto& source = speaker.addComponent<engine::AudioSource>();
        speaker.addComponent<game::VolumeBugHandler>();
        rig.frames(1);
        EXPECT_EQ(music.onValueChanged.listenerCount(), 0u);
        if (hidden) {
            EXPECT_EQ(hidden->onValueChanged.listenerCount(), 0u);
        }
        music.setValue(0.5f);
        EXPECT_EQ(source.volume, 1);
        // Destroying a handler that never subscribed must also pass without trouble.
        rig.world->destroy(speaker);
        rig.frames(1);
        if (hidden) {
            EXPECT_EQ(hidden->onValueChanged.listenerCount(), 0u);
        }
    }
}

TEST(MixLevelsScrip, EachLevelGoesUnchangedToItsExposedParameter) {
    SettingsRig rig;
    auto& levels = rig.world->createObject("Levels").addComponent<game::MixLevelsScrip>();
    levels.masterMixer.target = rig.mixer.get();
    levels.masterMixer.path = rig.mixer->file();
    // sfx and music are the values expected of both parameters after the step, so a setter that
    // touched the wrong one would show.
    struct Case {
        void (game::MixLevelsScrip::*set)(float);
        float db;
        float sfx, music;
    };
    // The rows run in order on one mixer and each builds on the last: after SFX is set to -12.5,
    // setting music to -30 must leave SFX at -12.5, and SFX at -80 must then leave music at -30.
    const Case cases[] = {
        {&game::MixLevelsScrip::SetSfxLvl, -12.5f, -12.5f, 0},
        {&game::MixLevelsScrip::SetMusicLvl, -30, -12.5f, -30},
        {&game::MixLevelsScrip::SetSfxLvl, -80, -80, -30},
        {&game::MixLevelsScrip::SetMusicLvl, 0, -80, 0},
    };
    for (const Case& c : cases) {
        (levels.*c.set)(c.db);
        EXPECT_EQ(rig.param("sfxVol"), c.sfx);
        EXPECT_EQ(rig.param("musicVol"), c.music);
    }
    // The slider's own number reaches it as bound in a scene.
    Slider& slider = rig.world->createObject("S").addComponent<Slider>();
    // The range is set first so that the -7 below lies inside it.
    slider.setMinValue(-80);
    slider.setMaxValue(0);
    // The call is bound by the method's name as a string, so this also covers finding SetMusicLvl
    // by name. The last row left music at 0, so a reading of -7 can only come through this call.
    slider.onValueChanged.calls.push_back({engine::Ref<engine::Component>(&levels), "SetMusicLvl"});
    slider.setValue(-7);
    EXPECT_EQ(rig.param("musicVol"), -7);
}

TEST(MixLevelsScrip, WithoutAMixerNothingIsSet) {
    SettingsRig rig;
    auto& levels = rig.world->createObject("Levels").addComponent<game::MixLevelsScrip>();
    levels.SetSfxLvl(-20);
    // param() starts from 1234, so a 0 here is a value the mixer gave and not a read that left the
    // variable alone.
    EXPECT_EQ(rig.param("sfxVol"), 0);
}

TEST(SetFPSbug, HandsItsTargetUnchangedOnceBeforeTheFirstFrame) {
    for (const int target : {0, 30, 60, -1}) {
        SettingsRig rig;
        // 12345 is none of the targets, so even the case of 0 passes only if the setter really
        // writes its value.
        rig.world->time().targetFrameRate = 12345;
        auto& fps = rig.world->createObject("Fps").addComponent<game::SetFPSbug>();
        if (target != 0) fps.fpsTarget = target;  // 0 is the default
        rig.frames(1);
        EXPECT_EQ(rig.world->time().targetFrameRate, target);
        // Overwrites the applied target with a number no case uses; a setter that wrote on each
        // frame would replace it during the next two.
        rig.world->time().targetFrameRate = 77;
        rig.frames(2);
        EXPECT_EQ(rig.world->time().targetFrameRate, 77) << "not applied again";
    }
}

TEST(PauseScrip, TwoEscapesReturnTimeTheMixAndTheOverlayToWhereTheyWere) {
    for (const bool shownAtFirst : {false, true}) {
        SCOPED_TRACE(shownAtFirst ? "overlay shown at first" : "overlay hidden at first");
        SettingsRig rig;
        Overlay o = makeOverlay(rig, shownAtFirst);
        rig.frames(1);
        EXPECT_EQ(o.pause->overlay(), o.canvas) << "its own object's canvas, found at start";

        // escape() runs two frames, one with the key going down and one with it coming up. The
        // toggle must act once for the pair, or the second frame would undo the first.
        rig.escape();
        EXPECT_EQ(rig.world->time().timeScale, 0);
        // The canvas is flipped, not simply shown: an overlay visible at first is hidden by the
        // first Escape.
        EXPECT_EQ(o.canvas->enabled(), !shownAtFirst);
        EXPECT_EQ(rig.mix().snapshot(), "Paused");
        // With the two frames of escape() this makes about 0.067 s of real time. The time scale is
        // 0 by now, so the change of mix must not depend on scaled time. The limit of 700 leaves
        // room above the snapshot's 600.
        rig.frames(2);
        EXPECT_LT(rig.mix().lowpassHz(0), 700) << "muffled within 0.01 s, with time frozen";

        rig.escape();
        EXPECT_EQ(rig.world->time().timeScale, 1);
        EXPECT_EQ(o.canvas->enabled(), shownAtFirst);
        EXPECT_EQ(rig.mix().snapshot(), "Unpaused");
        rig.frames(2);
        EXPECT_EQ(rig.mix().lowpassHz(0), engine::kOpenLowpassHz);
    }
}

TEST(PauseScrip, PauseFreezesAnyRunningScaleAndOnlyExactlyZeroRuns) {
    struct Case {
        float before, after;
        const char* mix;
    };
    // A scale of 0 goes to 1, not to an earlier scale, and 1e-6 still counts as running, so the
    // test for zero must be exact and without a tolerance.
    const Case cases[] = {{0.5f, 0, "Paused"},
                          {1, 0, "Paused"},
                          {2, 0, "Paused"},
                          {0, 1, "Unpaused"},
                          {1e-6f, 0, "Paused"}};
    for (const Case& c : cases) {
        SettingsRig rig;
        Overlay o = makeOverlay(rig, false);
        rig.frames(1);
        // Set after the first frame, so nothing done at start can replace the scale under test.
        rig.world->time().timeScale = c.before;
        o.pause->Pause();
        EXPECT_EQ(rig.world->time().timeScale, c.after) << c.before;
        EXPECT_EQ(rig.mix().snapshot(), c.mix) << c.before;
        EXPECT_FALSE(o.canvas->enabled()) << "a button's Pause leaves the overlay alone";
    }
}

TEST(PauseScrip, QuitEndsTheApp) {
    SettingsRig rig;
    Overlay o = makeOverlay(rig, false);
    rig.frames(1);
    // Checked before the call, so that the request seen afterwards is known to come from Quit.
    EXPECT_FALSE(rig.world->quitRequested());
    o.pause->Quit();
    EXPECT_TRUE(rig.world->quitRequested());
}
