// The menu controller on a small menu: start-up, panel changes on their
// timeline, the loot-box screen's swap of sets and cameras, and the free box
// on the tamper-resistant clock.
#include <gtest/gtest.h>

#include "tests/game/menu/MenuRig.h"

using namespace menurig;

TEST(UIMainScrip, StartShowsTheMainPanelOverTheStreetFadesInAndAsksForAnInterstitial) {
    MenuRig rig;
    rig.frames(2);
    EXPECT_EQ(game::UIMainScrip::instance.get(), rig.menu);
    for (engine::Object* on : {rig.mainPanel, rig.mainCamera, rig.menuSet, rig.road})
        EXPECT_TRUE(on->activeSelf()) << on->name();
    for (engine::Object* off :
         {rig.infoPanel, rig.shopPanel, rig.lootPanel, rig.lootSet, rig.lootCamera})
        EXPECT_FALSE(off->activeSelf()) << off->name();
    // Exactly one request, although two frames have run, so asking is part of the start and not of
    // every frame.
    EXPECT_EQ(rig.ads->interstitials, 1);
    EXPECT_GT(rig.overlay->color.a, 0.9f) << "the start fade begins opaque";
    rig.seconds(1.1);
    EXPECT_FLOAT_EQ(rig.overlay->color.a, 0);
    // A fully transparent overlay must also be switched off when the fade ends, not just left at
    // alpha 0.
    EXPECT_FALSE(rig.overlay->enabled());
}

TEST(UIMainScrip, EachClickSwapsPanelsAtSevenTenthsBehindTheFade) {
    // The clicks and the panel are held as member pointers because each case builds its own rig
    // after this table exists. One body can then drive all three screens.
    struct Case {
        void (game::UIMainScrip::*open)();
        void (game::UIMainScrip::*close)();
        engine::Object* MenuRig::*panelOf;
        const char* panel;
    } cases[] = {
        {&game::UIMainScrip::clickInfo_Open, &game::UIMainScrip::clickInfo_Close,
         &MenuRig::infoPanel, "Info"},
        {&game::UIMainScrip::clickShop_Open, &game::UIMainScrip::clickShop_Close,
         &MenuRig::shopPanel, "ShopPanel"},
        {&game::UIMainScrip::clickLootBox_Open, &game::UIMainScrip::clickLootBox_Close,
         &MenuRig::lootPanel, "LootPanel"},
    };
    for (const Case& c : cases) {
        MenuRig rig;
        // Waits out the start fade, which is over by 1.1 seconds, so the overlay values read below
        // come from the click alone.
        rig.seconds(1.5);
        engine::Object& panel = *(rig.*c.panelOf);
        (rig.menu->*c.open)();
        // 0.65 seconds is just short of the swap at 0.7, and the further 0.1 below lands just past
        // it. Together they pin the moment without relying on one exact frame.
        rig.seconds(0.65);
        EXPECT_TRUE(rig.mainPanel->activeSelf()) << c.panel;
        EXPECT_FALSE(panel.activeSelf()) << c.panel;
        rig.seconds(0.1);
        EXPECT_FALSE(rig.mainPanel->activeSelf()) << c.panel;
        EXPECT_TRUE(panel.activeSelf()) << c.panel;
        // At 0.75 seconds the panels have just changed places, so the overlay must still hide
        // everything. A fade-in that began at the swap would already be below 1.
        EXPECT_FLOAT_EQ(rig.overlay->color.a, 1) << "opaque through the fade-in's delay";
        rig.seconds(1.0);
        EXPECT_FLOAT_EQ(rig.overlay->color.a, 0) << c.panel;
        (rig.menu->*c.close)();
        // Closing follows the same timeline as opening, so 0.75 seconds is again just past the
        // swap.
        rig.seconds(0.75);
        EXPECT_TRUE(rig.mainPanel->activeSelf()) << c.panel;
        EXPECT_FALSE(panel.activeSelf()) << c.panel;
    }
}

TEST(UIMainScrip, TheLootBoxScreenTakesTheStreetsPlaceAndGivesItBack) {
    MenuRig rig([](engine::PrefStore& p) { p.setInt("lootbox", 0); });
    rig.frames(1);
    rig.menu->clickLootBox_Open();
    rig.seconds(0.75);
    for (engine::Object* on : {rig.lootCamera, rig.lootSet, rig.lootPanel})
        EXPECT_TRUE(on->activeSelf()) << on->name();
    for (engine::Object* off : {rig.road, rig.mainCamera, rig.menuSet})
        EXPECT_FALSE(off->activeSelf()) << off->name();
    EXPECT_EQ(rig.lootCount->text, "0 Loot Box");
    // The count text and the state must agree: with no boxes saved, opening the screen has to put
    // the loot controller in its empty state.
    EXPECT_EQ(rig.loot->stateLoots, game::LootBoxScripControlle::stateLoot::noHaveBox);
    rig.menu->clickLootBox_Close();
    rig.seconds(0.75);
    for (engine::Object* on : {rig.road, rig.mainCamera, rig.menuSet})
        EXPECT_TRUE(on->activeSelf()) << on->name();
    for (engine::Object* off : {rig.lootCamera, rig.lootSet, rig.lootPanel})
        EXPECT_FALSE(off->activeSelf()) << off->name();
}

TEST(UIMainScrip, ShopIsPreparedBeforeItsPanelShowsAndSnapsBackOnClose) {
    MenuRig rig([](engine::PrefStore& p) { p.setInt("Coin", 120); });
    rig.frames(1);
    rig.prefs->setInt("Coin", 777);  // changed since the shop's own start
    rig.menu->clickShop_Open();
    rig.seconds(0.75);
    // The shop had already read 120 in its own start, so 777 can only come from preparing it again
    // when the screen opens.
    EXPECT_EQ(rig.shop->coin, 777);
    rig.shop->clickRight();
    // Gives the row time to slide away from the first character. Otherwise the final position
    // check would pass without any snap back.
    rig.seconds(1);
    rig.menu->clickShop_Close();
    rig.seconds(0.75);
    EXPECT_NEAR(rig.shop->players[0].player->position().x, 0, 1e-4) << "back on the selected one";
}

TEST(UIMainScrip, PlayLoadsTheRunSceneAtSevenTenths) {
    MenuRig rig;
    rig.frames(1);
    rig.menu->clickPlay();
    rig.seconds(0.65);
    EXPECT_EQ(rig.world->sceneName(), "");
    rig.seconds(0.1);
    EXPECT_EQ(rig.world->sceneName(), "GamePlay");
    // Looks for an object of the loaded scene as well, since the scene name alone would not prove
    // that its contents arrived.
    EXPECT_NE(rig.world->find("RunMarker"), nullptr);
}

TEST(UIMainScrip, CountdownTextShowsHoursMinutesAndSecondsWithoutDays) {
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {11 * 3600 + 5 * 60 + 9.7, "Free Box 11:05:09"},
        {0.4, "Free Box 0:00:00"},
        {12 * 3600 - 0.001, "Free Box 11:59:59"},
        {25 * 3600 + 61, "Free Box 1:01:01"},
    };
    // Fractions are cut off, not rounded: 9.7 seconds read 09, and a millisecond under twelve
    // hours reads 11:59:59. Whole days are dropped: 25 hours and 61 seconds are 90061 seconds,
    // less 86400 leaves 3661, shown as 1:01:01. Hours are not padded, minutes and seconds are.
    for (const Case& c : cases) EXPECT_EQ(game::UIMainScrip::countdownText(c.seconds), c.text);
}

TEST(UIMainScrip, FirstLaunchOffersTheFreeBoxAndAClaimWaitsTwelveHoursOfRealTime) {
    MenuRig rig;
    rig.frames(1);
    EXPECT_TRUE(rig.popup->activeSelf()) << "due at once on a fresh install";
    EXPECT_TRUE(rig.popupFree->activeSelf());
    EXPECT_FALSE(rig.popupReward->activeSelf());
    // The claim must add the box and close the popup at once, as both are checked before another
    // frame runs. It also starts the twelve-hour wait.
    rig.menu->clickReceiveLootBox();
    EXPECT_EQ(rig.prefs->getInt("lootbox"), 1);
    EXPECT_FALSE(rig.popup->activeSelf());
    // The menu refreshes its countdown about once a second, so 1.05 seconds are sure to include a
    // refresh. The same step is used after each clock change below.
    rig.seconds(1.05);
    EXPECT_EQ(rig.timer->text, "Free Box 11:59:59");
    EXPECT_TRUE(rig.badge->activeSelf());
    EXPECT_EQ(rig.badgeCount->text, "1");
    // The player sets the device clock a day forward: no box.
    rig.clock.wall += 86'400 * kSecond;
    rig.seconds(1.05);
    EXPECT_FALSE(rig.popup->activeSelf());
    // Compares just the first twelve characters, up to the colon after the hour, so the seconds
    // that have passed do not matter.
    EXPECT_EQ(rig.timer->text.substr(0, 12), "Free Box 11:");
    // Twelve hours of real time later it is due.
    rig.clock.boot += 12 * 3600 * kSecond;
    rig.seconds(1.05);
    EXPECT_TRUE(rig.popup->activeSelf());
    EXPECT_TRUE(rig.popupFree->activeSelf());
}

TEST(UIMainScrip, WhileDueThePopupComesBackWithinASecondInItsFreeBoxVariant) {
    MenuRig rig;
    rig.frames(1);
    rig.popup->setActive(false);   // closed by other means
    // Switches the popup to its reward variant but adds no box, as the count of 0 below confirms.
    // The next refresh finds the free box still due and puts the free variant back.
    rig.menu->ReceiveADLootBox();  // and a video completed meanwhile
    EXPECT_TRUE(rig.popupReward->activeSelf());
    rig.seconds(1.05);
    EXPECT_TRUE(rig.popup->activeSelf());
    EXPECT_TRUE(rig.popupFree->activeSelf());
    EXPECT_FALSE(rig.popupReward->activeSelf());
    EXPECT_EQ(rig.prefs->getInt("lootbox"), 0) << "the video's box needs its own tap";
    rig.menu->clickReceiveLootBoxAD();
    EXPECT_EQ(rig.prefs->getInt("lootbox"), 1);
    // Had the reward tap restarted the free wait, an end time would be stored here. The default
    // "0" also covers a key that was never written.
    EXPECT_EQ(rig.prefs->getString("unbiasedTimer", "0"), "0") << "the free wait is untouched";
}

TEST(UIMainScrip, TheBadgeFollowsTheCountOnlyWhileTheMainPanelIsActive) {
    MenuRig rig([](engine::PrefStore& p) { p.setInt("lootbox", 2); });
    rig.frames(1);
    EXPECT_TRUE(rig.badge->activeSelf());
    EXPECT_EQ(rig.badgeCount->text, "2");
    rig.menu->clickInfo_Open();
    // One second takes the menu past the panel swap at 0.7, so the main panel is already inactive
    // when the count changes.
    rig.seconds(1);
    rig.prefs->setInt("lootbox", 0);
    // Long enough for at least one refresh, so an unchanged badge means the refresh skipped it and
    // not that none has run yet.
    rig.seconds(1.5);
    EXPECT_TRUE(rig.badge->activeSelf()) << "keeps its last state off the main panel";
    rig.menu->clickInfo_Close();
    rig.seconds(1.5);
    EXPECT_FALSE(rig.badge->activeSelf());
}

TEST(UIMainScrip, TheEndTimeIsSavedOnPauseAndQuitAndReadBackOnResume) {
    MenuRig rig;
    rig.frames(1);
    rig.menu->add60segundos();
    const std::string saved = rig.prefs->getString("unbiasedTimer");
    EXPECT_EQ(saved.front(), '-') << "a local time, stored as its negative binary form";
    // Overwrites the entry before the pause, and again before the quit, so a match with the
    // earlier text proves that each event wrote it anew.
    rig.prefs->setString("unbiasedTimer", "0");
    rig.world->broadcastAppPause(true);
    EXPECT_EQ(rig.prefs->getString("unbiasedTimer"), saved);
    rig.prefs->setString("unbiasedTimer", "0");
    rig.world->broadcastAppQuit();
    EXPECT_EQ(rig.prefs->getString("unbiasedTimer"), saved);
    // Resumed with the stored time cleared: due at once.
    rig.world->broadcastAppPause(false);
    rig.seconds(1.05);
    EXPECT_TRUE(rig.popup->activeSelf());
}

TEST(UIMainScrip, AStoredTimerTheGameNeverWritesReadsAsNotSet) {
    // A word, a decimal number, an empty text and a 20-digit number too large for 64 bits. Each
    // must count as no wait at all, with a log line naming the key, so a damaged entry cannot
    // withhold the free box.
    for (const char* text : {"soon", "12.5", "", "99999999999999999999"}) {
        MenuRig rig([&](engine::PrefStore& p) { p.setString("unbiasedTimer", text); });
        rig.frames(1);
        EXPECT_TRUE(rig.popup->activeSelf()) << "'" << text << "': due, not lost";
        EXPECT_TRUE(rig.log.contains("unbiasedTimer")) << text;
    }
}

TEST(UIMainScrip, ASecondMenuControllerRemovesItselfAndTheFirstStaysInstance) {
    MenuRig rig;
    rig.frames(1);
    engine::Object& second = rig.world->createObject("SecondMenu");
    second.addComponent<game::UIMainScrip>();
    // The handle turns false once its object is destroyed, which a raw pointer could not show. It
    // refers to the object and not the component, so the whole duplicate must go.
    engine::Ref<engine::Object> ref(&second);
    rig.frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(game::UIMainScrip::instance.get(), rig.menu);
}
