#pragma once
// The game's glue to the advertising service: initialises it once, lives
// across scene loads, and turns a completed rewarded video into the menu's
// reward popup. A second copy (the menu scene loaded again) removes itself.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace game {

class AdsScrip : public engine::Component {
public:
    std::string returnAD = "aguardando resposta";
    bool showBannerOnCloseInterstitial = false;
    bool TesteAD = false;
    engine::Ref<engine::Text> txt1;
    engine::Ref<engine::Text> txt2;

    inline static engine::Ref<AdsScrip> instance;

    void awake() override;
    void start() override;

    void ShowInterstitial();
    void ShowRewardBasedVideo();
    void OnRewardedVideoSuccess();

    static void reflect(engine::TypeBuilder<AdsScrip>& b);

private:
    void CompleteMethod(bool completed, const std::string& advertiser);

    std::string adUnitId;
    bool duplicate_ = false;
};

}  // namespace game
