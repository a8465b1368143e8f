// Pictures of the house-ad cards over the real menu, on desktop GL and on
// OpenGL ES 3.0, upright like a phone, on a narrow phone and on a wide
// window: an interstitial before and after its close button wakes, and a
// rewarded video in the middle of its countdown. They look at properties:
// the card is whole on the screen and lit, the game behind is veiled, the
// close button changes when it wakes, the countdown's bar is half full and
// the picture moves. Pictures are left under the build folder's screens/.
#include <stb/stb_image.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "SceneShot.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/services/HouseAdService.h"
#include "support/RequireGl.h"
#include "support/Run.h"

using engine::HouseAdService;
using engine::Object;
using engine::ScreenRect;
using engine::Vec2;
using namespace sceneshot;

namespace {

// Each test runs once per screen with its own scene and service. The ad clock here is set by hand
// and does not move with the frames, so a picture can be taken at an exact moment of a countdown,
// however many steps are run.
class AdScreens : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        const Screen s = GetParam();
        scene = std::make_unique<RunScene>(s.profile, s.width, s.height, "Main");
        // Checked before anything touches the scene's world.
        if (!scene->unavailable().empty()) LR_NO_GL(scene->unavailable());
        engine::HouseAdOptions o;
        o.clock = [this] { return clock; };
        auto service = std::make_unique<HouseAdService>(scene->world(), o);
        // Borrowed: the service is handed over two lines below, and `ads` is good only while the
        // scene lives.
        ads = service.get();
        engine::installAdvertising(scene->world(), std::move(service));
        scene->step(30);
    }
    // Draws the current state, leaves it as a file and returns the same pixels for measuring. The
    // screen's name and `state` make up the file name, so each shot within a test needs a state of
    // its own or it overwrites an earlier one.
    Picture shot(const std::string& state) {
        Picture p = scene->draw();
        p.write(shotPath("ads-" + screenName(GetParam()) + "-" + state + ".png"));
        return p;
    }
    // `path` is relative to the card's root object. If the root or the child is missing, the check
    // fails without stopping the test and the caller gets a default rectangle.
    ScreenRect rectOf(const char* path) {
        Object* root = scene->world().find(engine::HouseAdCard::kRootName);
        Object* o = root ? root->findChild(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return o ? engine::widgetRectOf(*o) : ScreenRect{};
    }
    Vec2 screen() const { return Vec2(float(GetParam().width), float(GetParam().height)); }
    // The key goes down between beginFrame and the step so that this step sees the press. It is
    // released before the next step, so a later call is a new press and not a held key.
    void escape() {
        scene->world().input().beginFrame();
        scene->world().input().keyDown(engine::Key::Escape);
        scene->world().step(RunScene::kDt);
        scene->world().input().keyUp(engine::Key::Escape);
        scene->step();
    }

    std::unique_ptr<RunScene> scene;
    HouseAdService* ads = nullptr;
    double clock = 0;
};

TEST_P(AdScreens, AnInterstitialAndARewardedVideoMidCountdownShowTheirWholeCard) {
    // The menu with no card over it, kept as the measure for both the veil and the return of the
    // menu.
    const Picture menu = scene->draw();

    // ---- an interstitial, its close button still asleep.
    clock = 31;
    // At 31 the clock is one second past the 30 s after the start in which requests are dropped.
    engine::advertisingOf(scene->world()).showInterstitial();
    scene->step();
    ASSERT_NE(ads->card(), nullptr);
    const Picture fresh = shot("interstitial");
    expectAllOnScreen(scene->world(), screen(), "interstitial");
    const ScreenRect card = rectOf("Card");
    const ScreenRect title = rectOf("Card/Title");
    // Mean and spread over the same rectangle complement each other: a blank light strip would
    // pass the first and fail the second.
    EXPECT_GT(fresh.mean(title).luma(), 170) << "the card's body is light";
    EXPECT_GT(fresh.lumaSpread(title), 25) << "its title is written";
    EXPECT_GT(fresh.lumaSpread(rectOf("Card/Hero")), 20) << "a picture, not a flat colour";
    EXPECT_GT(fresh.lumaSpread(ads->card()->actionButton()), 15)
        << "the call to action has a label";
    // Beside the card the game shows through, darkened.
    const ScreenRect beside = card.min.y > 20 ? ScreenRect{{0, 0}, {screen().x, card.min.y - 4}}
                                              : ScreenRect{{0, 0}, {card.min.x - 4, screen().y}};
    // The strip compared is the one above the card if there are more than 20 pixels there,
    // otherwise the one to its left, and it stops 4 pixels short of the card. The added 1 leaves
    // room where the menu is nearly black: a menu mean of 80 has to fall below 41.
    EXPECT_LT(fresh.mean(beside).luma(), 0.5 * menu.mean(beside).luma() + 1);

    // 2.1 s after the card opened, by when its close button is awake and Escape may close it too.
    clock = 33.1;
    scene->step();
    const Picture awake = shot("interstitial-closable");
    const ScreenRect close = ads->card()->closeButton();
    // Only the button's own rectangle is compared, so changes elsewhere on the card do not count.
    EXPECT_GT(changed(fresh, awake, close), 0.05) << "the countdown ring gave way to the cross";
    escape();
    EXPECT_EQ(ads->card(), nullptr);
    const Picture after = scene->draw();
    // The bound is loose because the scene has been stepped several times between the two
    // pictures.
    EXPECT_LT(changed(menu, after, card), 0.5) << "the menu is back";

    // ---- a rewarded video, halfway through its countdown.
    clock = 40;
    // Asked for at 40 and next stepped at 42.5, so half of the five seconds is gone: 2.5 s are
    // left, which the text rounds up to 3. The answer is ignored, as this test is about looks.
    engine::advertisingOf(scene->world()).showRewarded([](bool, const std::string&) {});
    clock = 42.5;
    scene->step();
    const Picture mid = shot("rewarded");
    expectAllOnScreen(scene->world(), screen(), "rewarded");
    EXPECT_EQ(ads->card()->countdownText(), "Reward in 3 s");
    const ScreenRect bar = rectOf("Card/Countdown/Bar");
    // The left and the right 40% of the bar are compared and the middle fifth is left out, so the
    // edge of the fill falls in neither. On a bar 200 wide that is 0 to 80 against 120 to 200,
    // with the edge near 100.
    const ScreenRect filled{bar.min, {bar.size.x * 0.4f, bar.size.y}};
    const ScreenRect empty{{bar.min.x + bar.size.x * 0.6f, bar.min.y},
                           {bar.size.x * 0.4f, bar.size.y}};
    EXPECT_GT(mid.mean(filled).luma(), mid.mean(empty).luma() + 30) << "the bar is half full";
    EXPECT_GT(mid.lumaSpread(ads->card()->skipButton()), 10) << "the skip button is there";
    clock = 42.8;
    scene->step();
    const Picture later = shot("rewarded-later");
    // Only the hero picture is compared, since the countdown changes in these 0.3 s anyway.
    EXPECT_GT(changed(mid, later, rectOf("Card/Hero")), 0.01) << "the picture moves";
    // Still in the middle of the countdown, so here Escape gives the video up instead of closing a
    // finished one.
    escape();
    EXPECT_EQ(ads->card(), nullptr) << "skipped";

    // ---- the next interstitial advertises the shop.
    clock = 110;
    engine::advertisingOf(scene->world()).showInterstitial();
    scene->step();
    // The checks below read the card through this pointer, so a dropped request has to end the
    // test here.
    ASSERT_NE(ads->card(), nullptr);
    const Picture shop = shot("interstitial-shop");
    EXPECT_EQ(ads->card()->creative(), engine::HouseAdCard::Creative::Shop);
    EXPECT_GT(shop.lumaSpread(rectOf("Card/Hero")), 20);
    expectAllOnScreen(scene->world(), screen(), "interstitial-shop");
}

// The name takes '_' as its separator because GoogleTest allows only letters, digits and
// underscores in the names of instances. The profile has to be part of it, as two of the screens
// share a size.
INSTANTIATE_TEST_SUITE_P(Screens, AdScreens,
                         ::testing::Values(Screen{Profile::Core33, 540, 960},
                                           Screen{Profile::Es30, 540, 960},
                                           Screen{Profile::Core33, 1280, 720},
                                           Screen{Profile::Core33, 360, 800}),
                         [](const auto& test) { return screenName(test.param, '_'); });

// ---------------------------------------------------------------- the app's choice

// The advertising glue on its own, in a scene of its own.
constexpr const char* kGlueScene = R"({"objects": [
  {"name": "Ads", "components": [{"type": "AdsScrip"}]}
]})";

// Runs the built program as a child process once per mode and reads its log from the output. The
// same request at the same frame has to end in a different line each time.
TEST(AdsInTheApp, TheWindowShowsHouseCardsOnTheFramesClockHeadlessRunsNone) {
    testing_support::TempDir assets, data, work;
    assets.write("scenes/Glue.json", kGlueScene);
    // The asset folder holds nothing but the scene and these fonts, which the card's texts need.
    std::filesystem::copy(std::string(LR_SOURCE_DIR) + "/assets/fonts", assets.file("fonts"));
    // With --dt 0.05, frame 620 is 31 s in: past the start window.
    const std::string ask = "620 call AdsScrip.ShowInterstitial\n";
    // The picture is taken two frames after the request, well before the run ends at frame 640.
    // The headless script asks for none.
    work.write("window.txt", ask + "622 screenshot " + work.file("card.png") + "\n");
    work.write("headless.txt", ask);
    // `args` must not be empty and has to start with "--headless" in the mode without a window,
    // because the loop below looks at its first entry.
    struct Mode {
        const char* what;
        std::vector<std::string> args;
        const char* line;
    } modes[] = {
        {"window",
         {"--size", "270x480", "--input", work.file("window.txt")},
         "ads: interstitial shown"},
        {"window, --no-ads",
         {"--size", "270x480", "--no-ads", "--input", work.file("window.txt")},
         "ads: interstitial dropped: no-ads setting"},
        {"headless",
         {"--headless", "--input", work.file("headless.txt")},
         "ads: interstitial dropped: no advertising service"},
    };
    for (const Mode& m : modes) {
        std::vector<std::string> args{"--assets", assets.path(), "--data-dir", data.path(),
                                      "--scene",  "Glue",        "--frames",   "640",
                                      "--dt",     "0.05"};
        args.insert(args.end(), m.args.begin(), m.args.end());
        // Removes what an earlier mode may have left, so the picture read below can only come from
        // this run. A file that is not there is no error.
        std::filesystem::remove(work.file("card.png"));
        const auto r = testing_support::run(testing_support::lanerunnerPath(), args,
                                            {{"SDL_VIDEODRIVER", "offscreen"}});
        // With a window, exit code 1 is taken to mean that no GL could be had. A headless run
        // needs none, so there the same code falls through and fails the next check.
        if (r.exitCode == 1 && m.args[0] != "--headless") LR_NO_GL(r.output);
        ASSERT_EQ(r.exitCode, 0) << m.what << "\n" << r.output;
        const size_t at = r.output.find(m.line);
        EXPECT_NE(at, std::string::npos) << m.what << "\n" << r.output;
        // Every expected line begins with this text, so the search goes on one character after the
        // match. If nothing matched, npos + 1 wraps to 0 and the whole output is searched.
        EXPECT_EQ(r.output.find("ads: interstitial", at + 1), std::string::npos)
            << m.what << ": one line for the one request\n"
            << r.output;
        // `what` is a plain pointer, so one side is made a string to compare the text and not the
        // addresses.
        if (m.what == std::string("window")) {
            // The card's light body fills the middle of the picture.
            Picture p;
            int n = 0;
            // Four channels are asked for whatever the file has, which is why the copy below
            // counts 4 bytes per pixel. `n` receives the file's own channel count and is not used.
            unsigned char* px =
                stbi_load(work.file("card.png").c_str(), &p.width, &p.height, &n, 4);
            ASSERT_NE(px, nullptr) << "no picture";
            p.rgba.assign(px, px + size_t(p.width) * p.height * 4);
            stbi_image_free(px);
            std::filesystem::copy_file(work.file("card.png"), shotPath("ads-app-270x480.png"),
                                       std::filesystem::copy_options::overwrite_existing);
            // Position and size in pixels of the 270x480 window: x 60 to 210, y 110 to 150. These
            // numbers have to change along with --size.
            EXPECT_GT(p.mean({{60, 110}, {150, 40}}).luma(), 170) << "the card's body";
            EXPECT_GT(p.lumaSpread({{40, 184}, {190, 28}}), 25) << "its title";
            EXPECT_GT(p.lumaSpread(p.whole()), 30);
        }
    }
}

}  // namespace
