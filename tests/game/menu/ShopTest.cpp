// The character shop on a small fixture: four characters 2 units apart in a
// row under the shop, its texts and main button.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/Advertising.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/menu/ShopCharacterV2bug.h"

namespace {

using game::ShopCharacterV2bug;

constexpr double kDt = 1.0 / 60.0;
// Away from the origin on all three axes, so a character left at a bare local offset would not
// pass for the one on show.
const engine::Vec3 kShopAt{5, 1, -3};

// Builds a world with one shop, wires every text and button it drives, and runs one frame, so a
// test begins with the shop already started. The optional callback fills the preferences
// beforehand.
struct ShopRig {
    explicit ShopRig(const std::function<void(engine::PrefStore&)>& saved = {}) {
        game::registerGameTypes();
        engine::WorldConfig config;
        config.log = &log;
        log.setCapture(true);
        // The world is built here and not in the member list because its config must first carry
        // the address of the log, with capture already switched on.
        world.emplace(config);
        // Saved values go in before the shop exists, since its start reads coins, ownership and
        // selection from them.
        if (saved) saved(world->prefs());
        engine::Object& shopObj = world->createObject("Shop");
        shopObj.setPosition(kShopAt);
        shop = &shopObj.addComponent<ShopCharacterV2bug>();
        shop->factorSpace = 2;
        const char* names[] = {"Runner", "Skater", "Punk", "Chef"};
        const int prices[] = {0, 500, 1000, 2500};
        for (int i = 0; i < 4; ++i) {
            engine::Object& model = world->createObject(names[i], &shopObj);
            shop->players.push_back({&model, prices[i], false});
        }
        auto text = [&](const char* n) {
            return &world->createObject(n).addComponent<engine::Text>();
        };
        name = text("Name");
        caption = text("Caption");
        price = text("Price");
        total = text("Total");
        button = &world->createObject("Buy").addComponent<engine::Button>();
        priceTag = &world->createObject("PriceTag");
        shop->txtPlayerName = name;
        shop->txtButtonBUY = caption;
        shop->txtPrice = price;
        shop->txtTotalCoin = total;
        shop->btnBuys = button;
        shop->ObjPrice = priceTag;
        // One frame lets the shop's start run, so tests can read the texts straight after
        // construction.
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->step(kDt);
    }
    // Which character stands where the shop first stood.
    std::string shown() const {
        // Neighbours are 2 units apart, so at most one character can be within the tolerance.
        // While the row is between two stops none may match, and the result is "(none)".
        for (const auto& c : shop->players)
            if (glm::distance(c.player->position(), kShopAt) < 1e-4f) return c.player->name();
        return "(none)";
    }
    engine::PrefStore& prefs() { return world->prefs(); }

    // Declared before the world, which holds a pointer to it. Members are destroyed in reverse
    // order, so the log outlives the world.
    engine::Log log;
    std::optional<engine::World> world;
    ShopCharacterV2bug* shop = nullptr;
    // These point into objects created through the world and are set only in the constructor body.
    // They must not be used once the world is gone.
    engine::Text *name, *caption, *price, *total;
    engine::Button* button;
    engine::Object* priceTag;
};

TEST(ShopCharacterV2bug, AFreshInstallShowsTheStarterSelectedAndTheRestForSale) {
    ShopRig rig;
    EXPECT_EQ(rig.shown(), "Runner");
    EXPECT_EQ(rig.name->text, "Runner");
    EXPECT_EQ(rig.caption->text, "Selected");
    EXPECT_FALSE(rig.button->interactable());
    EXPECT_FALSE(rig.priceTag->activeSelf());
    // The total is zero-filled to five digits, unlike the price below, whose text starts with a
    // space.
    EXPECT_EQ(rig.total->text, "00000");
    rig.shop->clickRight();
    // 120 frames are two seconds, enough for the slide to end. Before that shown() could still
    // return "(none)".
    rig.frames(120);
    EXPECT_EQ(rig.shown(), "Skater");
    EXPECT_EQ(rig.caption->text, "Buy");
    EXPECT_EQ(rig.price->text, " 500");
    EXPECT_TRUE(rig.button->interactable());
    EXPECT_TRUE(rig.priceTag->activeSelf());
}

TEST(ShopCharacterV2bug, OwnershipAndSelectionAsSaved) {
    // Each case gives the saved texts and numbers, then what the shop must make of them. Only
    // Punk, index 2, has its ownership varied, so opening on anyone but Runner needs both a valid
    // selection and that entry.
    struct Case {
        const char* what;
        std::string player2;
        int selectPlayer;
        bool owned2;
        const char* opensOn;
        bool logged;
    } cases[] = {
        {"owned", "True", 2, true, "Punk", false},
        {"letter case ignored", "tRUE", 0, true, "Runner", false},
        {"False", "False", 0, false, "Runner", false},
        {"garbage reads as not owned, said once", "yes please", 0, false, "Runner", true},
        {"a selection past the list is 0", "True", 9, true, "Runner", false},
        {"a negative selection is 0", "True", -3, true, "Runner", false},
    };
    for (const Case& c : cases) {
        ShopRig rig([&](engine::PrefStore& p) {
            p.setString("Player_2", c.player2);
            p.setInt("SelectPlayer", c.selectPlayer);
            p.setString("Player_0", "False");  // the starter is owned whatever its entry holds
        });
        EXPECT_EQ(rig.shop->players[2].isUnLock, c.owned2) << c.what;
        EXPECT_TRUE(rig.shop->players[0].isUnLock) << c.what;
        EXPECT_EQ(rig.shown(), c.opensOn) << c.what;
        EXPECT_EQ(rig.caption->text, "Selected") << c.what;
        // The count covers everything captured, so 1 means the unreadable entry was reported once
        // and nothing else was. A plain "False" and a selection out of range must pass silently.
        EXPECT_EQ(rig.log.captured().size(), c.logged ? 1u : 0u) << c.what;
        // The argument is the length of the list, which bounds the saved value: with 4 characters
        // 2 stays 2, while 9 and -3 both become 0.
        EXPECT_EQ(ShopCharacterV2bug::savedSelection(4), std::string(c.opensOn) == "Punk" ? 2 : 0);
    }
}

TEST(ShopCharacterV2bug, BuyingWithExactlyThePriceLeavesNothingAndASecondTapSelects) {
    // Skater costs 500, so this is the boundary case: 500 - 500 leaves 0, and the purchase must
    // still go through.
    ShopRig rig([](engine::PrefStore& p) { p.setInt("Coin", 500); });
    EXPECT_EQ(rig.total->text, "00500");
    rig.shop->clickRight();
    // No frame runs between the two clicks, so the purchase must act on the newly chosen index at
    // once and not wait for the slide to arrive.
    rig.shop->clickBuy();
    EXPECT_EQ(rig.prefs().getInt("Coin"), 0);
    EXPECT_EQ(rig.total->text, "00000");
    EXPECT_EQ(rig.prefs().getString("Player_1"), "True");
    EXPECT_EQ(rig.prefs().getInt("SelectPlayer"), 0) << "a purchase does not select";
    EXPECT_EQ(rig.caption->text, "Select");
    EXPECT_TRUE(rig.log.contains("Buy : 1 : True"));
    // The same button now takes its other path: the character is owned, so the tap saves the
    // selection and takes no coins.
    rig.shop->clickBuy();
    EXPECT_EQ(rig.prefs().getInt("SelectPlayer"), 1);
    EXPECT_EQ(rig.caption->text, "Selected");
    EXPECT_FALSE(rig.button->interactable());
}

TEST(ShopCharacterV2bug, TooFewCoinsBuyNothingButTheButtonStaysUsable) {
    // One coin short of Skater's 500, the largest amount that must still be refused.
    ShopRig rig([](engine::PrefStore& p) { p.setInt("Coin", 499); });
    rig.shop->clickRight();
    rig.shop->clickBuy();
    EXPECT_EQ(rig.prefs().getInt("Coin"), 499);
    // An empty string shows that no ownership entry was written at all, not even "False".
    EXPECT_EQ(rig.prefs().getString("Player_1"), "");
    EXPECT_EQ(rig.caption->text, "Buy");
    EXPECT_TRUE(rig.button->interactable());
}

TEST(ShopCharacterV2bug, TheRowSlidesToTheShownCharacterAndStopsAtItsEnds) {
    ShopRig rig;
    rig.shop->clickLeft();  // already first: stays, still slides and refreshes
    rig.frames(1);
    EXPECT_EQ(rig.shown(), "Runner");
    // From index 0 three taps reach the last index, 3. The other two must be ignored and not run
    // past the end or wrap round to Runner.
    for (int i = 0; i < 5; ++i) rig.shop->clickRight();  // quick taps head for one target
    rig.frames(1);
    EXPECT_EQ(rig.name->text, "Chef");
    EXPECT_NE(rig.shown(), "Chef") << "it slides, not jumps";
    // Three seconds, ample for a slide across all 6 units from Runner to Chef.
    rig.frames(180);
    EXPECT_EQ(rig.shown(), "Chef");
    // Several taps came before the slide could finish, so a slide that was replaced but never
    // ended would still be counted here.
    EXPECT_EQ(rig.world->runningRoutineCount(), 0u) << "every slide ends on the target";
    // Closing snaps back to the saved selection at once.
    rig.shop->closeShop();
    // Checked without stepping a frame, so a closing that merely started a slide would fail.
    // Nothing was bought or selected, which makes Runner the saved choice.
    EXPECT_EQ(rig.shown(), "Runner");
    // Preparing again keeps the points of the first preparation.
    rig.shop->StartShop();
    EXPECT_EQ(rig.shown(), "Runner");
}

// Answers a rewarded request in the next frame, as told.
class FakeAds final : public engine::AdvertisingService {
public:
    explicit FakeAds(bool completes) : completes_(completes) {}
    void initialize() override {}
    void showInterstitial() override {}
    // Only stores the handler. Calling it here would answer inside the request itself, before the
    // caller has returned.
    void showRewarded(RewardHandler h) override { pending_ = std::move(h); }
    void afterFrame(engine::World&) override {
        // The exchange empties the field before the handler runs, so each request is answered
        // once, and a new request made from within the handler is kept for the next frame.
        if (pending_) std::exchange(pending_, nullptr)(completes_, "House");
    }

private:
    bool completes_;
    RewardHandler pending_;
};

TEST(ShopCharacterV2bug, AWatchedVideoGrantsAHundredCoinsShownWithoutZeroFill) {
    // The first case adds 100 to 450 and shows 550 without leading zeros, while the refused video
    // leaves the zero-filled "00450". In the last, 2147483600 + 100 would pass the largest int, so
    // the sum must stop at 2147483647.
    struct Case {
        bool completes;
        int before, after;
        const char* line;
        const char* text;
    } cases[] = {
        {true, 450, 550, "Closed rewarded from: House -> Completed True", "550"},
        {false, 450, 450, "Closed rewarded from: House -> Completed False", "00450"},
        {true, 2147483600, 2147483647, "Closed rewarded from: House -> Completed True",
         "2147483647"},
    };
    for (const Case& c : cases) {
        ShopRig rig([&](engine::PrefStore& p) { p.setInt("Coin", c.before); });
        engine::installAdvertising(*rig.world, std::make_unique<FakeAds>(c.completes));
        rig.shop->GetMoreCoins();
        // The fake answers at the end of the first frame. The second gives anything that follows
        // from the answer time to run.
        rig.frames(2);
        EXPECT_EQ(rig.prefs().getInt("Coin"), c.after);
        // The shop's own count must move together with the saved one, because the shop could
        // otherwise show or spend a stale amount.
        EXPECT_EQ(rig.shop->coin, c.after);
        EXPECT_EQ(rig.total->text, c.text);
        EXPECT_TRUE(rig.log.contains(c.line));
    }
    // and a purchase right after can spend them.
    ShopRig rig([](engine::PrefStore& p) { p.setInt("Coin", 400); });
    // 400 + 100 is exactly Skater's price, so the purchase below succeeds only if it sees the
    // granted coins.
    engine::installAdvertising(*rig.world, std::make_unique<FakeAds>(true));
    rig.shop->GetMoreCoins();
    rig.frames(2);
    rig.shop->clickRight();
    rig.shop->clickBuy();
    EXPECT_EQ(rig.prefs().getString("Player_1"), "True");
    EXPECT_EQ(rig.prefs().getInt("Coin"), 0);
}

}  // namespace
