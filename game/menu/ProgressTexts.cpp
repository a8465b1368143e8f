/*
 * Reads two stored numbers afresh at every refresh and writes them into labels, skipping a label
 * that is not set; nothing is cached here.
 */
#include "game/menu/ProgressTexts.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"

namespace game {

void ProgressTexts::onEnable() {
    refresh();
}

void ProgressTexts::refresh() {
    engine::PrefStore& prefs = world().prefs();
    if (engine::Text* t = coinText.get()) t->text = std::to_string(prefs.getInt("Coin", 0));
    if (engine::Text* t = recordText.get())
        t->text = recordPrefix + recordLabel(prefs.getFloat("record", 0)) + recordSuffix;
}

// The first test is negated so that NaN, which fails every comparison, takes the "0" branch too.
std::string ProgressTexts::recordLabel(float record) {
    // A stored value the game never writes (NaN, negative, huge) still reads as a number.
    if (!(record > 0)) return "0";
    // Tested before the cast, because converting a float beyond the range of long long is
    // undefined: infinity reads as 2000000000, while 1234.9 floors to 1234.
    if (record >= 2e9f) return "2000000000";
    return std::to_string(static_cast<long long>(std::floor(record)));
}

void ProgressTexts::reflect(engine::TypeBuilder<ProgressTexts>& b) {
    b.field("coinText", &ProgressTexts::coinText)
        .field("recordText", &ProgressTexts::recordText)
        .field("recordPrefix", &ProgressTexts::recordPrefix)
        .field("recordSuffix", &ProgressTexts::recordSuffix)
        .op("refresh", &ProgressTexts::refresh);
}

}  // namespace game
