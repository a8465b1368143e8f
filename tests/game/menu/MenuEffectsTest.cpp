// The menu's small components: the fade overlay, the blinking text and the
// dancing character's random moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/scene/Assets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/menu/UIFaderbug.h"
#include "game/menu/flickTexte.h"
#include "game/menu/randomScripMoves.h"
#include "support/Run.h"

namespace {

// A fixed step of a sixtieth of a second, so a given number of frames always covers the same game
// time.
constexpr double kDt = 1.0 / 60.0;

struct MenuRig {
    MenuRig() {
        // The types are registered before the world exists; the world is an optional so that it
        // can be made in this order.
        game::registerGameTypes();
        world.emplace();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->step(kDt);
    }
    double time() const { return world->time().time; }
    std::optional<engine::World> world;
};

// Samples the overlay's alpha and shown flag after every frame, from the click.
struct FadeSample {
    // Seconds since the click, not since the world began.
    double t;
    float alpha;
    bool shown;
};

// The expected timeline is darkening from 0 to 0.7 s, opaque to 0.9 s, then clearing until 1.6 s.
// The time windows checked below keep a few frames away from most of these edges, as a frame may
// fall on either side.
TEST(UIFaderbug, APanelChangeDarkensWaitsAndClearsOnTheMenusTimeline) {
    MenuRig rig;
    engine::Object& overlay = rig.world->createObject("Fader");
    auto& img = overlay.addComponent<engine::Image>();
    img.color = {0.1f, 0.2f, 0.3f, 0};
    auto& fader = overlay.addComponent<game::UIFaderbug>();
    // The component does not look for the image itself; the test hands it over before the first
    // Fade.
    fader.img = &img;
    rig.frames(1);

    // The click: darken over 0.7 s; then the hide step clears it after 0.2 s.
    const double click = rig.time();
    // The arguments are the direction, the duration and the delay before the change starts, both
    // in seconds.
    fader.Fade(game::UIFaderbug::FADE::FadeOut, 0.7f, 0);
    std::vector<FadeSample> samples;
    bool hideStarted = false;
    while (rig.time() - click < 2.0) {
        // Forty-two added steps of 1/60 may come to slightly less than 0.7. The small tolerance
        // keeps the second fade from starting a frame late.
        if (!hideStarted && rig.time() - click >= 0.7 - 1e-9) {
            fader.Fade(game::UIFaderbug::FADE::FadeIn, 0.7f, 0.2f);
            hideStarted = true;
        }
        rig.frames(1);
        // Taken after the step, so each sample shows what that frame left behind.
        samples.push_back({rig.time() - click, img.color.a, img.enabled()});
    }
    for (const FadeSample& s : samples) {
        if (s.t < 0.68) {
            EXPECT_LT(s.alpha, 1.0f) << s.t;
        }
        if (s.t > 0.72 && s.t < 0.9) {
            EXPECT_FLOAT_EQ(s.alpha, 1.0f) << "opaque through the delay, at " << s.t;
            EXPECT_TRUE(s.shown) << s.t;
        }
        if (s.t > 0.95 && s.t < 1.55) {
            EXPECT_GT(s.alpha, 0.0f) << s.t;
        }
        // The clearing ends at 0.7 + 0.2 + 0.7 = 1.6 s; the rest is margin.
        if (s.t > 1.65) {
            EXPECT_FLOAT_EQ(s.alpha, 0.0f) << s.t;
            EXPECT_FALSE(s.shown) << "a fade in disables the overlay at its end, at " << s.t;
        }
        EXPECT_GE(s.alpha, 0.0f);
        EXPECT_LE(s.alpha, 1.0f);
    }
    // The authored colour survives; only the opacity moved.
    EXPECT_FLOAT_EQ(img.color.r, 0.1f);
    EXPECT_FLOAT_EQ(img.color.b, 0.3f);
    // Alpha rises steadily while darkening.
    for (size_t i = 1; i < samples.size() && samples[i].t < 0.7; ++i)
        EXPECT_GE(samples[i].alpha, samples[i - 1].alpha);
}

TEST(UIFaderbug, WithoutAnImageOrWithAZeroDurationItIsHarmless) {
    MenuRig rig;
    engine::Object& o = rig.world->createObject("Fader");
    auto& fader = o.addComponent<game::UIFaderbug>();
    fader.Fade(game::UIFaderbug::FADE::FadeOut, 0.7f, 0);
    // With no image the call returns without starting a routine, so nothing is left running that
    // would touch a null pointer later.
    EXPECT_EQ(rig.world->runningRoutineCount(), 0u);

    auto& img = o.addComponent<engine::Image>();
    img.color.a = 0.5f;
    fader.img = &img;
    // A zero duration leaves nothing to divide the elapsed time by; the fade has to land on its
    // end state, here alpha 0 and the image disabled, from the 0.5 set above.
    fader.Fade(game::UIFaderbug::FADE::FadeIn, 0, 0);
    rig.frames(2);
    EXPECT_FLOAT_EQ(img.color.a, 0.0f);
    EXPECT_FALSE(img.enabled());
    // An unknown direction does nothing.
    fader.Fade(static_cast<game::UIFaderbug::FADE>(7), 1, 0);
    // The count also shows that the zero-length fade before it has finished.
    EXPECT_EQ(rig.world->runningRoutineCount(), 0u);
}

// The second case, with a zero duration, covers the path where the text is shown at once.
TEST(flickTexte, BlinksWithTheSineOfGameTimeEachTimeItIsShownThenStaysShown) {
    struct Case {
        float duration;
        bool blinks;
    } cases[] = {{1.0f, true}, {0.0f, false}};
    for (const Case& c : cases) {
        MenuRig rig;
        engine::Object& o = rig.world->createObject("Badge");
        // Inactive while the component is added and set up, so the blink starts at the later
        // setActive(true), with the text and the duration already in place.
        o.setActive(false);
        auto& text = o.addComponent<engine::Text>();
        auto& flick = o.addComponent<game::flickTexte>();
        flick.buttonText = &text;
        flick.flickerDuration = c.duration;
        rig.frames(3);
        o.setActive(true);
        int hiddenFrames = 0, shownFrames = 0, mismatches = 0;
        for (int i = 0; i < 90; ++i) {
            rig.frames(1);
            text.enabled() ? ++shownFrames : ++hiddenFrames;
            // Within the blink, shown exactly while the sine of game time is above 0.
            const bool blinking = flick.flickerDuration > 0 && i < 58;
            // The sine is taken of the time after the step, the same time the component saw in
            // that frame. The comparison stops at frame 58 of the 60 in a second, so the exact end
            // of the blink does not matter.
            if (blinking && text.enabled() != (std::sin(rig.time() * flick.flickerSpeed) > 0))
                ++mismatches;
        }
        EXPECT_TRUE(text.enabled()) << "shown once the blink is over";
        if (c.blinks) {
            EXPECT_GT(hiddenFrames, 15) << "hidden about half of its second";
            // The last 30 or so of the 90 frames come after the blink and are shown anyway, so
            // passing 30 needs shown frames within the blink too.
            EXPECT_GT(shownFrames, 30);
        } else {
            EXPECT_EQ(hiddenFrames, 0) << "a zero duration shows the text at once";
        }
        EXPECT_EQ(mismatches, 0);
        // Shown again, it blinks again.
        if (c.blinks) {
            // Hiding has to reset the blink; otherwise the text would simply stay shown the second
            // time.
            o.setActive(false);
            rig.frames(1);
            o.setActive(true);
            int hidden = 0;
            for (int i = 0; i < 60; ++i) {
                rig.frames(1);
                hidden += !text.enabled();
            }
            EXPECT_GT(hidden, 15);
        }
    }
}

// The test calls the two methods itself, in the order start then end, instead of waiting for the
// clip to reach them.
TEST(randomScripMoves, EachEndDrawsAMoveBelowTheTotalAndEachStartClearsTheChange) {
    testing_support::TempDir dir;
    dir.write("project.json", R"({"tags": ["Untagged"]})");
    dir.write("anim/Dance.clip.json", R"({"length": 1, "wrapMode": "loop"})");
    dir.write("anim/Dance.controller.json", R"({
        "parameters": [{"name": "DanceMove", "type": "int"}, {"name": "changeAnim", "type": "bool"}],
        "states": [{"name": "Idle", "clip": "anim/Dance.clip.json"}]})");
    struct Case {
        int total;
        std::vector<int> allowed;
    } cases[] = {{0, {0}}, {1, {0}}, {4, {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        game::registerGameTypes();
        // Declared before the world, which keeps a pointer to it, and so destroyed after it.
        engine::Assets assets(dir.path());
        engine::WorldConfig config;
        config.assets = &assets;
        engine::World world(config);
        engine::Object& dancer = world.createObject("Dancer");
        auto& animator = dancer.addComponent<engine::Animator>();
        animator.controller = {
            &assets.get<engine::AnimatorController>("anim/Dance.controller.json"),
            "anim/Dance.controller.json"};
        auto& moves = dancer.addComponent<game::randomScripMoves>();
        // Set before the first step, because the first move is drawn by then. A total of 0 is
        // expected to give move 0, just as a total of 1 does.
        moves.totalAnimations = c.total;
        world.step(kDt);
        EXPECT_TRUE(animator.getBool("changeAnim"))
            << "the first move is drawn before the first frame";
        std::vector<int> seen;
        // Enough draws for each move to come up: with four even chances, the odds of missing one
        // are about 4 × (3/4)^200, which is negligible.
        for (int i = 0; i < 200; ++i) {
            moves.startAnimation();
            EXPECT_FALSE(animator.getBool("changeAnim"));
            moves.endAnimation();
            EXPECT_TRUE(animator.getBool("changeAnim"));
            const int move = animator.getInteger("DanceMove");
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), move), c.allowed.end())
                << move << " of " << c.total;
            // Keeps each move once, so that the size can be compared with the number of allowed
            // moves.
            if (std::find(seen.begin(), seen.end(), move) == seen.end()) seen.push_back(move);
        }
        EXPECT_EQ(seen.size(), c.allowed.size()) << "every move comes up, the last one too";
    }
}

}  // namespace
