// The advertising glue: one surviving copy, the rewarded loot-box video
// through the menu's popup, and the interstitial at every run's end.
#include <gtest/gtest.h>

#include "game/ads/AdsScrip.h"
#include "tests/game/menu/MenuRig.h"

using namespace menurig;

// Runs the component against the rig's ads service and reads the outcome off the log, the popup
// and the saved box count. A request starts at AddOneBox, and its answer comes back through
// AdsScrip to the menu's popup, so the component must have had a frame to start first. Tests that
// look at the popup take the free box beforehand, which leaves the popup to the video alone.
TEST(AdsScrip, TheFirstCopyInitialisesOnceAndSurvivesAndLaterCopiesRemoveThemselves) {
    MenuRig rig;
    engine::Object& first = rig.world->createObject("Ads");
    first.addComponent<game::AdsScrip>();
    rig.frames(1);
    EXPECT_EQ(game::AdsScrip::instance->object().name(), "Ads");
    EXPECT_TRUE(first.survivesSceneLoad());
    engine::Object& second = rig.world->createObject("Ads2");
    second.addComponent<game::AdsScrip>();
    engine::Ref<engine::Object> ref(&second);
    rig.frames(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(rig.ads->initialized, 1);
}

TEST(AdsScrip, AWatchedVideoShowsTheRewardPopupAnAbortedOneOnlyLogs) {
    struct Case {
        bool completed;
        const char* line;
        bool popup;
    } cases[] = {{true, "Closed rewarded from: House -> Completed True", true},
                 {false, "Closed rewarded from: House -> Completed False", false}};
    for (const Case& c : cases) {
        MenuRig rig;
        rig.world->createObject("Ads").addComponent<game::AdsScrip>();
        rig.frames(1);
        rig.menu->clickReceiveLootBox();  // the free box out of the way
        // The answer has to be set before the box is asked for; the test of a silent service
        // leaves it unset.
        rig.ads->answer = c.completed;
        rig.loot->AddOneBox();
        rig.frames(2);
        EXPECT_TRUE(rig.log.contains(c.line));
        EXPECT_EQ(rig.popup->activeSelf(), c.popup);
        EXPECT_EQ(rig.popupReward->activeSelf(), c.popup);
        // The 1 is the free box taken above, so a watched video has not yet added its own at this
        // point.
        EXPECT_EQ(rig.prefs->getInt("lootbox"), 1) << "the box comes with the popup's tap";
    }
}

TEST(AdsScrip, AServiceThatNeverAnswersGrantsNothingAndKeepsNobodyWaiting) {
    MenuRig rig;
    rig.world->createObject("Ads").addComponent<game::AdsScrip>();
    rig.frames(1);
    rig.menu->clickReceiveLootBox();
    rig.loot->AddOneBox();
    rig.seconds(5);
    EXPECT_FALSE(rig.popup->activeSelf());
    EXPECT_EQ(rig.prefs->getInt("lootbox"), 1);
}

TEST(AdsScrip, TheSuccessHookLogsAndShowsTheRewardPopup) {
    MenuRig rig;
    auto& ads = rig.world->createObject("Ads").addComponent<game::AdsScrip>();
    rig.frames(1);
    rig.menu->clickReceiveLootBox();
    // Called directly with no video requested, so the popup here depends on the hook alone.
    ads.OnRewardedVideoSuccess();
    EXPECT_TRUE(rig.log.contains("Ad Finished!  Respawning player!"));
    EXPECT_TRUE(rig.popupReward->activeSelf());
}
