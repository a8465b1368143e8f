// The loot-box screen: opening, the draw, collecting, the button lock, the
// counts, and the load check of its bounds and lists.
#include <gtest/gtest.h>

#include "engine/scene/SceneLoader.h"
#include "game/ads/AdsScrip.h"
#include "tests/game/menu/MenuRig.h"

using namespace menurig;
using L = game::LootBoxScripControlle;

// Each bound is the last value that still belongs to its rarity, so the cases sit on both sides of
// one: 40 is Common and 41 Rare, 75 is Rare and 76 Epic, 95 is Epic and 96 Legendary. The values
// tried span 0 to 99.
TEST(LootBox, DrawValuesPickTheirRarityByInclusiveUpperBounds) {
    L lb;
    struct Case {
        int value;
        L::Rarity rarity;
    } cases[] = {{0, L::Rarity::Common},     {40, L::Rarity::Common},   {41, L::Rarity::Rare},
                 {75, L::Rarity::Rare},      {76, L::Rarity::Epic},     {95, L::Rarity::Epic},
                 {96, L::Rarity::Legendary}, {99, L::Rarity::Legendary}};
    for (const Case& c : cases) EXPECT_EQ(lb.rarityOf(c.value), c.rarity) << c.value;
    // A chance is the number of values above the previous bound and up to the rarity's own: 0 to
    // 40 is 41 values, 41 to 75 is 35, 76 to 95 is 20 and 96 to 99 is 4.
    EXPECT_EQ(lb.oddsText(), "Common 41%   Rare 35%   Epic 20%   Legendary 4%");
    lb.rateLegendary = 97;  // 98 and 99 match no row
    EXPECT_EQ(lb.rarityOf(98), L::Rarity::None);
    // The share follows the bounds as they stand now: 96 and 97 are left, hence 2 where it was 4.
    EXPECT_EQ(lb.chancePercent(L::Rarity::Legendary), 2);
}

// Opens boxes until `done` says so, tapping as a player would (after the lock).
struct Opener {
    MenuRig& rig;
    // The rig builds no animation that could fire the event, so the second call stands in for the
    // clip. Without it the box is taken but no prize appears.
    void open() {
        rig.loot->clickOpenLoot();
        rig.loot->openLootBox();  // the opening clip's event
    }
    // The first wait outlasts the two-second lock, so that the tap counts as a collect. The frame
    // lets the prize's removal take effect, and the last wait lets a following open() start well
    // after this tap.
    void collect() {
        rig.seconds(2.05);
        rig.loot->clickOpenLoot();
        rig.frames(1);
        rig.seconds(2.05);
    }
};

TEST(LootBox, OpeningTakesABoxAndLocksTheButtonTwoSecondsCollectingStoresThePrize) {
    MenuRig rig([](engine::PrefStore& p) { p.setInt("lootbox", 1); });
    rig.frames(1);
    rig.loot->UpdateLootBox();
    EXPECT_EQ(rig.lootCount->text, "1 Loot Box");
    rig.loot->clickOpenLoot();
    // The box is taken from the store at the tap, before the draw has happened.
    EXPECT_EQ(rig.prefs->getInt("lootbox"), 0);
    EXPECT_EQ(rig.loot->stateLoots, L::stateLoot::openBox);
    EXPECT_FALSE(rig.openButton->interactable());
    EXPECT_FALSE(rig.loot->goButtonsTop->activeSelf());
    rig.loot->openLootBox();
    // The rig tags all its prize templates "Drop", so the tag finds whichever one was drawn.
    engine::Object* prize = rig.world->findWithTag("Drop");
    ASSERT_NE(prize, nullptr);
    const std::string name = prize->name();
    EXPECT_NE(name.find("(Clone)"), std::string::npos);
    // The two waits bracket the end of the lock: the button is still off after 1.9 s and on again
    // after 2.1 s.
    rig.seconds(1.9);
    EXPECT_FALSE(rig.openButton->interactable());
    rig.seconds(0.2);
    EXPECT_TRUE(rig.openButton->interactable());
    rig.loot->clickOpenLoot();
    rig.frames(1);
    EXPECT_EQ(rig.world->findWithTag("Drop"), nullptr) << "collected prizes are removed";
    // An instance carries its template's name plus "(Clone)". Cutting the suffix gives the id used
    // in the saved key, so "SkinRare(Clone)" is stored under "Player_SkinRare".
    const std::string id = name.substr(0, name.find("(Clone)"));
    EXPECT_EQ(rig.prefs->getString("Player_" + id), "True");
    EXPECT_TRUE(rig.log.contains("Drop : " + id + " : True"));
    EXPECT_EQ(rig.loot->stateLoots, L::stateLoot::noHaveBox);
    EXPECT_EQ(rig.lootCount->text, "0 Loot Box");
    EXPECT_TRUE(rig.loot->goButtonsTop->activeSelf());
    // With no boxes a tap does nothing.
    rig.seconds(2.1);
    rig.loot->clickOpenLoot();
    EXPECT_EQ(rig.prefs->getInt("lootbox"), 0);
    EXPECT_EQ(rig.loot->stateLoots, L::stateLoot::noHaveBox);
}

// Forty draws in a row check that the stored balance grows by exactly the bundle shown each time,
// starting from the seeded 5.
TEST(LootBox, AnOwnedSkinGivesItsRaritysBundleWhichAddsToTheSameBalance) {
    // Every skin owned ("False" too counts as owned here): every draw is coins.
    MenuRig rig([](engine::PrefStore& p) {
        p.setInt("lootbox", 40);
        p.setInt("Coin", 5);
        for (const char* s : {"1", "SkinRare", "SkinEpic", "SkinLegend"})
            p.setString(std::string("Player_") + s, s[0] == '1' ? "False" : "True");
    });
    rig.frames(1);
    Opener op{rig};
    int expected = 5;
    for (int i = 0; i < 40; ++i) {
        op.open();
        engine::Object* prize = rig.world->findWithTag("Drop");
        // Stops the test here when there is no prize, as the name is read through this pointer
        // below.
        ASSERT_NE(prize, nullptr);
        const std::string caption = rig.lootName->text;
        // stoi reads the leading digits and stops at the first letter, so "250Coins(Clone)" gives
        // 250. The caption and the expected balance are both checked against that amount.
        const int amount = std::stoi(prize->name());
        EXPECT_EQ(caption, std::to_string(amount) + " Coins!");
        expected += amount;
        op.collect();
        EXPECT_EQ(rig.prefs->getInt("Coin"), expected);
        EXPECT_TRUE(rig.log.contains("Coins : " + std::to_string(expected)));
    }
    EXPECT_EQ(rig.prefs->getString("Player_1"), "False") << "coins never mark a skin";
}

// "Player_1" is left unset, and this absence is what makes the skin new; a stored "False" would
// count as owned and give coins.
TEST(LootBox, ASkinNamedWithAShopIndexUnlocksThatCharacter) {
    MenuRig rig([](engine::PrefStore& p) {
        p.setInt("lootbox", 1);
        for (const char* s : {"SkinRare", "SkinEpic", "SkinLegend"})
            p.setString(std::string("Player_") + s, "True");
    });
    // The bound is inclusive, so at 99 it covers every value from 0 to 99 and the later rarities
    // get none.
    rig.loot->rateCommon = 99;  // only commons: the skin "1"
    rig.frames(1);
    Opener op{rig};
    op.open();
    EXPECT_EQ(rig.lootName->text, "New Skin!");
    op.collect();
    EXPECT_EQ(rig.prefs->getString("Player_1"), "True");
    // Called after the collect, so that the shop reads the key just saved. The id "1" is also the
    // index of the second character.
    rig.shop->StartShop();
    EXPECT_TRUE(rig.shop->players[1].isUnLock);
}

// The first tap takes one of the two boxes and the second takes none, so the count ends at 1 and
// the state falls back to haveBox.
TEST(LootBox, ACollectTapWithNoPrizeCollectsNothingAndShowsTheCount) {
    MenuRig rig([](engine::PrefStore& p) { p.setInt("lootbox", 2); });
    rig.frames(1);
    rig.loot->clickOpenLoot();  // the clip never calls openLootBox
    rig.seconds(2.05);
    const std::string coins = std::to_string(rig.prefs->getInt("Coin"));
    rig.loot->clickOpenLoot();
    EXPECT_EQ(std::to_string(rig.prefs->getInt("Coin")), coins);
    EXPECT_EQ(rig.loot->stateLoots, L::stateLoot::haveBox);
    EXPECT_EQ(rig.lootCount->text, "1 Loot Box");
    EXPECT_TRUE(rig.loot->goTxtLootBoxCount->activeSelf());
}

// The count goes from 1 to 0 at the opening, to 1 with the claimed box, and to 0 again at the last
// tap. That tap opens a box because the claim has replaced the openBox state, which would have
// made it a collect.
TEST(LootBox, ARefreshWhileAPrizeIsShownSetsTheStateFromTheCount) {
    MenuRig rig([](engine::PrefStore& p) { p.setInt("lootbox", 1); });
    rig.frames(1);
    Opener op{rig};
    op.open();
    rig.menu->clickReceiveLootBoxAD();  // a box claimed from the popup meanwhile
    EXPECT_EQ(rig.loot->stateLoots, L::stateLoot::haveBox);
    rig.seconds(2.05);
    rig.loot->clickOpenLoot();  // opens the next box; the prize shown is not collected
    EXPECT_EQ(rig.prefs->getInt("lootbox"), 0);
    EXPECT_EQ(rig.loot->stateLoots, L::stateLoot::openBox);
}

TEST(LootBox, TheVideoButtonShowsExactlyWhileTheGlueExists) {
    MenuRig rig;
    rig.frames(1);
    engine::Object* reward = rig.loot->goButtonReward.get();
    EXPECT_FALSE(reward->activeSelf());
    engine::Object& glue = rig.world->createObject("Ads");
    glue.addComponent<game::AdsScrip>();
    // The button may follow the glue with a delay, so the test allows just over a second after
    // each change before it looks.
    rig.seconds(1.05);
    EXPECT_TRUE(reward->activeSelf());
    rig.world->destroy(glue);
    rig.seconds(1.05);
    EXPECT_FALSE(reward->activeSelf());
}

// A field left out keeps its default. That is why a rateRare of 30 alone is out of order: it falls
// below the default rateCommon of 40.
TEST(LootBox, BoundsOutOfOrderOrAnEmptyDrawableListAreRefusedAtLoad) {
    struct Case {
        const char* fields;
        const char* fault;
    } cases[] = {
        {R"("rateRare": 30, "itemsCommon": ["menu/1"], "itemsRare": ["menu/SkinRare"])",
         "rateRare"},
        {R"("rateCommon": -1)", "rateCommon"},
        {R"("itemsCommon": [], "itemsRare": ["menu/SkinRare"])", "itemsCommon"},
        {R"("itemsCommon": ["menu/1"], "itemsRare": ["menu/SkinRare"], "itemsEpic": ["menu/SkinEpic"],
            "itemsLegendary": [])",
         "itemsLegendary"},
    };
    for (const Case& c : cases) {
        MenuRig rig;
        // The case's fields are spliced into an otherwise complete component, so that the coin
        // bundles cannot be what the load refuses.
        rig.dir.write(
            "scenes/Bad.json",
            std::string(
                R"({"objects": [{"name": "LB", "components": [{"type": "LootBoxScripControlle", )") +
                R"("_250Coins": "menu/250Coins", "_500Coins": "menu/500Coins", "_1000Coins": "menu/1000Coins", )" +
                c.fields + "}]}]}");
        try {
            rig.world->loadSceneNow("Bad");
            // Reached only when the load did not throw, which is the failure here.
            ADD_FAILURE() << c.fields << " was accepted";
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(e.file(), "scenes/Bad.json");
            // The error's path has to name the field at fault, so that a scene's author can find
            // it.
            EXPECT_NE(e.path().find(c.fault), std::string::npos) << e.what();
        }
    }
    // Legendary made undrawable by the bounds needs no list.
    MenuRig rig;
    // A rateLegendary of 95 equals the default bound of Epic, which leaves no value for Legendary.
    // Equal bounds are accepted, and itemsLegendary can be left out.
    rig.dir.write("scenes/Good.json",
                  R"({"objects": [{"name": "LB", "components": [{"type": "LootBoxScripControlle",
                      "rateLegendary": 95, "_250Coins": "menu/250Coins", "_500Coins": "menu/500Coins",
                      "_1000Coins": "menu/1000Coins", "itemsCommon": ["menu/1"],
                      "itemsRare": ["menu/SkinRare"], "itemsEpic": ["menu/SkinEpic"]}]}]})");
    EXPECT_NO_THROW(rig.world->loadSceneNow("Good"));
}
