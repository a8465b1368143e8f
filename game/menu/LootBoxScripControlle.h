#pragma once
// The loot-box screen: a tap opens a box (one fewer kept), the box's opening
// clip calls openLootBox, which draws a prize (a skin of one of four
// rarities, or coins for a skin already owned); the next tap collects it
// into saved progress. The open button is locked for 2 s after every tap.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/TemplateRef.h"
#include "engine/ui/Button.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"

namespace game {

class LootBoxScripControlle : public engine::Component {
public:
    enum class stateLoot { haveBox = 0, openBox = 1, noHaveBox = 2 };
    enum class Rarity { None = -1, Common = 0, Rare = 1, Epic = 2, Legendary = 3 };

    engine::Ref<engine::Animator> animLootBox;
    engine::Ref<engine::Animator> animCanvas;
    int rateCommon = 40;
    int rateRare = 75;
    int rateEpic = 95;
    int rateLegendary = 100;
    int lootBoxCount = 0;
    engine::TemplateRef _250Coins;
    engine::TemplateRef _500Coins;
    engine::TemplateRef _1000Coins;
    std::vector<engine::TemplateRef> itemsCommon;
    std::vector<engine::TemplateRef> itemsRare;
    std::vector<engine::TemplateRef> itemsEpic;
    std::vector<engine::TemplateRef> itemsLegendary;
    engine::Ref<engine::Text> txtLootName;
    engine::Ref<engine::Shadow> shadowLoot;
    engine::Ref<engine::Object> goTxtLootName;
    engine::Ref<engine::Text> txtLootBoxCount;
    engine::Ref<engine::Object> goTxtLootBoxCount;
    engine::Ref<engine::Object> goButtonsTop;
    engine::Ref<engine::Object> goButtonsDown;
    engine::Ref<engine::Object> goButtonReward;
    engine::Ref<engine::Button> btnOpenBox;
    engine::Color colorCommon{1, 1, 1, 1};
    engine::Color colorRare{1, 1, 1, 1};
    engine::Color colorEpic{1, 1, 1, 1};
    engine::Color colorLegendary{1, 1, 1, 1};
    stateLoot stateLoots = stateLoot::haveBox;
    // Our own: the chance of each rarity, worked out from the bounds the draw uses.
    engine::Ref<engine::Text> txtOdds;

    void start() override;

    // The watch-a-video button shows exactly while the advertising glue exists.
    void checkRewardVideo();
    // Opens a box, or collects the prize on display, by state.
    void clickOpenLoot();
    // Called by the box's opening clip: draws the prize and shows it.
    void openLootBox();
    void AddOneBox();
    // Count and state from the stored "lootbox".
    void UpdateLootBox();

    // The rarity a draw value in [0, 100) gives.
    Rarity rarityOf(int drawValue) const;
    // How many of the 100 draw values give each rarity.
    int chancePercent(Rarity r) const;
    // "Common 41% · Rare 35% · Epic 20% · Legendary 4%".
    std::string oddsText() const;

    static void reflect(engine::TypeBuilder<LootBoxScripControlle>& b);

private:
    void EnableButtonOpenBox();
    void lockButton();
    void collect();
    void showButtons(bool on);

    bool dropCoin = false;
};

}  // namespace game

LR_ENUM_NAMES(game::LootBoxScripControlle::stateLoot, {"haveBox", 0}, {"openBox", 1},
              {"noHaveBox", 2});
