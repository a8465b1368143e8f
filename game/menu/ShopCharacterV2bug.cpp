/*
 * Keeps the shop's balance, ownership and selection in step with the saved progress, and slides
 * the row of models to the one being viewed. StartShop loads everything and must run before the
 * clicks mean anything, since they work on the members it fills. Two indices drive the rest:
 * indexSelect is the character on view and selecCorrect the one chosen for play. The arrows move
 * only the first, clickBuy brings the second up to it, and UpdateUI derives the button and labels
 * from comparing them.
 */
#include "game/menu/ShopCharacterV2bug.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/Advertising.h"
#include "game/menu/DataGame.h"
#include "game/menu/SafeNumbers.h"

namespace game {

namespace {

// Sizes are compared first because std::equal reads as many characters from b as a holds. The
// casts to unsigned char are needed because tolower is undefined for negative char values.
bool equalsIgnoringCase(const std::string& a, const char* b) {
    const std::string_view bv(b);
    return a.size() == bv.size() && std::equal(a.begin(), a.end(), bv.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "True" or "False" in any letter case; empty is not owned. Anything else
// was never written by the game: not owned, and said once a read.
bool ownedByShop(engine::World& world, int index) {
    const std::string key = "Player_" + std::to_string(index);
    const std::string value = world.prefs().getString(key, "");
    if (value.empty() || equalsIgnoringCase(value, "False")) return false;
    if (equalsIgnoringCase(value, "True")) return true;
    // The quoted value is cut to 40 characters so that a corrupt entry cannot flood the log.
    world.log().write("shop: \"" + key + "\" holds \"" + value.substr(0, 40) +
                      "\", neither True nor False; the character counts as not owned");
    return false;
}

// Pads but never shortens: with 5 digits, 42 becomes "00042" and 123456 stays whole.
std::string zeroFilled(int value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", digits, value);
    return buf;
}

}  // namespace

void ShopCharacterV2bug::start() {
    StartShop();
}

// Static, so that other components can ask for the selection without a shop in the scene; with no
// current world it answers 0. The count is the caller's own list size, which keeps the result a
// usable index unless that list is empty.
int ShopCharacterV2bug::savedSelection(int characterCount) {
    engine::World* w = engine::World::current();
    const int saved = w ? w->prefs().getInt("SelectPlayer", 0) : 0;
    return saved >= 0 && saved < characterCount ? saved : 0;
}

engine::Vec3 ShopCharacterV2bug::pointAt(int i) const {
    if (i >= 0 && static_cast<size_t>(i) < point.size()) return point[static_cast<size_t>(i)];
    return point.empty() ? object().position() : point.front();
}

void ShopCharacterV2bug::StartShop() {
    const int count = static_cast<int>(players.size());
    coin = DataGame::LoadCoin();
    selecCorrect = savedSelection(count);
    // The stops are computed once, while the object still stands at its starting place. Later
    // calls find it slid along the row, and measuring again from there would shift every stop.
    const bool firstPreparation = point.empty();
    for (int i = 0; i < count; ++i) {
        CharacterData& c = players[static_cast<size_t>(i)];
        if (engine::Object* model = c.player.get())
            model->setLocalPosition({factorSpace * static_cast<float>(i), 0, 0});
        // Each stop cancels the model's offset in the row. With factorSpace 3 and the shop at x =
        // 10, the stops are 10, 7 and 4, so model 2, at local x 6, is shown at 4 + 6 = 10 when the
        // shop is neither rotated nor scaled.
        if (firstPreparation)
            point.push_back(object().position() -
                            engine::Vec3(factorSpace * static_cast<float>(i), 0, 0));
        // Character 0 is owned without any stored entry, so there is always one to fall back on.
        c.isUnLock = i == 0 || ownedByShop(world(), i);
    }
    // Opens on the selected character and jumps there without a slide.
    indexSelect = selecCorrect;
    object().setPosition(pointAt(indexSelect));
    UpdateUI();
}

// The button has three states: "Buy" for a locked character, "Select" for an owned one, and a
// disabled "Selected" for the current choice. The price tag shows only while the character is
// locked.
void ShopCharacterV2bug::UpdateUI() {
    if (players.empty()) return;
    const CharacterData& c = players[static_cast<size_t>(
        std::clamp(indexSelect, 0, static_cast<int>(players.size()) - 1))];
    if (engine::Text* t = txtPlayerName.get()) t->text = c.player ? c.player->name() : "";
    if (engine::Text* t = txtPrice.get()) t->text = " " + std::to_string(c.price);
    if (engine::Text* t = txtTotalCoin.get()) t->text = zeroFilled(coin, 5);
    engine::Button* button = btnBuys.get();
    engine::Text* caption = txtButtonBUY.get();
    if (c.isUnLock) {
        if (engine::Object* tag = ObjPrice.get()) tag->setActive(false);
        const bool selected = indexSelect == selecCorrect;
        if (caption) caption->text = selected ? "Selected" : "Select";
        if (button) button->setInteractable(!selected);
    } else {
        if (engine::Object* tag = ObjPrice.get()) tag->setActive(true);
        if (button) button->setInteractable(true);
        if (caption) caption->text = "Buy";
    }
}

// The index stops at the last character instead of wrapping round. The slide does the rest,
// refreshing the labels before it moves.
void ShopCharacterV2bug::clickRight() {
    indexSelect = std::min(indexSelect + 1, static_cast<int>(players.size()) - 1);
    startRoutine("MoveToPoint", MoveToPoint());
}

void ShopCharacterV2bug::clickLeft() {
    indexSelect = std::max(indexSelect - 1, 0);
    startRoutine("MoveToPoint", MoveToPoint());
}

engine::Routine ShopCharacterV2bug::MoveToPoint() {
    UpdateUI();
    while (true) {
        // The target is looked up again each frame, so a slide begun by an earlier click also
        // heads for the newest index.
        const engine::Vec3 target = pointAt(indexSelect);
        const engine::Vec3 position = object().position();
        if (glm::distance(position, target) <= 0.01f) break;
        // Covers a share of the remaining distance, so the slide slows as it arrives: a 0.02 s
        // frame moves 20% of the way. The cap at 1 makes a slow frame of 0.1 s or more land on the
        // target instead of overshooting it.
        const float f = std::min(10 * world().time().deltaTime, 1.0f);
        object().setPosition(position + (target - position) * f);
        co_await engine::nextFrame();
    }
    // Closes the last hundredth of a unit, which the loop leaves over.
    object().setPosition(pointAt(indexSelect));
}

// Buying and selecting are separate taps: the first on a locked character pays for it, and a
// second one makes it the choice for play. With too few coins nothing changes and the labels are
// simply redrawn.
void ShopCharacterV2bug::clickBuy() {
    if (players.empty()) return;
    indexSelect = std::clamp(indexSelect, 0, static_cast<int>(players.size()) - 1);
    CharacterData& c = players[static_cast<size_t>(indexSelect)];
    engine::PrefStore& prefs = world().prefs();
    if (c.isUnLock) {
        selecCorrect = indexSelect;
        prefs.setInt("SelectPlayer", indexSelect);
    } else if (coin >= c.price) {
        coin -= c.price;
        DataGame::SaveCoin(coin);
        c.isUnLock = true;
        const std::string key = "Player_" + std::to_string(indexSelect);
        prefs.setString(key, "True");
        // Stores the earlier choice, not the character just bought.
        prefs.setInt("SelectPlayer", selecCorrect);
        world().log().write("Buy : " + std::to_string(indexSelect) + " : " +
                            prefs.getString(key, ""));
    }
    UpdateUI();
}

// Resetting indexSelect also redirects a slide still under way, since that reads the index every
// frame. The labels are left alone because StartShop redraws them at the next opening.
void ShopCharacterV2bug::closeShop() {
    indexSelect = savedSelection(static_cast<int>(players.size()));
    object().setPosition(pointAt(indexSelect));
}

void ShopCharacterV2bug::GetMoreCoins() {
    engine::Ref<ShopCharacterV2bug> self(this);
    engine::advertisingOf(world()).showRewarded(
        [self](bool completed, const std::string& advertiser) {
            // The shop may be gone with its scene by the time the video closes.
            if (ShopCharacterV2bug* shop = self.get()) shop->CompleteMethod(completed, advertiser);
        });
}

void ShopCharacterV2bug::CompleteMethod(bool completed, const std::string& advertiser) {
    world().log().write("Closed rewarded from: " + advertiser + " -> Completed " +
                        (completed ? "True" : "False"));
    if (!completed) return;
    // The reward goes onto the stored balance, not the coin member, which dates from the last load
    // or purchase. The member is then set to the new total, so the next price check in clickBuy
    // sees the reward.
    const int total = addCoins(DataGame::LoadCoin(), 100);
    DataGame::SaveCoin(total);
    coin = total;
    if (engine::Text* t = txtTotalCoin.get()) t->text = std::to_string(total);
}

void ShopCharacterV2bug::CharacterData::reflect(engine::RecordBuilder<CharacterData>& b) {
    b.field("player", &CharacterData::player)
        .field("price", &CharacterData::price)
        .field("isUnLock", &CharacterData::isUnLock);
}

void ShopCharacterV2bug::reflect(engine::TypeBuilder<ShopCharacterV2bug>& b) {
    b.field("players", &ShopCharacterV2bug::players)
        .field("factorSpace", &ShopCharacterV2bug::factorSpace)
        .field("coin", &ShopCharacterV2bug::coin)
        .field("txtPlayerName", &ShopCharacterV2bug::txtPlayerName)
        .field("txtButtonBUY", &ShopCharacterV2bug::txtButtonBUY)
        .field("txtPrice", &ShopCharacterV2bug::txtPrice)
        .field("txtTotalCoin", &ShopCharacterV2bug::txtTotalCoin)
        .field("btnBuys", &ShopCharacterV2bug::btnBuys)
        .field("ObjPrice", &ShopCharacterV2bug::ObjPrice)
        .field("sfxButton", &ShopCharacterV2bug::sfxButton)
        .field("AD", &ShopCharacterV2bug::AD)
        .field("indexSelect", &ShopCharacterV2bug::indexSelect)
        .field("selecCorrect", &ShopCharacterV2bug::selecCorrect)
        .field("point", &ShopCharacterV2bug::point)
        .op("StartShop", &ShopCharacterV2bug::StartShop)
        .op("closeShop", &ShopCharacterV2bug::closeShop)
        .op("clickRight", &ShopCharacterV2bug::clickRight)
        .op("clickLeft", &ShopCharacterV2bug::clickLeft)
        .op("clickBuy", &ShopCharacterV2bug::clickBuy)
        .op("GetMoreCoins", &ShopCharacterV2bug::GetMoreCoins);
}

}  // namespace game
