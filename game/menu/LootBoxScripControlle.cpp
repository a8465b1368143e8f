/*
 * Runs the loot box screen: it spends a box, draws a prize and stores it. Two presses of the same
 * button drive it through stateLoots: the first takes a box from the prefs and triggers the
 * animations, the second collects. Between them openLootBox, reached through its registered
 * operation, puts the prize in the world and sets dropCoin, which tells collect whether to read
 * the prize's name as coins or as a skin. The draw, the odds text and the load check all use
 * rarityOf, so they agree on the bounds.
 */
#include "game/menu/LootBoxScripControlle.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/Assets.h"
#include "game/ads/AdsScrip.h"
#include "game/menu/DataGame.h"
#include "game/menu/SafeNumbers.h"

namespace game {

namespace {

// Every occurrence of `what` taken out of `s`.
std::string removeAll(std::string s, std::string_view what) {
    // The search resumes where the text was cut, so repeats are caught: "Skin(Clone)(Clone)" is
    // cut at 4 twice and leaves "Skin". `what` must not be empty, or the loop would match the same
    // spot forever.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
    return s;
}

// How long the open button stays dead after an accepted press, which keeps a double press from
// opening and collecting at once.
constexpr double kButtonLockSeconds = 2;

}  // namespace

void LootBoxScripControlle::start() {
    // Polled each second because AdsScrip sets its instance in its own start, which may come after
    // this one. The string must match the operation's name in reflect.
    invokeRepeating("checkRewardVideo", 0, 1);
}

void LootBoxScripControlle::checkRewardVideo() {
    if (engine::Object* button = goButtonReward.get())
        button->setActive(static_cast<bool>(AdsScrip::instance));
}

// Reloads the count from the prefs and sets the state from it. This overwrites openBox too, which
// is how collect ends an opened box.
void LootBoxScripControlle::UpdateLootBox() {
    lootBoxCount = world().prefs().getInt("lootbox", 0);
    stateLoots = lootBoxCount > 0 ? stateLoot::haveBox : stateLoot::noHaveBox;
    if (engine::Text* t = txtLootBoxCount.get())
        t->text = std::to_string(lootBoxCount) + " Loot Box";
    // Worked out from the bounds at each refresh, so the text follows them when they are changed.
    if (engine::Text* t = txtOdds.get()) t->text = oddsText();
}

void LootBoxScripControlle::lockButton() {
    if (engine::Button* b = btnOpenBox.get()) b->setInteractable(false);
    invoke("EnableButtonOpenBox", kButtonLockSeconds);
}

void LootBoxScripControlle::EnableButtonOpenBox() {
    if (engine::Button* b = btnOpenBox.get()) b->setInteractable(true);
}

void LootBoxScripControlle::showButtons(bool on) {
    for (const auto* ref : {&goButtonsDown, &goButtonsTop, &goTxtLootBoxCount})
        if (engine::Object* o = ref->get()) o->setActive(on);
}

void LootBoxScripControlle::clickOpenLoot() {
    switch (stateLoots) {
        case stateLoot::haveBox: {
            lockButton();
            engine::PrefStore& prefs = world().prefs();
            // A count of 3 becomes 2, while 0 or less becomes 0: the state may be older than the
            // saved count, and the result must not go negative.
            prefs.setInt("lootbox", std::max(prefs.getInt("lootbox", 0), 1) - 1);
            showButtons(false);
            if (engine::Animator* a = animCanvas.get()) a->setTrigger("openLoot");
            if (engine::Animator* a = animLootBox.get()) a->setTrigger("openLoot");
            // From here the next accepted press collects instead of spending another box.
            stateLoots = stateLoot::openBox;
            break;
        }
        case stateLoot::openBox:
            lockButton();
            collect();
            break;
        case stateLoot::noHaveBox:
            break;
    }
}

void LootBoxScripControlle::collect() {
    // With no prize on display (no row matched, or the clip never drew one)
    // there is nothing to store: the screen just goes back to its count.
    if (engine::Object* prize = world().findWithTag("Drop")) {
        // The cleaned name is what gets stored: "250Coins(Clone)" becomes "250Coins", and a skin's
        // name must end up equal to its template's objectName for the ownership test in
        // openLootBox to find it.
        prize->setName(removeAll(prize->name(), "(Clone)"));
        const std::string name = prize->name();
        engine::PrefStore& prefs = world().prefs();
        if (dropCoin) {
            const std::string digits = removeAll(name, "Coins");
            int amount = 0;
            const auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), amount);
            // The whole rest of the name must be a number: "250" passes, while an empty rest,
            // "250x", a negative or a value too large for int counts as 0 and is logged.
            if (ec != std::errc() || end != digits.data() + digits.size() || amount < 0) {
                world().log().write("loot box: the coin prize \"" + name +
                                    "\" names no amount; nothing added");
                amount = 0;
            }
            const int total = addCoins(DataGame::LoadCoin(), amount);
            DataGame::SaveCoin(total);
            world().log().write("Coins : " + std::to_string(total));
        } else {
            // The same key openLootBox reads; it takes any non-empty value as owned.
            const std::string key = "Player_" + name;
            prefs.setString(key, "True");
            world().log().write("Drop : " + name + " : " + prefs.getString(key, ""));
        }
        // Otherwise the next collect could find this prize again by its tag.
        world().destroy(*prize);
    }
    UpdateLootBox();
    showButtons(true);
    if (engine::Object* o = goTxtLootName.get()) o->setActive(false);
    if (engine::Animator* a = animLootBox.get()) a->setTrigger("closeDrop");
}

// Each bound is the last number of its rarity. With bounds 59, 84, 94 and 99, 59 is common, 60
// rare, 94 epic and 95 legendary. Equal neighbours leave the later rarity no numbers, and a number
// above the last bound draws nothing.
LootBoxScripControlle::Rarity LootBoxScripControlle::rarityOf(int a) const {
    if (0 <= a && a <= rateCommon) return Rarity::Common;
    if (rateCommon < a && a <= rateRare) return Rarity::Rare;
    if (rateRare < a && a <= rateEpic) return Rarity::Epic;
    if (rateEpic < a && a <= rateLegendary) return Rarity::Legendary;
    return Rarity::None;
}

// Counts over the same 0 to 99 that openLootBox draws from, so the count is the percentage: a
// common bound of 59 gives 60. Bounds above 99 add nothing.
int LootBoxScripControlle::chancePercent(Rarity r) const {
    int n = 0;
    for (int a = 0; a < 100; ++a) n += rarityOf(a) == r;
    return n;
}

// When the last bound is under 99 the four figures sum to less than 100; the rest is the chance of
// no prize.
std::string LootBoxScripControlle::oddsText() const {
    return "Common " + std::to_string(chancePercent(Rarity::Common)) + "%   Rare " +
           std::to_string(chancePercent(Rarity::Rare)) + "%   Epic " +
           std::to_string(chancePercent(Rarity::Epic)) + "%   Legendary " +
           std::to_string(chancePercent(Rarity::Legendary)) + "%";
}

void LootBoxScripControlle::openLootBox() {
    struct Row {
        const std::vector<engine::TemplateRef>* skins;
        const char* newCaption;
        const engine::TemplateRef* bundle;
        const char* bundleCaption;
        const engine::Color* colour;
    };
    // Indexed by the rarity's value, so the rows must keep the order of the enum.
    const Row rows[] = {
        {&itemsCommon, "New Skin!", &_1000Coins, "1000 Coins!", &colorCommon},
        {&itemsRare, "Rare Skin!", &_250Coins, "250 Coins!", &colorRare},
        {&itemsEpic, "Epic Skin!", &_500Coins, "500 Coins!", &colorEpic},
        {&itemsLegendary, "Legendary Skin!", &_1000Coins, "1000 Coins!", &colorLegendary},
    };
    const Rarity rarity = rarityOf(world().random().range(0, 100));
    // No prize is made and the caption keeps its former text; collect then finds nothing to store.
    if (rarity == Rarity::None) {
        if (engine::Object* o = goTxtLootName.get()) o->setActive(true);
        return;
    }
    const Row& row = rows[static_cast<int>(rarity)];
    // The load check keeps every drawable rarity's list non-empty.
    const engine::TemplateRef& skin = (*row.skins)[static_cast<size_t>(
        world().random().range(0, static_cast<int>(row.skins->size())))];
    // A skin already owned is swapped for its rarity's coin bundle, so a repeated draw still pays
    // something.
    const bool owned = !world().prefs().getString("Player_" + skin->objectName, "").empty();
    const engine::TemplateRef& prize = owned ? *row.bundle : skin;
    if (prize) world().instantiate(*prize);
    if (engine::Text* t = txtLootName.get()) t->text = owned ? row.bundleCaption : row.newCaption;
    // Must match the prize just made, since collect sees only the object's name.
    dropCoin = owned;
    if (engine::Shadow* s = shadowLoot.get()) s->effectColor = *row.colour;
    if (engine::Object* o = goTxtLootName.get()) o->setActive(true);
}

// The reward arrives through the video's callback in AdsScrip, not from here; without an ads
// component only the count is refreshed.
void LootBoxScripControlle::AddOneBox() {
    if (AdsScrip* ads = AdsScrip::instance.get()) ads->ShowRewardBasedVideo();
    UpdateLootBox();
}

namespace {

// Throws at the first problem, naming the field, so that openLootBox can index the lists and use
// the bundles without testing them.
void checkLootBox(LootBoxScripControlle& c) {
    using engine::CheckFailure;
    const int bounds[] = {c.rateCommon, c.rateRare, c.rateEpic, c.rateLegendary};
    const char* names[] = {"rateCommon", "rateRare", "rateEpic", "rateLegendary"};
    if (bounds[0] < 0)
        throw CheckFailure{"rateCommon", "must be at least 0, found " + std::to_string(bounds[0])};
    // Equal bounds pass and switch a rarity off; 60 followed by 50 fails.
    for (int i = 1; i < 4; ++i)
        if (bounds[i] < bounds[i - 1])
            throw CheckFailure{names[i], std::to_string(bounds[i]) + " is below " + names[i - 1] +
                                             " (" + std::to_string(bounds[i - 1]) +
                                             "): the bounds must not decrease"};
    struct List {
        const char* name;
        const std::vector<engine::TemplateRef>* items;
        LootBoxScripControlle::Rarity rarity;
        const char* bundleName;
        const engine::TemplateRef* bundle;
    };
    using R = LootBoxScripControlle::Rarity;
    // The pairing of list and bundle repeats the rows in openLootBox; change both together.
    const List lists[] = {
        {"itemsCommon", &c.itemsCommon, R::Common, "_1000Coins", &c._1000Coins},
        {"itemsRare", &c.itemsRare, R::Rare, "_250Coins", &c._250Coins},
        {"itemsEpic", &c.itemsEpic, R::Epic, "_500Coins", &c._500Coins},
        {"itemsLegendary", &c.itemsLegendary, R::Legendary, "_1000Coins", &c._1000Coins},
    };
    for (const List& l : lists) {
        // A rarity that cannot be drawn may have an empty list and no bundle.
        if (c.chancePercent(l.rarity) == 0) continue;
        if (l.items->empty())
            throw CheckFailure{l.name, "is empty, but the bounds give this rarity " +
                                           std::to_string(c.chancePercent(l.rarity)) +
                                           "% of the draws"};
        for (size_t i = 0; i < l.items->size(); ++i)
            if (!(*l.items)[i])
                throw CheckFailure{std::string(l.name) + "/" + std::to_string(i),
                                   "names no template"};
        // Needed even with a full list, because any skin in it can be drawn again once owned.
        if (!*l.bundle)
            throw CheckFailure{l.bundleName, std::string("names no template, but ") + l.name +
                                                 " can draw an owned skin"};
    }
}

}  // namespace

// The operation names are also used as strings by invoke and invokeRepeating above, so rename them
// in both places.
void LootBoxScripControlle::reflect(engine::TypeBuilder<LootBoxScripControlle>& b) {
    using L = LootBoxScripControlle;
    b.field("animLootBox", &L::animLootBox)
        .field("animCanvas", &L::animCanvas)
        .field("rateCommon", &L::rateCommon)
        .field("rateRare", &L::rateRare)
        .field("rateEpic", &L::rateEpic)
        .field("rateLegendary", &L::rateLegendary)
        .field("lootBoxCount", &L::lootBoxCount)
        .field("_250Coins", &L::_250Coins)
        .field("_500Coins", &L::_500Coins)
        .field("_1000Coins", &L::_1000Coins)
        .field("itemsCommon", &L::itemsCommon)
        .field("itemsRare", &L::itemsRare)
        .field("itemsEpic", &L::itemsEpic)
        .field("itemsLegendary", &L::itemsLegendary)
        .field("txtLootName", &L::txtLootName)
        .field("shadowLoot", &L::shadowLoot)
        .field("goTxtLootName", &L::goTxtLootName)
        .field("txtLootBoxCount", &L::txtLootBoxCount)
        .field("goTxtLootBoxCount", &L::goTxtLootBoxCount)
        .field("goButtonsTop", &L::goButtonsTop)
        .field("goButtonsDown", &L::goButtonsDown)
        .field("goButtonReward", &L::goButtonReward)
        .field("btnOpenBox", &L::btnOpenBox)
        .field("colorCommon", &L::colorCommon)
        .field("colorRare", &L::colorRare)
        .field("colorEpic", &L::colorEpic)
        .field("colorLegendary", &L::colorLegendary)
        .field("stateLoots", &L::stateLoots)
        .field("dropCoin", &L::dropCoin)
        .field("txtOdds", &L::txtOdds)
        .op("checkRewardVideo", &L::checkRewardVideo)
        .op("clickOpenLoot", &L::clickOpenLoot)
        .op("openLootBox", &L::openLootBox)
        .op("AddOneBox", &L::AddOneBox)
        .op("UpdateLootBox", &L::UpdateLootBox)
        .op("EnableButtonOpenBox", &L::EnableButtonOpenBox)
        .check(checkLootBox);
}

}  // namespace game
