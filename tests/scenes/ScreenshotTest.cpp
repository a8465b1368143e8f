// Pictures of the run scene's screens: loading, running with the head-up
// display, paused and game over, drawn from the real "GamePlay" files on
// desktop GL and on OpenGL ES 3.0, portrait like a phone and on a wide
// window. The art changes while these hold, so they look at properties, not
// pixels: the 3D view is not flat, each panel's widgets are drawn inside their
// own rects (hiding one changes its rect and nothing else), a panel changes
// the picture where it lies. The window app itself is checked for repeatable
// frames with a fixed frame time, scripted pictures and focus loss reaching
// the run. Pictures are left under the build folder's screens/ to be looked at.
#include <stb/stb_image.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "SceneShot.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderQuality.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/run/GameAttribute.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/PatternystemScrip.h"
#include "game/ui/run/GUIManager_Scrip.h"
#include "support/RequireGl.h"
#include "support/Run.h"

using engine::Object;
using engine::ScreenRect;
using engine::Vec2;
using game::GUIManager_Scrip;
using namespace sceneshot;

namespace {

ScreenRect grown(const ScreenRect& r, float by) {
    return {r.min - Vec2(by), r.size + Vec2(2 * by)};
}

class RunScreens : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        scene = std::make_unique<RunScene>(GetParam().profile, GetParam().width, GetParam().height,
                                           "GamePlay", GetParam().quality);
        if (!scene->unavailable().empty()) LR_NO_GL(scene->unavailable());
    }
    GUIManager_Scrip& gui() { return *GUIManager_Scrip::instance; }
    float scale() const { return std::min(GetParam().width / 540.0f, GetParam().height / 960.0f); }
    Picture shot(const std::string& state) {
        Picture p = scene->draw();
        p.write(shotPath(screenName(GetParam()) + "-" + state + ".png"));
        return p;
    }

    // Hiding the widget changes the picture inside its rect (a shadow's reach
    // around it) and nowhere else: it is drawn, and where it belongs.
    void expectDrawnInPlace(const Picture& shown, Object& widget, double minShare = 0.04) {
        sceneshot::expectDrawnInPlace(*scene, shown, widget, 6 * scale() + 1, minShare);
    }
    void expectChildrenDrawnInPlace(const Picture& shown, Object& panel,
                                    std::initializer_list<const char*> names) {
        for (const char* name : names) {
            Object* child = panel.findChild(name);
            ASSERT_NE(child, nullptr) << name;
            expectDrawnInPlace(shown, *child);
        }
    }
    void expectAllOnScreen(const char* state) {
        sceneshot::expectAllOnScreen(scene->world(),
                                     {float(GetParam().width), float(GetParam().height)}, state);
    }
    // The mean brightness of the picture where the panel's children are not.
    double backdropLuma(const Picture& p, Object& panel) {
        std::vector<ScreenRect> holes;
        for (size_t i = 0; i < panel.childCount(); ++i)
            holes.push_back(grown(engine::widgetRectOf(panel.child(i)), 8 * scale()));
        double sum = 0;
        long n = 0;
        p.each(p.whole(), [&](int x, int y) {
            for (const ScreenRect& h : holes)
                if (h.contains(Vec2(float(x), float(y)))) return;
            sum += p.at(x, y).luma(), ++n;
        });
        return n ? sum / n : 0;
    }
    // The band between the head-up display's top row and the bottom of the
    // screen: the road and the runner.
    ScreenRect view3d() const {
        const float w = float(GetParam().width), h = float(GetParam().height);
        return {{0, h * 0.05f}, {w, h * 0.6f}};
    }

    std::unique_ptr<RunScene> scene;
};

TEST_P(RunScreens, LoadingRunningPausedAndGameOverEachShowTheirPanel) {
    game::PatternystemScrip* track = nullptr;
    ASSERT_TRUE(scene->stepUntil(
        [&] {
            track = game::PatternystemScrip::instance.get();
            return track && track->loadingPercent >= 30;
        },
        2000));
    scene->step(15);  // the bar trails the percentage
    ASSERT_TRUE(GUIManager_Scrip::instance);

    // ---- loading: the panel covers the screen; the bar shows the fill.
    const Picture loading = shot("loading");
    const Rgb panel{0.08 * 255, 0.1 * 255, 0.16 * 255};
    EXPECT_GT(loading.lumaSpread(loading.whole()), 8) << "blank";
    EXPECT_GT(loading.shareNear(loading.whole(), panel, 14), 0.6)
        << "the loading panel covers the screen";
    {
        const engine::Image& fill = *gui().imgLoading;
        const float amount = fill.fillAmount();
        EXPECT_GT(amount, 0.1f);
        EXPECT_LT(amount, 0.9f);
        const ScreenRect bar = engine::widgetRectOf(fill.object());
        const double yellow = loading.shareNear(bar, {255, 0.82 * 255, 0.2 * 255}, 30);
        EXPECT_NEAR(yellow, amount, 0.06) << "the bar shows its fill amount";
        const ScreenRect shownPart = fill.filledRect(bar);
        EXPECT_GT(loading.shareNear(shownPart, {255, 0.82 * 255, 0.2 * 255}, 30), 0.9)
            << "filled from the left";
    }
    expectChildrenDrawnInPlace(loading, *gui().UI_Loading, {"Title", "BarBack", "Label"});
    expectAllOnScreen("loading");

    // ---- running, with every power-up bar up.
    ASSERT_TRUE(scene->stepUntil(
        [&] { return track->loadingComplete && game::ControlleScrip::instace; }, 400));
    game::ControlleScrip& runner = *game::ControlleScrip::instace;
    const engine::Vec3 start = runner.object().position();
    ASSERT_TRUE(scene->stepUntil([&] { return runner.object().position().z > start.z + 4; }, 300))
        << "the runner never ran";
    runner.timeJump = runner.timeSprint = runner.timeMagnet = runner.timeMultiply = 4;
    scene->step(2);
    const Picture running = shot("running");
    EXPECT_GT(running.lumaSpread(view3d()), 12) << "the 3D view is flat";
    EXPECT_LT(running.shareNear(running.whole(), panel, 14), 0.1) << "the loading panel is gone";
    EXPECT_GT(changed(loading, running, view3d()), 0.5);
    expectDrawnInPlace(running, gui().txtDistance->object());
    expectDrawnInPlace(running, gui().txtCoin->object());
    expectDrawnInPlace(running, *gui().obj_Pause);
    for (const auto& indicator :
         {gui().obj_PU_Shoe, gui().obj_PU_Sprint, gui().obj_PU_Magnet, gui().obj_PU_Star2x}) {
        ASSERT_TRUE(indicator->activeSelf());
        expectDrawnInPlace(running, *indicator);
    }
    expectAllOnScreen("running");

    // ---- a first run: a hint before an obstacle that needs a move not made yet.
    {
        engine::World& w = scene->world();
        const engine::Vec3 at = runner.object().position();
        Object& bar = w.instantiate(w.assets().templ(w, "track/items/Barrier"),
                                    engine::Vec3(at.x, 0, at.z + 9), engine::Quat(1, 0, 0, 0));
        scene->step();
        Object* hint = w.find("FirstRunHint");
        ASSERT_NE(hint, nullptr);
        ASSERT_TRUE(hint->activeSelf()) << "no hint before the first obstacle";
        const Picture hinted = shot("hint");
        expectDrawnInPlace(hinted, *hint->findChild("Arrow"), 0.01);  // one glyph, a wide row
        expectDrawnInPlace(hinted, *hint->findChild("Caption"));
        expectAllOnScreen("hint");
        bar.setActive(false);
        w.destroy(bar);
    }

    // ---- the app goes to the background: the run pauses on its panel.
    scene->world().broadcastAppPause(true);
    scene->world().broadcastAppPause(false);
    scene->step();
    ASSERT_TRUE(gui().UI_Pause->activeSelf());
    ASSERT_FALSE(gui().obj_Pause->activeSelf());
    const Picture paused = shot("paused");
    EXPECT_LT(backdropLuma(paused, *gui().UI_Pause), 0.75 * backdropLuma(running, *gui().UI_Pause))
        << "the panel dims the run";
    EXPECT_GT(paused.lumaSpread(view3d()), 4) << "the run shows through";
    expectChildrenDrawnInPlace(paused, *gui().UI_Pause, {"Title", "Resume", "Restart", "Exit"});
    expectAllOnScreen("paused");

    // ---- back to the run, out of life: the game-over panel.
    gui().clickResume();
    game::GameAttribute::gameAttribute->distance = 137.5f;  // a run that went somewhere
    game::GameAttribute::gameAttribute->coin = 12;
    game::GameAttribute::gameAttribute->life = 0;
    ASSERT_TRUE(scene->stepUntil([&] { return gui().UI_GameOver->activeSelf(); }, 200));
    scene->step();
    const Picture over = shot("gameover");
    EXPECT_FALSE(gui().UI_Game->activeSelf());
    EXPECT_GT(changed(paused, over, paused.whole()), 0.05)
        << "the game-over panel differs from the pause panel";
    EXPECT_LT(backdropLuma(over, *gui().UI_GameOver),
              0.75 * backdropLuma(running, *gui().UI_GameOver))
        << "the panel dims the run";
    expectChildrenDrawnInPlace(over, *gui().UI_GameOver,
                               {"Title", "ScoreLabel", "Score", "BestLabel", "Best", "CoinsLabel",
                                "TotalCoins", "Restart", "Exit"});
    // The first run beats the empty record: its badge, and the run's coins by the total.
    EXPECT_EQ(gui().txtScore->text, "137");
    Object* badge = gui().UI_GameOver->findChild("NewBest");
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->activeSelf()) << "the first run is a new best";
    expectChildrenDrawnInPlace(over, *gui().UI_GameOver, {"NewBest", "RunCoins"});
    expectAllOnScreen("gameover");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RunScreens,
    ::testing::Values(Screen{Profile::Core33, 540, 960}, Screen{Profile::Es30, 540, 960},
                      Screen{Profile::Core33, 1280, 720}, Screen{Profile::Core33, 360, 800},
                      Screen{Profile::Core33, 540, 960, engine::RenderQuality::Fast},
                      Screen{Profile::Es30, 540, 960, engine::RenderQuality::Fast}),
    [](const auto& test) { return screenName(test.param, '_'); });

// ---------------------------------------------------------------- the tiers side by side

// The running street at one frame, on each tier.
Picture runningStreet(Profile profile, engine::RenderQuality quality, std::string* why) {
    RunScene scene(profile, 540, 960, "GamePlay", quality);
    *why = scene.unavailable();
    if (!why->empty()) return {};
    game::PatternystemScrip* track = nullptr;
    EXPECT_TRUE(scene.stepUntil(
        [&] {
            track = game::PatternystemScrip::instance.get();
            return track && track->loadingComplete && game::ControlleScrip::instace;
        },
        3000));
    if (!track || !game::ControlleScrip::instace) return {};
    scene.step(90);
    Picture p = scene.draw();
    p.write(shotPath(std::string("tiers-") + profileName(profile) + "-" +
                     engine::qualityName(quality) + ".png"));
    return p;
}

TEST(RenderTiers, TheFastTierDrawsTheStreetAsTheHighTierDoes) {
    for (Profile profile : {Profile::Core33, Profile::Es30}) {
        std::string why;
        const Picture high = runningStreet(profile, engine::RenderQuality::High, &why);
        if (!why.empty()) LR_NO_GL(why);
        const Picture fast = runningStreet(profile, engine::RenderQuality::Fast, &why);
        ASSERT_FALSE(high.rgba.empty());
        ASSERT_FALSE(fast.rgba.empty());
        // The same frame: the street, its shadows on the road and the runner
        // where they were; only shadows on walls and the runner (High alone)
        // and the edges of baked shadows differ.
        const ScreenRect view{{0, 960 * 0.05f}, {540, 960 * 0.6f}};
        EXPECT_LT(changed(high, fast, view), 0.05) << profileName(profile);
        EXPECT_GT(fast.lumaSpread(view), 0.8 * high.lumaSpread(view)) << profileName(profile);
        // The road ahead of the runner is shaded alike: its mean brightness,
        // band by band down the screen, within a few steps.
        for (int band = 0; band < 6; ++band) {
            const ScreenRect r{{0, 960 * (0.05f + 0.1f * band)}, {540, 960 * 0.1f}};
            EXPECT_NEAR(fast.mean(r).luma(), high.mean(r).luma(), 4)
                << profileName(profile) << " band " << band;
        }
    }
}

// ---------------------------------------------------------------- the window app

struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    static Png read(const std::string& file) {
        Png p;
        int n = 0;
        if (unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &n, 4)) {
            p.rgba.assign(data, data + size_t(p.width) * p.height * 4);
            stbi_image_free(data);
        }
        return p;
    }
    double lumaSpread() const {
        double s = 0, s2 = 0;
        const size_t n = rgba.size() / 4;
        for (size_t i = 0; i < n; ++i) {
            const double l =
                0.299 * rgba[4 * i] + 0.587 * rgba[4 * i + 1] + 0.114 * rgba[4 * i + 2];
            s += l, s2 += l * l;
        }
        return n ? std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n))) : 0;
    }
};

std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class WindowApp : public ::testing::Test {
protected:
    testing_support::RunResult runGame(std::vector<std::string> args) {
        std::vector<std::string> all{"--assets",   std::string(LR_SOURCE_DIR) + "/assets",
                                     "--data-dir", data.path(),
                                     "--scene",    "GamePlay"};
        all.insert(all.end(), args.begin(), args.end());
        return testing_support::run(testing_support::lanerunnerPath(), all,
                                    {{"SDL_VIDEODRIVER", "offscreen"}});
    }
    testing_support::TempDir data, work;
};

TEST_F(WindowApp, AFixedFrameTimeMakesTheSameFramesOnEitherProfile) {
    for (const char* profile : {"", "--gles"}) {
        std::vector<std::string> pictures;
        for (int run = 0; run < 2; ++run) {
            const std::string file =
                work.file(std::string("shot") + profile + std::to_string(run) + ".png");
            std::vector<std::string> args{"--frames", "8",      "--dt",    "0.05",         "--seed",
                                          "3",        "--size", "270x480", "--screenshot", file};
            if (*profile) args.push_back(profile);
            const auto r = runGame(args);
            ASSERT_EQ(r.exitCode, 0) << r.output;
            pictures.push_back(bytesOf(file));
        }
        ASSERT_FALSE(pictures[0].empty()) << profile;
        EXPECT_EQ(pictures[0], pictures[1]) << profile << ": two runs drew different frames";
        const Png png = Png::read(work.file(std::string("shot") + profile + "0.png"));
        EXPECT_EQ(png.width, 270) << profile;
        EXPECT_EQ(png.height, 480) << profile;
        EXPECT_GT(png.lumaSpread(), 8) << profile << ": blank";
    }
}

TEST_F(WindowApp, AFixedFrameTimeAloneFixesTheSeedToo) {
    // The menu's dancers pick their moves at random: the picture shows the seed.
    auto shoot = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args{"--scene",      "Main",         "--frames", "90",
                                      "--dt",         "0.05",         "--size",   "270x480",
                                      "--screenshot", work.file(name)};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto r = runGame(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return bytesOf(work.file(name));
    };
    const std::string first = shoot("a.png", {}), second = shoot("b.png", {});
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "two runs with --dt and no --seed drew different frames";
    EXPECT_TRUE(first == shoot("one.png", {"--seed", "1"})) << "the seed --dt implies is 1";
    EXPECT_FALSE(first == shoot("other.png", {"--seed", "2"}))
        << "the picture does not show the seed";
}

TEST_F(WindowApp, WithNoSoundDeviceTheLogHasOurOneLineAndNoneOfTheLibraries) {
    // A card that does not exist: ALSA and OpenAL would each have their say.
    testing_support::TempDir assets;
    assets.write("scenes/Quiet.json", R"({"objects": []})");
    const auto q =
        testing_support::run(testing_support::lanerunnerPath(),
                             {"--assets", assets.path(), "--data-dir", data.path(), "--scene",
                              "Quiet", "--frames", "2", "--dt", "0.05", "--size", "64x64"},
                             {{"SDL_VIDEODRIVER", "offscreen"},
                              {"ALSOFT_DRIVERS", "alsa"},
                              {"ALSA_CARD", "no-such-card"},
                              {"ALSOFT_LOGLEVEL", ""}});
    ASSERT_EQ(q.exitCode, 0) << q.output;
    const std::string line = "audio: no sound device";
    const size_t at = q.output.find(line);
    EXPECT_NE(at, std::string::npos) << q.output;
    EXPECT_EQ(q.output.find(line, at + 1), std::string::npos) << "said twice:\n" << q.output;
    EXPECT_EQ(q.output.find("ALSA lib"), std::string::npos) << q.output;
    EXPECT_EQ(q.output.find("AL lib"), std::string::npos) << q.output;
}

// A run scene in small: the track has nothing to lay, so it is loaded within
// about a second, and the screens have only their pause button and panel.
constexpr const char* kProbeScene = R"({"objects": [
  {"name": "GameAttribute", "components": [{"type": "GameAttribute"}]},
  {"name": "Track", "components": [{"type": "PatternystemScrip", "id": "track",
     "floor_Pref": "Floor", "spawnObj_Pref": "SpawnMarker"}]},
  {"name": "GUI", "components": [{"type": "GUIManager_Scrip", "patSysm": {"ref": "track"},
     "UI_Pause": {"ref": "panel"}, "obj_Pause": {"ref": "button"}}]},
  {"name": "PausePanel", "id": "panel"},
  {"name": "PauseButton", "id": "button"}
]})";

TEST_F(WindowApp, TheTierIsChosenOnceAtStartAndSaidInOneLine) {
    // A stored name that is no tier: one line, then Auto.
    {
        engine::Log quiet;
        std::unique_ptr<engine::PrefStore> prefs = engine::openSqlitePrefStore(data.path(), quiet);
        prefs->setString(engine::kQualityPrefKey, "Ultra");
    }
    const auto stored = runGame({"--frames", "2", "--dt", "0.05"});
    ASSERT_EQ(stored.exitCode, 0) << stored.output;
    EXPECT_NE(stored.output.find("settings.quality holds \"Ultra\", not Auto, High or Fast"),
              std::string::npos)
        << stored.output;
    EXPECT_NE(stored.output.find("renderer: quality "), std::string::npos) << stored.output;
    EXPECT_NE(stored.output.find(" (Auto, on "), std::string::npos) << stored.output;
    // The command line's tier wins, for this run only: the store is untouched.
    for (const char* tier : {"High", "Fast"}) {
        const auto asked = runGame({"--frames", "2", "--dt", "0.05", "--quality", tier});
        ASSERT_EQ(asked.exitCode, 0) << asked.output;
        EXPECT_NE(asked.output.find(std::string("renderer: quality ") + tier + " (asked, on "),
                  std::string::npos)
            << asked.output;
        size_t lines = 0;
        for (size_t at = 0; (at = asked.output.find("renderer: quality", at)) != std::string::npos;
             ++at)
            ++lines;
        EXPECT_EQ(lines, 1u) << asked.output;
    }
    engine::Log quiet;
    EXPECT_EQ(engine::openSqlitePrefStore(data.path(), quiet)->getString(engine::kQualityPrefKey),
              "Ultra");
}

TEST_F(WindowApp, FocusLossReachesTheRunThroughTheWindowAndScriptedPicturesAreWritten) {
    testing_support::TempDir assets;
    assets.write("scenes/Probe.json", kProbeScene);
    assets.write("templates/Floor.json", R"({"name": "Floor"})");
    assets.write("templates/SpawnMarker.json",
                 R"({"name": "SpawnMarker", "components": [{"type": "ColliderSpawnScrip"}]})");
    std::ostringstream script;
    script << "10 app_pause\n12 app_resume\n"  // while loading: nothing to pause
           << "90 app_pause\n92 app_resume\n"  // a run under way
           << "95 screenshot " << work.file("scripted.png") << "\n";
    work.write("script.txt", script.str());
    struct Mode {
        const char* what;
        std::vector<std::string> args;
        int firstPausedFrame;  // the window reports the focus change at its next poll
    } modes[] = {{"headless", {"--headless"}, 90}, {"window", {"--size", "200x100"}, 91}};
    for (const Mode& m : modes) {
        std::vector<std::string> args{"--assets",   assets.path(),
                                      "--data-dir", data.path(),
                                      "--scene",    "Probe",
                                      "--frames",   "96",
                                      "--dt",       "0.02",
                                      "--input",    work.file("script.txt"),
                                      "--watch",    "GameAttribute.pause",
                                      "--watch",    "@PausePanel.active",
                                      "--watch",    "PatternystemScrip.loadingComplete",
                                      "--dump",     work.file("d.jsonl")};
        args.insert(args.end(), m.args.begin(), m.args.end());
        const auto r = testing_support::run(testing_support::lanerunnerPath(), args,
                                            {{"SDL_VIDEODRIVER", "offscreen"}});
        ASSERT_EQ(r.exitCode, 0) << m.what << "\n" << r.output;
        const auto lines = testing_support::readLines(work.file("d.jsonl"));
        ASSERT_EQ(lines.size(), 96u) << m.what;
        ASSERT_TRUE(
            nlohmann::json::parse(lines[88])["PatternystemScrip.loadingComplete"].get<bool>())
            << m.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto j = nlohmann::json::parse(lines[i]);
            const bool shouldPause = int(i) + 1 >= m.firstPausedFrame;
            EXPECT_EQ(j["GameAttribute.pause"], shouldPause) << m.what << " frame " << i + 1;
            EXPECT_EQ(j["@PausePanel.active"], shouldPause) << m.what << " frame " << i + 1;
        }
        if (m.args[0] == "--headless") {
            EXPECT_NE(r.output.find("no screenshot without the window"), std::string::npos)
                << r.output;
        } else {
            const Png png = Png::read(work.file("scripted.png"));
            EXPECT_EQ(png.width, 200);
            EXPECT_EQ(png.height, 100);
        }
    }
}

}  // namespace
