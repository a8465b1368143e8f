#pragma once
// The character shop: the characters' models stand in a row under this
// object, which slides so the one shown stands where the shop first stood.
// The player buys characters with coins, selects one for the next run (kept
// under "SelectPlayer"), and can watch a rewarded video for 100 coins.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/AssetRef.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

class ShopCharacterV2bug : public engine::Component {
public:
    struct CharacterData {
        engine::Ref<engine::Object> player;
        int price = 0;
        bool isUnLock = false;  // recomputed from the store at every preparation
        static void reflect(engine::RecordBuilder<CharacterData>& b);
    };

    std::vector<CharacterData> players;
    float factorSpace = 0;
    int coin = 0;
    engine::Ref<engine::Text> txtPlayerName;
    engine::Ref<engine::Text> txtButtonBUY;
    engine::Ref<engine::Text> txtPrice;
    engine::Ref<engine::Text> txtTotalCoin;
    engine::Ref<engine::Button> btnBuys;
    engine::Ref<engine::Object> ObjPrice;
    engine::AssetRef<engine::AudioClip> sfxButton;
    engine::Ref<engine::Object> AD;

    void start() override;

    // Reads the balance, the selection and who is owned; lines the row up and
    // shows the selected character.
    void StartShop();
    // Back to the saved selection at once: browsing leaves no trace.
    void closeShop();
    void clickRight();
    void clickLeft();
    // Selects an owned character, or buys the shown one when the coins suffice.
    void clickBuy();
    void GetMoreCoins();

    // The saved selection as an index of `players`: 0 for a value out of range.
    static int savedSelection(int characterCount);

    static void reflect(engine::TypeBuilder<ShopCharacterV2bug>& b);

private:
    void CompleteMethod(bool completed, const std::string& advertiser);
    void UpdateUI();
    engine::Routine MoveToPoint();
    // Where the shop stands to show character i (the first position when unknown).
    engine::Vec3 pointAt(int i) const;

    int indexSelect = 0;
    int selecCorrect = 0;
    std::vector<engine::Vec3> point;
};

}  // namespace game
