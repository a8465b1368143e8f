#pragma once
// Shows the saved coin balance and best distance on the menu: filled from the
// store each time its object is shown, so a purchase in the shop or a run's
// record shows as soon as the main panel is back.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"

namespace game {

class ProgressTexts : public engine::Component {
public:
    engine::Ref<engine::Text> coinText;    // the balance "Coin", in plain decimal
    engine::Ref<engine::Text> recordText;  // the best distance "record", in whole units
    std::string recordPrefix = "Best ";
    std::string recordSuffix = " m";

    void onEnable() override;
    void refresh();

    // The record as shown: whole units, rounded down; nothing below 0.
    static std::string recordLabel(float record);

    static void reflect(engine::TypeBuilder<ProgressTexts>& b);
};

}  // namespace game
