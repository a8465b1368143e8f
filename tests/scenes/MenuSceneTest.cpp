// The real menu scene, headless: what it shows at start, the shop, a free box
// claimed, opened and collected, and PLAY into a run in the chosen skin.
// Buttons are found by the operation their click calls and tapped at their
// centres, so a button hidden under another widget fails like a player would.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/ViewCamera.h"
#include "engine/scene/Assets.h"
#include "engine/services/Advertising.h"
#include "engine/services/TamperResistantClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/GameTypes.h"
#include "game/ads/AdsScrip.h"
#include "game/menu/BtnScrip.h"
#include "game/menu/LootBoxScripControlle.h"
#include "game/menu/ShopCharacterV2bug.h"
#include "game/menu/UIMainScrip.h"
#include "game/menu/randomScripMoves.h"
#include "game/runner/ControlleScrip.h"
#include "support/Buttons.h"

namespace {

using engine::Object;
using game::LootBoxScripControlle;
using game::UIMainScrip;

// Each Menu::frame moves the world and both clocks on by this much, so frame counts convert to
// game time: 60 frames are one second, and 12 * 60 are twelve.
constexpr double kDt = 1.0 / 60;

// Counts the requests; never shows anything.
class CountingAds final : public engine::AdvertisingService {
public:
    void initialize() override {}
    void showInterstitial() override { ++interstitials; }
    // The handler is dropped without being called, so no test here gets a reward through
    // advertising.
    void showRewarded(RewardHandler) override {}
    void afterFrame(engine::World&) override {}
    int interstitials = 0;
};

// One menu session. The constructor builds the world and loads "Main"; after that time passes only
// through frame(), which seconds(), until(), tap() and change() all go through. The tests read
// results from the store, the scene's objects and the controllers' public fields.
class Menu {
public:
    // `saved` fills the store before the scene loads, so the menu starts from those values. The
    // clock and the advertising are also installed before the load, and one frame is run at the
    // end, so a test first sees the menu after its first step.
    explicit Menu(const std::function<void(engine::PrefStore&)>& saved = {}) {
        game::registerGameTypes();
        log.setSink([](std::string_view) {});
        log.setCapture(true);
        if (saved) saved(*prefs);
        world = std::make_unique<engine::World>(engine::WorldConfig{3, prefs.get(), nullptr, &log});
        // The clock reads this object's own counters, so the tests do not depend on real time. The
        // functions capture `this`, so a Menu has to stay where it was constructed.
        engine::installClock(*world, {[this] { return wall; }, [this] { return boot; },
                                      [] { return std::string("boot-1"); }});
        auto fake = std::make_unique<CountingAds>();
        // The plain pointer is taken before ownership moves into the world; it is good for as long
        // as the world lives.
        ads = fake.get();
        engine::installAdvertising(*world, std::move(fake));
        world->loadSceneNow("Main");
        menu = world->findFirst<UIMainScrip>();
        frame();
    }

    // The order matters: the clocks move first so the step sees the new time, and the input is fed
    // after beginFrame so that it belongs to this frame. The cast drops the fraction, leaving
    // 16,666,666 ns a frame, so 60 frames come to 40 ns less than a second on these clocks.
    void frame(const std::function<void(engine::Input&)>& feed = nullptr) {
        wall += static_cast<int64_t>(kDt * 1e9);
        boot += static_cast<int64_t>(kDt * 1e9);
        world->input().beginFrame();
        if (feed) feed(world->input());
        world->step(kDt);
    }
    // Rounds to the nearest whole frame: 0.8 s gives 48 and 2.1 s gives 126. Without the added
    // half, a quotient just below a whole number would lose a frame.
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s / kDt + 0.5); ++i) frame();
    }
    // A frame is run before each check, so a condition that already holds still costs one. False
    // means it held after none of the `limit` frames.
    bool until(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            frame();
            if (done()) return true;
        }
        return false;
    }

    // The shown button whose click calls `operation`.
    engine::Button* button(const std::string& operation) const {
        return testing_support::shownButtonCalling(*world, operation);
    }
    // Press and release go into the same frame, at the place the widget had before that frame. A
    // missing button records a failure and returns without stepping, and the test carries on.
    void tap(const std::string& operation) {
        engine::Button* b = button(operation);
        if (!b) {
            ADD_FAILURE() << "no button on screen calls " << operation;
            return;
        }
        const engine::Vec2 at = engine::widgetRectOf(b->object()).center();
        frame([at](engine::Input& in) {
            in.pointerDown(at);
            in.pointerUp();
        });
    }
    // A panel change: the tap, then the swap 0.7 s later behind the fade.
    void change(const std::string& operation) {
        tap(operation);
        // 48 frames, where 0.7 s takes 42, so the swap is a few frames past when the test looks.
        seconds(0.8);
    }

    // An empty reference counts as not shown.
    static bool shown(const engine::Ref<Object>& o) { return o && o->activeInHierarchy(); }
    engine::ViewCamera* mainCamera() const { return engine::renderWorldOf(*world).mainCamera(); }
    // This and shop() dereference without a check, so the scene must have supplied the menu and
    // its controllers.
    LootBoxScripControlle& loot() const { return *menu->lbController; }
    game::ShopCharacterV2bug& shop() const { return *menu->scController; }

    // Members are destroyed in reverse order, so the world goes before the store and the log whose
    // addresses it was given. Keep both declared above it.
    engine::Log log;
    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    std::unique_ptr<engine::World> world;
    // Both counters are in nanoseconds. The 64-bit literal keeps the multiplication from
    // overflowing int; the product, about 1.8e18, fits in int64_t.
    int64_t wall = int64_t{1798200000} * 1'000'000'000;
    int64_t boot = int64_t{50} * 1'000'000'000;
    CountingAds* ads = nullptr;
    UIMainScrip* menu = nullptr;
};

// The final tap leaves the scene, so every check on the menu's objects has to come before it.
TEST(MenuScene, StartsOnTheMainPanelOverTheStreetWithDancersAndOneInterstitial) {
    Menu m([](engine::PrefStore& p) {
        p.setInt("Coin", 1234);
        // The fraction tells cutting from rounding: the label must read 987, where rounding would
        // give 988.
        p.setFloat("record", 987.6f);
        p.setInt("lootbox", 2);
    });
    ASSERT_NE(m.menu, nullptr);
    EXPECT_EQ(UIMainScrip::instance.get(), m.menu);
    // The count covers the scene load and the one frame run by the constructor.
    EXPECT_EQ(m.ads->interstitials, 1);
    EXPECT_TRUE(game::AdsScrip::instance) << "the advertising glue is in the menu";

    EXPECT_TRUE(Menu::shown(m.menu->obj_Main));
    for (const auto* panel : {&m.menu->obj_Info, &m.menu->obj_Shop, &m.menu->obj_UILootBox})
        EXPECT_FALSE(Menu::shown(*panel)) << (*panel)->name();
    EXPECT_TRUE(Menu::shown(m.menu->road));
    EXPECT_TRUE(Menu::shown(m.menu->objShop));
    EXPECT_FALSE(Menu::shown(m.menu->lootBoxController));
    ASSERT_NE(m.mainCamera(), nullptr);
    EXPECT_EQ(&m.mainCamera()->object(), m.menu->mainCamera.get());
    EXPECT_TRUE(m.menu->mainCamera->compareTag("MainCamera"));

    // Every way out of the main panel is a button on it.
    for (const char* op : {"clickPlay", "clickShop_Open", "clickLootBox_Open", "clickInfo_Open"}) {
        engine::Button* b = m.button(op);
        ASSERT_NE(b, nullptr) << op;
        EXPECT_TRUE(b->object().isDescendantOf(*m.menu->obj_Main)) << op;
    }
    // The balance, the record and the two unopened boxes, from the store.
    std::set<std::string> texts;
    // Looks through all active texts instead of particular fields, so the labels may sit anywhere
    // in the scene.
    for (Object* o : m.world->objects())
        if (auto* t = o->getComponent<engine::Text>(); t && o->activeInHierarchy())
            texts.insert(t->text);
    EXPECT_TRUE(texts.count("1234")) << "coin balance";
    EXPECT_TRUE(texts.count("Best 987 m")) << "best distance";
    EXPECT_TRUE(Menu::shown(m.menu->obj_AmountBoxNotification));
    // The count is that of the store; the free box on offer is not in it until it is claimed.
    EXPECT_EQ(m.menu->txtAmountBoxNotification->text, "2");
    // First launch: the free box is due at once, in the popup's free-box variant.
    EXPECT_TRUE(Menu::shown(m.menu->obj_UINotification_LootBox));
    EXPECT_FALSE(Menu::shown(m.menu->obj_UINotification_Reward));

    // The set's 3D button starts a run.
    auto* sign = m.world->findFirst<game::BtnScrip>();
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->levelName, "GamePlay");
    EXPECT_NE(sign->object().getComponent<engine::Collider>(), nullptr)
        << "the pointer's ray needs a collider";

    // The dancers change moves through their clips' events.
    std::set<std::string> moves;
    int dancers = 0;
    for (Object* o : m.world->objects())
        if (o->getComponent<game::randomScripMoves>() && o->activeInHierarchy()) {
            ++dancers;
            ASSERT_NE(o->getComponent<engine::Animator>(), nullptr);
        }
    EXPECT_GE(dancers, 1);
    auto* dancer = m.shop().players.at(0).player->getComponent<engine::Animator>();
    ASSERT_NE(dancer, nullptr);
    for (int i = 0; i < 12 * 60; ++i) {
        m.frame();
        moves.insert(dancer->currentStateName());
    }
    // The standing pose is no dance move, so two other states must have been seen.
    moves.erase("Stand");
    EXPECT_GE(moves.size(), 2u) << "several dance moves in 12 s";

    // A tap on the gate's banner, where the camera shows it, starts a run.
    m.tap("clickReceiveLootBox");
    const auto* box = sign->object().getComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The collider's centre is added as a plain world offset. A positive z is required below
    // because a point behind the camera has no usable screen position.
    const engine::Vec3 p =
        m.mainCamera()->worldToScreenPoint(sign->object().position() + box->center);
    ASSERT_GT(p.z, 0) << "the gate is in front of the camera";
    m.frame([&](engine::Input& in) { in.pointerDown({p.x, p.y}); });
    m.frame([](engine::Input& in) { in.pointerUp(); });
    EXPECT_EQ(m.world->sceneName(), "GamePlay");
}

TEST(MenuScene, ShopRoundTripBrowsesBuysAndSelects) {
    // The coins must cover character 1's price, or the purchase below cannot go through.
    Menu m([](engine::PrefStore& p) { p.setInt("Coin", 3000); });
    m.tap("clickReceiveLootBox");  // a first launch offers the free box over the main panel
    m.change("clickShop_Open");
    ASSERT_TRUE(Menu::shown(m.menu->obj_Shop));
    EXPECT_FALSE(Menu::shown(m.menu->obj_Main));
    game::ShopCharacterV2bug& shop = m.shop();
    // With nothing saved about characters, the first one counts as owned and selected, hence no
    // price.
    EXPECT_EQ(shop.txtPlayerName->text, "Runner");
    EXPECT_EQ(shop.txtButtonBUY->text, "Selected");
    // The shop pads the balance to five digits, while the main panel shows it plain.
    EXPECT_EQ(shop.txtTotalCoin->text, "03000");
    EXPECT_FALSE(Menu::shown(shop.ObjPrice));

    // Noted before browsing, as the place the next character must reach.
    const engine::Vec3 stage = shop.players.at(0).player->position();
    m.tap("clickRight");
    m.seconds(1);
    EXPECT_EQ(shop.txtPlayerName->text, "Ninja");
    EXPECT_EQ(shop.txtButtonBUY->text, "Buy");
    EXPECT_TRUE(Menu::shown(shop.ObjPrice));
    const int price = shop.players.at(1).price;
    EXPECT_GT(price, 0);
    EXPECT_EQ(shop.txtPrice->text, " " + std::to_string(price));
    EXPECT_LT(glm::length(shop.players.at(1).player->position() - stage), 0.05f)
        << "the row slid the shown character onto the stage";

    m.tap("clickBuy");
    // The default of -1 cannot pass for a real balance.
    EXPECT_EQ(m.prefs->getInt("Coin", -1), 3000 - price);
    EXPECT_EQ(m.prefs->getString("Player_1", ""), "True");
    // Buying does not select: the same button needs a second tap for that.
    EXPECT_EQ(shop.txtButtonBUY->text, "Select");
    m.seconds(2.1);  // the button is not locked, but the tap must not be a double click
    m.tap("clickBuy");
    EXPECT_EQ(m.prefs->getInt("SelectPlayer", -1), 1);
    EXPECT_EQ(shop.txtButtonBUY->text, "Selected");

    m.change("clickShop_Close");
    EXPECT_TRUE(Menu::shown(m.menu->obj_Main));
    EXPECT_FALSE(Menu::shown(m.menu->obj_Shop));
    bool balanceShown = false;
    for (Object* o : m.world->objects())
        if (auto* t = o->getComponent<engine::Text>(); t && o->activeInHierarchy())
            balanceShown |= t->text == std::to_string(3000 - price);
    EXPECT_TRUE(balanceShown) << "the main panel shows the balance after the purchase";
}

TEST(MenuScene, AFreeBoxIsClaimedOpenedByTheChestsClipAndCollected) {
    Menu m;
    ASSERT_TRUE(Menu::shown(m.menu->obj_UINotification_LootBox));
    m.tap("clickReceiveLootBox");
    EXPECT_EQ(m.prefs->getInt("lootbox", 0), 1);
    EXPECT_FALSE(Menu::shown(m.menu->obj_UINotification));
    m.seconds(1);  // the next once-a-second check
    // rfind from position 0 tests for a prefix. The seconds are left open, as they depend on the
    // frame in which the check ran.
    EXPECT_EQ(m.menu->txtTimerNewBox->text.rfind("Free Box 11:59:", 0), 0u)
        << m.menu->txtTimerNewBox->text;

    m.change("clickLootBox_Open");
    LootBoxScripControlle& loot = m.loot();
    ASSERT_TRUE(Menu::shown(m.menu->obj_UILootBox));
    EXPECT_FALSE(Menu::shown(m.menu->road));
    EXPECT_FALSE(Menu::shown(m.menu->objShop));
    EXPECT_TRUE(Menu::shown(m.menu->lootBoxController));
    EXPECT_EQ(&m.mainCamera()->object(), m.menu->lootBoxCamera.get());
    EXPECT_EQ(loot.txtLootBoxCount->text, "1 Loot Box");
    EXPECT_EQ(loot.txtOdds->text, loot.oddsText());
    EXPECT_EQ(loot.stateLoots, LootBoxScripControlle::stateLoot::haveBox);

    m.tap("clickOpenLoot");
    EXPECT_EQ(loot.stateLoots, LootBoxScripControlle::stateLoot::openBox);
    // The box is taken from the store at the tap, before any prize appears.
    EXPECT_EQ(m.prefs->getInt("lootbox", -1), 0);
    // The limit is 119 frames, one short of two seconds, so the prize must come while the button
    // is still locked.
    ASSERT_TRUE(m.until([&] { return m.world->findWithTag("Drop") != nullptr; }, 2 * 60 - 1))
        << "the chest's opening clip draws the prize within the 2 s lock";
    EXPECT_FALSE(loot.btnOpenBox->interactable()) << "still locked when the prize shows";
    EXPECT_TRUE(Menu::shown(loot.goTxtLootName));
    EXPECT_FALSE(Menu::shown(loot.goButtonsTop)) << "no way out while a box is open";
    Object* prize = m.world->findWithTag("Drop");
    std::string name = prize->name();
    // The prize's name without "(Clone)" is the end of its ownership key: a "3(Clone)" would be
    // stored under "Player_3".
    name = name.substr(0, name.find("(Clone)"));
    EXPECT_EQ(loot.txtLootName->text.find("Skin!") != std::string::npos, true)
        << "nothing is owned yet, so a skin is drawn: " << loot.txtLootName->text;

    // Counted from the prize's appearance, so the lock, which began at the earlier tap, has run
    // out.
    m.seconds(2);
    ASSERT_TRUE(loot.btnOpenBox->interactable());
    // The same operation now collects the prize instead of opening a box.
    m.tap("clickOpenLoot");
    EXPECT_EQ(m.prefs->getString("Player_" + name, ""), "True") << name;
    m.frame();
    EXPECT_EQ(m.world->findWithTag("Drop"), nullptr) << "the prize is gone once collected";
    EXPECT_EQ(loot.stateLoots, LootBoxScripControlle::stateLoot::noHaveBox);
    EXPECT_EQ(loot.txtLootBoxCount->text, "0 Loot Box");
    EXPECT_FALSE(Menu::shown(loot.goTxtLootName));

    m.seconds(2);
    m.change("clickLootBox_Close");
    EXPECT_TRUE(Menu::shown(m.menu->obj_Main));
    EXPECT_TRUE(Menu::shown(m.menu->road));
    EXPECT_FALSE(Menu::shown(m.menu->lootBoxController));
    EXPECT_EQ(&m.mainCamera()->object(), m.menu->mainCamera.get());
}

TEST(MenuScene, PlayStartsARunWhoseRunnerWearsTheSelectedSkin) {
    Menu m([](engine::PrefStore& p) {
        // Character 3 is stored both as owned and as selected before the menu loads.
        p.setString("Player_3", "True");
        p.setInt("SelectPlayer", 3);
    });
    m.tap("clickReceiveLootBox");
    m.tap("clickPlay");
    ASSERT_TRUE(m.until([&] { return m.world->sceneName() == "GamePlay"; }, 60));
    // The runner appears only once the track has loaded, hence the far larger limit. From here on
    // `menu` belongs to a scene that is gone.
    ASSERT_TRUE(m.until([] { return static_cast<bool>(game::ControlleScrip::instace); }, 2000));
    m.frame();
    Object& runner = game::ControlleScrip::instace->object();
    const Object* torso = runner.findChild("Hips/Torso");
    ASSERT_NE(torso, nullptr);
    // Compares addresses: the torso must draw with the very material object the assets hand out,
    // not an equal copy.
    EXPECT_EQ(&torso->getComponent<engine::MeshRenderer>()->drawMaterial(),
              &m.world->assets().get<engine::Material>("materials/runner/Lava/Shirt.mat.json"))
        << "shop character 3 is the Lava skin";
    EXPECT_TRUE(game::AdsScrip::instance) << "the advertising glue outlives the menu";
}

}  // namespace
