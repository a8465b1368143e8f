/*
 * Gives menu tests a running world to tap and to move through time. Constructing a MenuRig writes
 * the assets, seeds the saved values, starts the world with a fake clock and fake ads, and then
 * creates and wires the objects, in that order, since each step reads what the earlier ones left.
 * Tests then call the components through the public pointers and advance with frames() or
 * seconds(), which move the clock and the world together. The pointers refer to things the world
 * owns, so they are good only as long as it lives.
 */
#pragma once
// A small menu built in code: the controller with its panels, cameras, sets,
// popup and badge; the fader; the shop with two characters; the loot-box
// controller with one skin a rarity and the coin bundles (templates written
// to a throwaway assets folder, tagged "Drop"); a clock whose wall clock and
// boot the test moves.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Assets.h"
#include "engine/scene/TemplateRef.h"
#include "engine/services/Advertising.h"
#include "engine/services/TamperResistantClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/menu/LootBoxScripControlle.h"
#include "game/menu/ShopCharacterV2bug.h"
#include "game/menu/UIFaderbug.h"
#include "game/menu/UIMainScrip.h"
#include "support/Run.h"

namespace menurig {

constexpr double kDt = 1.0 / 60.0;
// The clock's readings are in nanoseconds.
constexpr int64_t kSecond = 1'000'000'000;

// Records every request; answers a rewarded one in the next frame as told.
class FakeAds final : public engine::AdvertisingService {
public:
    void initialize() override { ++initialized; }
    void showInterstitial() override { ++interstitials; }
    // Holds one request at a time: a second one before the answer replaces the first, whose
    // handler is then never called.
    void showRewarded(RewardHandler h) override { pending = std::move(h); }
    void afterFrame(engine::World&) override {
        // The handler is taken out of pending before it runs, so a handler that asks for another
        // ad stores a new request which is not wiped afterwards. The answer stays set and serves
        // later requests too.
        if (pending && answer) std::exchange(pending, nullptr)(*answer, "House");
    }
    int initialized = 0;
    int interstitials = 0;
    std::optional<bool> answer;  // nullopt: never answers
    RewardHandler pending;
};

// The fields are plain numbers that a test may change at will: moving wall alone imitates a
// changed system time, and a new bootNumber a restart.
struct Clock {
    int64_t wall = int64_t{1798200000} * kSecond;
    int64_t boot = 50 * kSecond;
    int bootNumber = 1;
    // The functions read the fields at each call, so a change is seen at the next reading. They
    // hold this object's address, so it must not be moved while they are in use.
    engine::ClockSources sources() {
        return {[this] { return wall; }, [this] { return boot; },
                [this] { return "boot-" + std::to_string(bootNumber); }};
    }
};

struct MenuRig {
    using Saved = std::function<void(engine::PrefStore&)>;

    // A test may hand in its own store, for instance one already filled; with none, a fresh
    // in-memory store is used. The saved function runs on either, before the world is created, so
    // components find the values from their first moment.
    explicit MenuRig(const Saved& saved = {}, std::unique_ptr<engine::PrefStore> store = nullptr) {
        game::registerGameTypes();
        writeAssets();
        assets.emplace(dir.path());
        prefs = store ? std::move(store) : engine::makeMemoryPrefStore();
        // Calling an empty std::function throws, so the default has to be skipped.
        if (saved) saved(*prefs);
        // Keeps the lines, so that tests can search them with log.contains.
        log.setCapture(true);
        engine::WorldConfig config;
        config.assets = &*assets;
        config.prefs = prefs.get();
        config.log = &log;
        world.emplace(config);
        // Installed before build(), because the menu controller reads the free-box timer as soon
        // as it is added.
        engine::installClock(*world, clock.sources());
        auto fake = std::make_unique<FakeAds>();
        // The plain pointer is taken before the move; afterwards the world's side owns the service
        // and this is only a view of it.
        ads = fake.get();
        engine::installAdvertising(*world, std::move(fake));
        build();
    }

    // The clocks move before the step, so the frame already sees the new time. Each step is cut to
    // whole nanoseconds, 16,666,666, so sixty frames fall 40 ns short of a second on the clocks.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.wall += static_cast<int64_t>(kDt * 1e9);
            clock.boot += static_cast<int64_t>(kDt * 1e9);
            world->step(kDt);
        }
    }
    // Adding 0.5 rounds to the nearest frame; 2.05 s is 123 frames, even when the division comes
    // out slightly below that.
    void seconds(double s) { frames(static_cast<int>(s / kDt + 0.5)); }

    // The order of these members matters: the folder, assets, store and log are declared before
    // the world that uses them, so they are destroyed after it.
    testing_support::TempDir dir;
    std::optional<engine::Assets> assets;
    std::unique_ptr<engine::PrefStore> prefs;
    engine::Log log;
    std::optional<engine::World> world;
    Clock clock;
    FakeAds* ads = nullptr;

    game::UIMainScrip* menu = nullptr;
    game::UIFaderbug* fader = nullptr;
    engine::Image* overlay = nullptr;
    game::LootBoxScripControlle* loot = nullptr;
    game::ShopCharacterV2bug* shop = nullptr;
    // These have no initial value; build() sets every one of them before the constructor returns.
    engine::Object *mainPanel, *infoPanel, *shopPanel, *lootPanel, *popup, *popupReward, *popupFree,
        *badge, *menuSet, *mainCamera, *lootCamera, *lootSet, *road;
    engine::Text *timer, *badgeCount, *lootCount, *lootName;
    engine::Button* openButton = nullptr;

private:
    void writeAssets() {
        // "Drop" is declared here because the prize templates below carry it.
        dir.write("project.json", R"({"tags": ["Untagged", "MainCamera", "Player", "Drop"]})");
        dir.write("scenes/GamePlay.json", R"({"objects": [{"name": "RunMarker"}]})");
        // The file and the object share a name, which matters because the prize's name becomes
        // part of the saved key. "1" doubles as an index into the shop's characters.
        for (const char* skin : {"1", "SkinRare", "SkinEpic", "SkinLegend"})
            dir.write(std::string("templates/menu/") + skin + ".json",
                      std::string(R"({"name": ")") + skin + R"(", "tag": "Drop"})");
        for (const char* coins : {"250Coins", "500Coins", "1000Coins"})
            dir.write(std::string("templates/menu/") + coins + ".json",
                      std::string(R"({"name": ")") + coins + R"(", "tag": "Drop"})");
    }

    engine::Object& make(const char* name, engine::Object* parent = nullptr) {
        return world->createObject(name, parent);
    }
    engine::Text& text(const char* name, engine::Object* parent = nullptr) {
        return make(name, parent).addComponent<engine::Text>();
    }
    // Returns a reference to a template held by the assets, so nothing is created in the world
    // yet.
    engine::TemplateRef templ(const char* name) {
        return {&assets->templ(*world, std::string("menu/") + name)};
    }

    // Parts are made before whatever refers to them. Components are added first and their fields
    // filled afterwards, which is fine as long as nothing reads the fields before the first frame.
    void build() {
        engine::Object& fadeObj = make("Fader");
        overlay = &fadeObj.addComponent<engine::Image>();
        overlay->color = {0, 0, 0, 0};
        fader = &fadeObj.addComponent<game::UIFaderbug>();
        fader->img = overlay;

        mainPanel = &make("Main");
        infoPanel = &make("Info");
        shopPanel = &make("ShopPanel");
        lootPanel = &make("LootPanel");
        popup = &make("Popup");
        popupReward = &make("PopupReward", popup);
        popupFree = &make("PopupFree", popup);
        // A child of the main panel, like the timer, so both disappear when that panel is hidden.
        badge = &make("Badge", mainPanel);
        badgeCount = &text("BadgeCount", badge);
        timer = &text("Timer", mainPanel);
        menuSet = &make("MenuSet");
        mainCamera = &make("MenuCamera");
        lootCamera = &make("LootCamera");
        lootSet = &make("LootSet");
        road = &make("Road");
        // Hides its two children as well, though their own flags stay on.
        popup->setActive(false);

        // The loot box.
        auto& lb = make("LootBoxController").addComponent<game::LootBoxScripControlle>();
        loot = &lb;
        lb._250Coins = templ("250Coins");
        lb._500Coins = templ("500Coins");
        lb._1000Coins = templ("1000Coins");
        // With one skin per rarity, the name of a prize also tells which rarity was drawn.
        lb.itemsCommon = {templ("1")};
        lb.itemsRare = {templ("SkinRare")};
        lb.itemsEpic = {templ("SkinEpic")};
        lb.itemsLegendary = {templ("SkinLegend")};
        engine::Object& caption = make("Caption", lootPanel);
        lootName = &caption.addComponent<engine::Text>();
        lb.txtLootName = lootName;
        lb.shadowLoot = &caption.addComponent<engine::Shadow>();
        // The text, its shadow and the object to show or hide are all the same Caption object.
        lb.goTxtLootName = &caption;
        engine::Object& count = make("Count", lootPanel);
        lootCount = &count.addComponent<engine::Text>();
        lb.txtLootBoxCount = lootCount;
        lb.goTxtLootBoxCount = &count;
        lb.goButtonsTop = &make("ButtonsTop", lootPanel);
        lb.goButtonsDown = &make("ButtonsDown", lootPanel);
        lb.goButtonReward = &make("RewardButton", lootPanel);
        openButton = &make("Open", lootPanel).addComponent<engine::Button>();
        lb.btnOpenBox = openButton;
        lb.colorCommon = {0.8f, 0.8f, 0.8f, 1};
        lb.colorRare = {0.2f, 0.5f, 1, 1};
        lb.colorEpic = {0.7f, 0.2f, 0.9f, 1};
        lb.colorLegendary = {1, 0.7f, 0.1f, 1};

        // The shop: two characters.
        engine::Object& row = make("ShopRow", menuSet);
        auto& sc = row.addComponent<game::ShopCharacterV2bug>();
        shop = &sc;
        sc.factorSpace = 2;
        // Index 0 is free and index 1 costs 300; both start locked, so an unlocked flag seen later
        // comes from the saved values or the shop's own rules.
        sc.players = {{&make("Runner", &row), 0, false}, {&make("Skater", &row), 300, false}};
        sc.txtPlayerName = &text("ShopName", shopPanel);
        sc.txtButtonBUY = &text("ShopCaption", shopPanel);
        sc.txtPrice = &text("ShopPrice", shopPanel);
        sc.txtTotalCoin = &text("ShopCoins", shopPanel);
        sc.btnBuys = &make("ShopBuy", shopPanel).addComponent<engine::Button>();
        sc.ObjPrice = &make("ShopPriceTag", shopPanel);

        // The controller last: its awake reads the free-box timer.
        engine::Object& controller = world->createObject("MenuController");
        auto& m = controller.addComponent<game::UIMainScrip>();
        menu = &m;
        m.UI_fader = fader;
        m.obj_Main = mainPanel;
        m.obj_Info = infoPanel;
        m.obj_Shop = shopPanel;
        m.obj_UILootBox = lootPanel;
        m.obj_UINotification = popup;
        m.obj_UINotification_Reward = popupReward;
        m.obj_UINotification_LootBox = popupFree;
        m.obj_AmountBoxNotification = badge;
        m.objShop = menuSet;
        m.mainCamera = mainCamera;
        m.lootBoxCamera = lootCamera;
        m.lootBoxController = lootSet;
        m.road = road;
        m.txtTimerNewBox = timer;
        m.txtAmountBoxNotification = badgeCount;
        // The same instances the tests hold, so what the menu does to them can be checked through
        // loot and shop.
        m.lbController = loot;
        m.scController = shop;
    }
};

}  // namespace menurig
