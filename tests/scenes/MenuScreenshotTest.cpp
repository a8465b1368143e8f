// Pictures of the menu's screens from the real "Main" files, on desktop GL
// and OpenGL ES 3.0 at a phone's 540 x 960: the first-launch popup, the main
// panel, the shop, the loot-box screen before and after a box is opened, and
// the info panel. As for the run's screens, they look at properties: each
// widget is drawn in its own rect, nothing runs off the screen, the 3D set
// behind changes with the screen. Pictures are left under screens/.
#include <gtest/gtest.h>

#include "SceneShot.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"
#include "game/menu/LootBoxScripControlle.h"
#include "game/menu/ShopCharacterV2bug.h"
#include "game/menu/UIMainScrip.h"
#include "support/RequireGl.h"

using engine::Object;
using engine::ScreenRect;
using engine::Vec2;
using game::UIMainScrip;
using namespace sceneshot;

namespace {

class MenuScreens : public ::testing::TestWithParam<Profile> {
protected:
    void SetUp() override {
        scene = std::make_unique<RunScene>(GetParam(), 540, 960, "Main");
        if (!scene->unavailable().empty()) LR_NO_GL(scene->unavailable());
    }
    UIMainScrip& menu() { return *UIMainScrip::instance; }
    Picture shot(const std::string& state) {
        Picture p = scene->draw();
        p.write(shotPath(std::string("menu-") + profileName(GetParam()) + "-" + state + ".png"));
        return p;
    }
    // Against a fresh picture: showing a widget again may restart what it runs
    // on being shown (the PLAY label blinks), which later checks must not see.
    void expectDrawnInPlace(const Picture&, Object& widget, double minShare = 0.04) {
        sceneshot::expectDrawnInPlace(*scene, scene->draw(), widget, 7, minShare);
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
        sceneshot::expectAllOnScreen(scene->world(), {540, 960}, state);
    }
    // A panel change: the click, then long enough for the fade out, the swap and the fade in.
    void change(void (UIMainScrip::*click)()) {
        (menu().*click)();
        scene->step(60);
    }

    std::unique_ptr<RunScene> scene;
};

TEST_P(MenuScreens, EachPanelThePopupAndAnOpenedBoxShowTheirWidgets) {
    scene->step(45);
    ASSERT_TRUE(UIMainScrip::instance);

    // ---- first launch: the free box is offered.
    ASSERT_TRUE(menu().obj_UINotification->activeSelf());
    const Picture popup = shot("popup");
    EXPECT_GT(popup.lumaSpread(popup.whole()), 8) << "blank";
    expectChildrenDrawnInPlace(popup, *menu().obj_UINotification_LootBox, {"Title", "Claim"});
    expectAllOnScreen("popup");

    // ---- the main panel over the street.
    menu().clickReceiveLootBox();
    scene->step(2);
    const Picture main = shot("main");
    EXPECT_GT(changed(popup, main, main.whole()), 0.05) << "the popup went";
    expectChildrenDrawnInPlace(main, *menu().obj_Main,
                               {"Title", "Play", "Shop", "LootBoxes", "Info"});
    expectDrawnInPlace(main, menu().txtTimerNewBox->object());
    expectAllOnScreen("main");

    // ---- the shop, showing the next character.
    change(&UIMainScrip::clickShop_Open);
    ASSERT_TRUE(menu().obj_Shop->activeSelf());
    menu().scController->clickRight();
    scene->step(45);
    const Picture shop = shot("shop");
    expectChildrenDrawnInPlace(shop, *menu().obj_Shop,
                               {"Name", "Left", "Right", "Buy", "PriceTag"});
    expectAllOnScreen("shop");

    // ---- the loot-box screen: its own set and camera; then a box opened.
    change(&UIMainScrip::clickShop_Close);
    change(&UIMainScrip::clickLootBox_Open);
    ASSERT_TRUE(menu().obj_UILootBox->activeSelf());
    game::LootBoxScripControlle& loot = *menu().lbController;
    const Picture closed = shot("lootbox");
    EXPECT_GT(changed(main, closed, closed.whole()), 0.5) << "the loot-box set replaced the street";
    expectDrawnInPlace(closed, *loot.goTxtLootBoxCount, 0.01);  // a line of text in a wide row
    expectDrawnInPlace(closed, loot.txtOdds->object());
    expectAllOnScreen("lootbox");
    loot.clickOpenLoot();
    scene->step(45);
    ASSERT_NE(scene->world().findWithTag("Drop"), nullptr) << "the chest's clip drew a prize";
    const Picture opened = shot("lootbox-open");
    EXPECT_GT(changed(closed, opened, opened.whole()), 0.05) << "the box opened";
    expectDrawnInPlace(opened, *loot.goTxtLootName, 0.01);
    expectAllOnScreen("lootbox-open");

    // ---- the info panel.
    loot.clickOpenLoot();
    scene->step(70);
    change(&UIMainScrip::clickLootBox_Close);
    change(&UIMainScrip::clickInfo_Open);
    ASSERT_TRUE(menu().obj_Info->activeSelf());
    const Picture info = shot("info");
    expectChildrenDrawnInPlace(info, *menu().obj_Info, {"Title", "HowTo", "Credits", "Back"});
    expectAllOnScreen("info");
}

struct MenuSize {
    int width, height;
};

class MenuSizes : public ::testing::TestWithParam<MenuSize> {};

// Upright, long and wide screens: the main panel's widgets all on the screen,
// each in its own place, the title and its line clear of the buttons.
TEST_P(MenuSizes, TheMainPanelFitsTheScreenWithTheTitleClearOfTheButtons) {
    const MenuSize size = GetParam();
    RunScene scene(Profile::Core33, size.width, size.height, "Main");
    if (!scene.unavailable().empty()) LR_NO_GL(scene.unavailable());
    scene.step(45);
    ASSERT_TRUE(UIMainScrip::instance);
    UIMainScrip::instance->clickReceiveLootBox();
    scene.step(2);
    Object& panel = *UIMainScrip::instance->obj_Main;
    const Picture main = scene.draw();
    main.write(shotPath("menu-main-" + std::to_string(size.width) + "x" +
                        std::to_string(size.height) + ".png"));
    sceneshot::expectAllOnScreen(scene.world(), {float(size.width), float(size.height)}, "main");
    for (const char* name : {"Title", "Play", "Shop", "LootBoxes", "Info"})
        sceneshot::expectDrawnInPlace(scene, scene.draw(), *panel.findChild(name), 7);
    for (const char* top : {"Title", "Tagline", "TitleBack"})
        for (const char* button : {"Play", "Shop", "LootBoxes", "Info"}) {
            const ScreenRect a = engine::widgetRectOf(*panel.findChild(top));
            const ScreenRect b = engine::widgetRectOf(*panel.findChild(button));
            EXPECT_LT(b.max().y, a.min.y) << button << " reaches up into " << top;
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuSizes,
                         ::testing::Values(MenuSize{540, 960}, MenuSize{1280, 720},
                                           MenuSize{360, 800}),
                         [](const auto& test) {
                             return std::to_string(test.param.width) + "x" +
                                    std::to_string(test.param.height);
                         });

INSTANTIATE_TEST_SUITE_P(Profiles, MenuScreens, ::testing::Values(Profile::Core33, Profile::Es30),
                         [](const auto& test) { return std::string(profileName(test.param)); });

}  // namespace
