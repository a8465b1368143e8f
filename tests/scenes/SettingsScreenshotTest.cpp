// Pictures of the settings panel (opened from the menu and from the run's
// pause panel) and of the escape overlay (in a run, and with the settings
// over it), from the real scene
// files, on desktop GL and OpenGL ES 3.0 at a phone's 540 x 960 and on a
// 1280 x 720 desktop window. Each widget is drawn in its own rect, nothing
// runs off the screen, the backdrops dim what is behind, and the chosen
// frame rate and drawing quality are the highlighted buttons; a quality
// chosen there is the one drawn next. Pictures are left under screens/.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneShot.h"
#include "engine/core/Object.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/menu/UIMainScrip.h"
#include "game/runner/ControlleScrip.h"
#include "game/settings/PauseScrip.h"
#include "game/settings/SettingsStore.h"
#include "game/track/PatternystemScrip.h"
#include "game/ui/run/GUIManager_Scrip.h"
#include "support/RequireGl.h"

using engine::Object;
using engine::ScreenRect;
using engine::Vec2;
using namespace sceneshot;

namespace {

class SettingsScreens : public ::testing::TestWithParam<Screen> {
protected:
    void open(const std::string& sceneName) {
        scene = std::make_unique<RunScene>(GetParam().profile, GetParam().width, GetParam().height,
                                           sceneName);
        if (!scene->unavailable().empty()) LR_NO_GL(scene->unavailable());
        // As the app does at start: the world's tier is the one it draws.
        else
            engine::renderWorldOf(scene->world()).setQuality(engine::RenderQuality::High);
    }
    Picture shot(const std::string& state) {
        Picture p = scene->draw();
        p.write(shotPath("settings-" + screenName(GetParam()) + "-" + state + ".png"));
        return p;
    }
    float scale() const {
        // Both canvases match the height.
        return GetParam().height / 960.0f;
    }
    void expectChildrenDrawnInPlace(Object& panel, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            Object* child = panel.findChild(name);
            ASSERT_NE(child, nullptr) << name;
            // Against a fresh picture, as the menu's own screens do.
            sceneshot::expectDrawnInPlace(*scene, scene->draw(), *child, 6 * scale() + 1);
        }
    }
    void expectAllOnScreen(const char* state) {
        sceneshot::expectAllOnScreen(scene->world(),
                                     {float(GetParam().width), float(GetParam().height)}, state);
    }
    // One frame with Escape down (the frame's input fed as the window would).
    void escape() {
        engine::World& w = scene->world();
        w.input().beginFrame();
        w.input().setScreenSize(Vec2(float(GetParam().width), float(GetParam().height)));
        w.input().keyDown(engine::Key::Escape);
        w.step(RunScene::kDt);
        scene->step();
    }
    game::SettingsStore& settings() { return *scene->world().findFirst<game::SettingsStore>(); }
    Object& panel() { return *settings().panel; }
    // The panel's fixed parts, and the picture of the frame-rate and the
    // quality buttons with the chosen quality `tier`.
    void expectThePanel(const char* state, const char* tier = "QualityHigh") {
        expectChildrenDrawnInPlace(
            panel(), {"Card", "Title", "EffectsLabel", "EffectsSlider", "MusicLabel", "MusicSlider",
                      "AdsLabel", "AdsSwitch", "FrameRateLabel", "FrameRates", "QualityLabel",
                      "Qualities", "Back"});
        expectChildrenDrawnInPlace(*panel().findChild("FrameRates"),
                                   {"Fps30", "Fps60", "FpsDisplay"});
        expectChildrenDrawnInPlace(*panel().findChild("Qualities"),
                                   {"QualityAuto", "QualityFast", "QualityHigh"});
        expectAllOnScreen(state);
        const Picture p = scene->draw();
        auto meanOf = [&](const std::string& path) {
            return p.mean(engine::widgetRectOf(*panel().findChild(path)));
        };
        // The chosen one (the display's, at first) is gold; the others are slate.
        const Rgb chosen = meanOf("FrameRates/FpsDisplay"), other = meanOf("FrameRates/Fps30");
        EXPECT_GT(chosen.r - chosen.b, 80) << "the chosen frame rate is highlighted";
        EXPECT_LT(std::abs(other.r - other.b), 60);
        for (const char* name : {"QualityAuto", "QualityFast", "QualityHigh"}) {
            const Rgb c = meanOf(std::string("Qualities/") + name);
            if (std::string(name) == tier)
                EXPECT_GT(c.r - c.b, 80) << name << " is the chosen quality";
            else
                EXPECT_LT(std::abs(c.r - c.b), 60) << name;
        }
    }

    std::unique_ptr<RunScene> scene;
};

TEST_P(SettingsScreens, ThePanelFromTheMenu) {
    open("Main");
    if (!scene->unavailable().empty()) return;
    scene->step(45);
    ASSERT_TRUE(game::UIMainScrip::instance);
    game::UIMainScrip::instance->clickReceiveLootBox();  // the first launch's popup away
    scene->step(2);
    const Picture menu = shot("menu");
    Object* gear = game::UIMainScrip::instance->obj_Main->findChild("Settings");
    ASSERT_NE(gear, nullptr);
    sceneshot::expectDrawnInPlace(*scene, scene->draw(), *gear, 6 * scale() + 1);
    expectAllOnScreen("menu");

    settings().Open();
    scene->step(2);
    const Picture shown = shot("panel");
    const ScreenRect card = engine::widgetRectOf(*panel().findChild("Card"));
    const ScreenRect above{{0, card.max().y + 4}, {float(GetParam().width), 40}};
    EXPECT_LT(shown.mean(above).luma(), 0.75 * menu.mean(above).luma()) << "the backdrop dims";
    expectThePanel("panel");
}

TEST_P(SettingsScreens, TheEscapeOverlayInARunAndTheSettingsOverIt) {
    open("GamePlay");
    if (!scene->unavailable().empty()) return;
    auto* track = scene->world().findFirst<game::PatternystemScrip>();
    ASSERT_TRUE(scene->stepUntil(
        [&] { return track->loadingComplete && game::ControlleScrip::instace; }, 400));
    scene->step(30);
    const Picture running = shot("running");

    escape();
    game::PauseScrip* pause = nullptr;
    for (Object* o : scene->world().objects())
        if (auto* p = o->getComponent<game::PauseScrip>()) pause = p;
    ASSERT_NE(pause, nullptr);
    ASSERT_TRUE(pause->getComponent<engine::Canvas>()->enabled());
    ASSERT_EQ(scene->world().time().timeScale, 0);
    const Picture overlay = shot("overlay");
    const ScreenRect road{{0, 0}, {float(GetParam().width), GetParam().height * 0.12f}};
    EXPECT_LT(overlay.mean(road).luma(), 0.6 * running.mean(road).luma()) << "the backdrop dims";
    EXPECT_GT(overlay.lumaSpread(road), 1) << "the run shows through";
    expectChildrenDrawnInPlace(pause->object(), {"Title", "Resume", "Settings", "Quit"});
    expectAllOnScreen("overlay");

    settings().Open();
    settings().effectsSlider->setValue(-30);
    settings().musicSlider->setValue(-55);
    scene->step(2);
    const Picture over = shot("overlay-settings");
    // The handles follow the levels: -30 dB is 5/8 of the way along.
    const ScreenRect bar = engine::widgetRectOf(settings().effectsSlider->object());
    const ScreenRect handle = engine::widgetRectOf(settings().effectsSlider->handleRect->object());
    // The handle travels the bar less its own width (34 of 340 units).
    EXPECT_NEAR((handle.center().x - bar.min.x) / bar.size.x, 0.05 + 0.625 * 0.9, 0.01);
    EXPECT_GT(over.mean(handle).luma(), 200) << "the handle is drawn white";
    expectThePanel("overlay-settings");
}

TEST_P(SettingsScreens, TheRunsPausePanelOffersTheSettings) {
    open("GamePlay");
    if (!scene->unavailable().empty()) return;
    auto* track = scene->world().findFirst<game::PatternystemScrip>();
    ASSERT_TRUE(scene->stepUntil([&] { return track->loadingComplete; }, 400));
    scene->step(10);
    game::GUIManager_Scrip::instance->clickPause();
    scene->step(2);
    shot("pause-panel");
    expectChildrenDrawnInPlace(*game::GUIManager_Scrip::instance->UI_Pause,
                               {"Title", "Resume", "Settings", "Restart", "Exit"});
    expectAllOnScreen("pause-panel");
    settings().Open();
    scene->step(2);
    shot("pause-panel-settings");
    expectThePanel("pause-panel-settings");

    settings().ChooseQualityFast();
    scene->step(1);
    shot("pause-panel-settings-fast");
    EXPECT_EQ(engine::drawnQuality(scene->world()), engine::RenderQuality::Fast)
        << "drawn with the new choice";
    expectThePanel("pause-panel-settings-fast", "QualityFast");
}

INSTANTIATE_TEST_SUITE_P(Screens, SettingsScreens,
                         ::testing::Values(Screen{Profile::Core33, 540, 960},
                                           Screen{Profile::Es30, 540, 960},
                                           Screen{Profile::Core33, 1280, 720}),
                         [](const auto& test) { return screenName(test.param, '_'); });

}  // namespace
