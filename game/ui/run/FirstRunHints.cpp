#include "game/ui/run/FirstRunHints.h"

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PrefStore.h"
#include "game/run/GameAttribute.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/Item.h"

namespace game {

namespace {

using TypeItem = Item::TypeItem;
using Direction = ControlleScrip::DirectionInput;

constexpr float kLaneHalfWidth = 0.9f;

// The top of an obstacle's solid body, above its own origin.
float topOf(const engine::Object& o, std::vector<engine::BoxCollider*>& boxes) {
    boxes.clear();
    o.getComponentsInChildren(boxes);
    float top = 0;
    for (const engine::BoxCollider* b : boxes)
        if (!b->isTrigger) top = std::max(top, b->center.y + b->size.y / 2);
    return top;
}

}  // namespace

int FirstRunHints::moveFor(int typeItem, float topHeight, float low) {
    switch (static_cast<TypeItem>(typeItem)) {
        case TypeItem::Obstacle_Roll:
            return Roll;
        case TypeItem::Obstacle:
            return topHeight <= low ? Jump : Left | Right;
        case TypeItem::Moving_Obstacle:
            return Left | Right;
        default:
            return 0;
    }
}

std::string_view FirstRunHints::arrowFor(int move) {
    if (move == Jump) return "\u2191";
    if (move == Roll) return "\u2193";
    return "\u2190   \u2192";
}

std::string_view FirstRunHints::captionFor(int move, bool keys) {
    if (keys) {
        if (move == Jump) return "Press \u2191 to jump";
        if (move == Roll) return "Press \u2193 to roll";
        return "Press \u2190 or \u2192";
    }
    if (move == Jump) return "Swipe up to jump";
    if (move == Roll) return "Swipe down to roll";
    return "Swipe left or right";
}

void FirstRunHints::start() {
    const int stored = world().prefs().getInt(kPrefKey, 0);
    done_ = stored & AllMoves;
    // The track's items are pooled, so their count settles early; room for them
    // now keeps the frame free of allocations.
    items_.reserve(512);
    boxes_.reserve(16);
    if (arrow) arrow->text.reserve(32);
    if (caption) caption->text.reserve(32);
    show(0);
}

void FirstRunHints::show(int move) {
    shown_ = move;
    if (hint) hint->setActive(move != 0);
    if (move == 0) return;
    if (arrow) arrow->text = arrowFor(move);
    if (caption) caption->text = captionFor(move, keys_);
}

void FirstRunHints::lateUpdate() {
    if (done_ == AllMoves) {
        if (shown_) show(0);
        return;
    }
    ControlleScrip* runner = ControlleScrip::instace.get();
    const GameAttribute* run = GameAttribute::gameAttribute.get();
    if (!runner || !run) return;

    // ---- how the player steers: the wording follows the last way used.
    const engine::Input& in = world().input();
    const bool keys = keys_;
    if (in.getKeyDown(engine::Key::Left) || in.getKeyDown(engine::Key::Right) ||
        in.getKeyDown(engine::Key::Up) || in.getKeyDown(engine::Key::Down))
        keys_ = true;
    else if (in.pointerWentDown())
        keys_ = false;
    if (keys != keys_ && shown_) show(shown_);

    // ---- the moves the player makes, kept at once.
    int made = 0;
    switch (runner->directInputNow()) {
        case Direction::Left:
            made = Left;
            break;
        case Direction::Right:
            made = Right;
            break;
        case Direction::Up:
            made = Jump;
            break;
        case Direction::Down:
            made = Roll;
            break;
        default:
            break;
    }
    if (made && !(done_ & made)) {
        done_ |= made;
        world().prefs().setInt(kPrefKey, done_);
    }
    if (!run->isPlaying || run->pause || !(run->life > 0)) {
        if (shown_) show(0);
        return;
    }

    // ---- the nearest obstacle ahead in the runner's lane.
    const engine::Vec3 at = runner->object().position();
    const float lane = std::round(at.x / 1.8f) * 1.8f;
    items_.clear();
    world().findAllWithTag("Item", items_);
    float nearest = lookAhead;
    int need = 0;
    for (const engine::Object* o : items_) {
        // Where it lies first: most tagged objects are far off or parked, and
        // the component search is the dearer test.
        const engine::Vec3 p = o->position();
        const float ahead = p.z - at.z;
        if (ahead <= 0.5f || ahead >= nearest || std::abs(p.x - lane) > kLaneHalfWidth) continue;
        const Item* item = o->getComponent<Item>();
        if (!item) continue;
        // Only a plain obstacle's move depends on its height.
        const float top = item->typeItem == TypeItem::Obstacle ? topOf(*o, boxes_) : 0;
        const int move = moveFor(static_cast<int>(item->typeItem), top, lowObstacle);
        if (!move) continue;
        nearest = ahead;
        need = move;
    }
    // A hint only for a move not made yet; either way round will do for a lane.
    if (need == (Left | Right))
        need = (done_ & Left) && (done_ & Right) ? 0 : need;
    else if (done_ & need)
        need = 0;
    if (need != shown_) show(need);
}

void FirstRunHints::reflect(engine::TypeBuilder<FirstRunHints>& b) {
    b.field("hint", &FirstRunHints::hint)
        .field("arrow", &FirstRunHints::arrow)
        .field("caption", &FirstRunHints::caption)
        .field("lookAhead", &FirstRunHints::lookAhead)
        .field("lowObstacle", &FirstRunHints::lowObstacle);
    b.check([](FirstRunHints& h) {
        if (!(h.lookAhead > 0))
            throw engine::CheckFailure{"lookAhead", "the distance ahead is above 0"};
    });
}

}  // namespace game
