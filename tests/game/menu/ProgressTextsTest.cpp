// The menu's balance and best distance, read from the store when shown.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "game/menu/ProgressTexts.h"

namespace {

// Each test or case makes a fresh one, so no stored value carries over from another.
struct Panel {
    Panel() {
        game::registerGameTypes();
        engine::Object& o = world.createObject("Main");
        coins = &world.createObject("Coins", &o).addComponent<engine::Text>();
        best = &world.createObject("Best", &o).addComponent<engine::Text>();
        // Made inactive, so filling happens when the panel is shown, as in a scene.
        o.setActive(false);
        texts = &o.addComponent<game::ProgressTexts>();
        // Set while the panel is still hidden, so both texts are in place when the first showing
        // fills them.
        texts->coinText = coins;
        texts->recordText = best;
        panel = &o;
    }
    engine::World world;
    engine::Object* panel = nullptr;
    engine::Text* coins = nullptr;
    engine::Text* best = nullptr;
    game::ProgressTexts* texts = nullptr;
};

// The values are stored before setActive(true), as the labels are filled at that moment; the
// checks follow without running a frame.
TEST(ProgressTexts, ShowsTheStoredBalanceAndRecordWhenItsPanelIsShown) {
    const struct {
        int coin;
        float record;
        const char* coins;
        const char* best;
    } cases[] = {
        {0, 0, "0", "Best 0 m"},               // fresh install
        {150, 1234.9f, "150", "Best 1234 m"},  // whole units, rounded down
        {99999, 0.4f, "99999", "Best 0 m"},
    };
    for (const auto& c : cases) {
        Panel p;
        p.world.prefs().setInt("Coin", c.coin);
        p.world.prefs().setFloat("record", c.record);
        p.panel->setActive(true);
        EXPECT_EQ(p.coins->text, c.coins);
        EXPECT_EQ(p.best->text, c.best);
    }
}

// The store changes only while the panel is off. The second showing must read it again, so 3000
// gives way to 2500 and 42.5 is cut to 42.
TEST(ProgressTexts, ABalanceSpentWhileHiddenShowsWhenThePanelComesBack) {
    Panel p;
    p.world.prefs().setInt("Coin", 3000);
    p.panel->setActive(true);
    p.world.step(1.0 / 60);
    EXPECT_EQ(p.coins->text, "3000");
    p.panel->setActive(false);
    p.world.prefs().setInt("Coin", 2500);
    p.world.prefs().setFloat("record", 42.5f);
    p.panel->setActive(true);
    EXPECT_EQ(p.coins->text, "2500");
    EXPECT_EQ(p.best->text, "Best 42 m");
}

// Converting NaN or an infinity straight to an integer is undefined in C++, so they need values of
// their own: NaN and negatives give 0, and infinity stops at 2000000000.
TEST(ProgressTexts, RecordsTheGameNeverWritesStillReadAsANumber) {
    const struct {
        float record;
        const char* label;
    } cases[] = {
        {-5, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "0"},
        {std::numeric_limits<float>::infinity(), "2000000000"},
        {7.99f, "7"},
    };
    for (const auto& c : cases) EXPECT_EQ(game::ProgressTexts::recordLabel(c.record), c.label);
}

}  // namespace
