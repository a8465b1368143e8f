#include "game/ads/AdsScrip.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/services/Advertising.h"
#include "game/menu/UIMainScrip.h"

namespace game {

void AdsScrip::awake() {
    if (AdsScrip* live = instance.get(); live && live != this) {
        duplicate_ = true;
        world().destroy(object());
    }
}

void AdsScrip::start() {
    // A duplicate is destroyed at the end of the frame it was made in, but
    // one made during a start step would still be started in it.
    if (duplicate_) return;
    engine::advertisingOf(world()).initialize();
    object().setSurvivesSceneLoad(true);
    instance = this;
}

void AdsScrip::ShowInterstitial() {
    engine::advertisingOf(world()).showInterstitial();
}

void AdsScrip::ShowRewardBasedVideo() {
    engine::Ref<AdsScrip> self(this);
    engine::advertisingOf(world()).showRewarded(
        [self](bool completed, const std::string& advertiser) {
            if (AdsScrip* glue = self.get()) glue->CompleteMethod(completed, advertiser);
        });
}

void AdsScrip::CompleteMethod(bool completed, const std::string& advertiser) {
    world().log().write("Closed rewarded from: " + advertiser + " -> Completed " +
                        (completed ? "True" : "False"));
    if (!completed) return;
    // The popup belongs to the menu; a video closing after the menu was left grants nothing.
    if (UIMainScrip* menu = UIMainScrip::instance.get()) menu->ReceiveADLootBox();
}

void AdsScrip::OnRewardedVideoSuccess() {
    world().log().write("Ad Finished!  Respawning player!");
    if (UIMainScrip* menu = UIMainScrip::instance.get()) menu->ReceiveADLootBox();
}

void AdsScrip::reflect(engine::TypeBuilder<AdsScrip>& b) {
    b.field("returnAD", &AdsScrip::returnAD)
        .field("showBannerOnCloseInterstitial", &AdsScrip::showBannerOnCloseInterstitial)
        .field("TesteAD", &AdsScrip::TesteAD)
        .field("adUnitId", &AdsScrip::adUnitId)
        .field("txt1", &AdsScrip::txt1)
        .field("txt2", &AdsScrip::txt2)
        .op("ShowInterstitial", &AdsScrip::ShowInterstitial)
        .op("ShowRewardBasedVideo", &AdsScrip::ShowRewardBasedVideo)
        .op("OnRewardedVideoSuccess", &AdsScrip::OnRewardedVideoSuccess);
}

}  // namespace game
