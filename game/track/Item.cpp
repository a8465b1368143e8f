/*
 * Turns the runner's touch into an effect chosen by typeItem: coins and obstacles change the
 * shared GameAttribute, and power-ups are started on the ControlleScrip. Items are parked, not
 * destroyed, so a copy can be placed again. Moving and the magnet pull are routines that advance
 * once a frame. They are steered by two flags: itemActive keeps MovingItem going, and useAbsorb
 * holds HideObj off while UseAbsorb owns the item. Reset clears both.
 */
#include "game/track/Item.h"

#include "engine/anim/Animation.h"
#include "engine/core/World.h"
#include "game/audio/Soundbug.h"
#include "game/run/GameAttribute.h"
#include "game/runner/Camera.h"
#include "game/runner/ControlleScrip.h"
#include "game/track/ItemScrip.h"

namespace game {

namespace {
const engine::Vec3 kParking(-100, -100, -100);

// Without a Soundbug instance the item works silently.
void play(const char* name) {
    if (Soundbug* s = Soundbug::instance.get()) s->PlayingSound(name);
}
}  // namespace

void Item::start() {
    instance = this;
}

void Item::ItemGet() {
    GameAttribute* r = GameAttribute::gameAttribute.get();
    ControlleScrip* runner = ControlleScrip::instace.get();
    if (!r || r->deleyDetect) return;
    switch (typeItem) {
        case TypeItem::Coin:
            HitCoin();
            play("GetCoin");
            break;
        case TypeItem::Obstacle_Roll:
            // A rolling runner gets past with no damage, shake or sound; otherwise the case falls
            // through and counts as a plain obstacle.
            if (runner && runner->isRoll) break;
            [[fallthrough]];
        case TypeItem::Obstacle:
        case TypeItem::Moving_Obstacle:
            HitObstacle();
            play("HitOBJ");
            break;
        case TypeItem::ItemJump:
            if (runner) runner->JumpDouble(duration);
            powerUpTaken();
            break;
        case TypeItem::ItemSprint:
            if (runner) runner->Sprint(itemEffectValue, duration);
            powerUpTaken();
            break;
        case TypeItem::ItemMagnet:
            if (runner) runner->Magnet(duration);
            powerUpTaken();
            break;
        case TypeItem::ItemMultiply:
            if (runner) runner->Multiply(duration);
            // The factor is kept in the run state; HitCoin applies it only while the runner's
            // isMultiply is set.
            r->multiplyValue = itemEffectValue;
            powerUpTaken();
            break;
        default:
            break;
    }
}

void Item::powerUpTaken() {
    play("GetItem");
    HideObj();
    initEffect(effectHit);
}

void Item::HitCoin() {
    if (!GameAttribute::gameAttribute) return;
    GameAttribute& r = *GameAttribute::gameAttribute;
    ControlleScrip* runner = ControlleScrip::instace.get();
    // With scoreAdd 1 and multiplyValue 2 a coin adds 2 while the multiplier runs and 1 otherwise.
    // A missing runner counts as no multiplier.
    r.coin += scoreAdd * (runner && runner->isMultiply ? r.multiplyValue : 1.0f);
    initEffect(effectHit);
    HideObj();
}

void Item::HitObstacle() {
    if (!GameAttribute::gameAttribute) return;
    GameAttribute& r = *GameAttribute::gameAttribute;
    // An ageless run takes no damage and no shake, and the obstacle stays where it is.
    if (r.ageless) return;
    ControlleScrip* runner = ControlleScrip::instace.get();
    // A missing runner counts as not sprinting, so life is still taken.
    if (!runner || runner->timeSprint <= 0)
        r.life -= static_cast<float>(decreaseLife);
    else
        HideObj();  // a sprinting runner knocks the obstacle away
    if (Camera* cam = Camera::instace.get()) cam->ActiveShake();
}

void Item::initEffect(const engine::TemplateRef& effect) {
    ControlleScrip* runner = ControlleScrip::instace.get();
    if (!effect || !runner) return;
    engine::Object& body = runner->object();
    engine::Object& copy = world().instantiate(*effect, body.position(), engine::Quat(1, 0, 0, 0));
    copy.setParent(&body, true);
    // Done after parenting, so the half unit is measured in the runner's own space and the effect
    // moves along with it.
    copy.setLocalPosition(copy.localPosition() + engine::Vec3(0, 0.5f, 0));
}

void Item::HideObj() {
    // A coin being pulled is still moved by UseAbsorb, which parks it through Reset at the end;
    // parking it here would pull it away from that routine.
    if (useAbsorb) return;
    object().setParent(nullptr, true);
    object().setPosition(kParking);
    setOnStage(false);
}

void Item::setOnStage(bool on) {
    players_.clear();
    object().getComponentsInChildren(players_, true);
    for (engine::Animation* a : players_) a->offstage = !on;
}

void Item::UseMovingItem() {
    startRoutine("MovingItem", MovingItem());
}

engine::Routine Item::MovingItem() {
    // Reset ends this loop by clearing itemActive. The flag must be set by the time it is first
    // tested, or the routine ends at once.
    while (itemActive) {
        GameAttribute* r = GameAttribute::gameAttribute.get();
        // A pause holds the obstacle in place while the routine lives on; a missing GameAttribute
        // counts as not paused.
        if (!(r && r->pause)) {
            const engine::Vec3 back = -object().forward();
            object().setPosition(object().position() + back * speedMove * world().time().deltaTime);
        }
        co_await engine::nextFrame();
    }
}

engine::Routine Item::UseAbsorb(engine::Ref<engine::Object> targetObj) {
    useAbsorb = true;
    while (targetObj) {
        const float speed = GameAttribute::gameAttribute ? GameAttribute::gameAttribute->speed : 0;
        const engine::Vec3 to = targetObj->position();
        // Covers a share of the remaining distance that grows with the run speed: at speed 10 and
        // a 0.02 s frame it is 0.4, so a gap of 10 shrinks to 6, then 3.6. The target is read anew
        // each frame because it moves.
        object().setPosition(
            engine::lerp(object().position(), to, speed * 2 * world().time().smoothDeltaTime));
        // Steps that shrink with the gap need not land exactly on the target, so being within 0.6
        // counts as caught.
        if (glm::distance(object().position(), to) < 0.6f) {
            play("GetCoin");
            HitCoin();  // HideObj does nothing while useAbsorb is set
            co_await engine::nextFrame();
            break;
        }
        co_await engine::nextFrame();
    }
    // Also reached when the target is gone before the catch; the coin is then parked without being
    // counted.
    Reset();
    stopRoutines("UseAbsorb");
    co_await engine::nextFrame();
}

void Item::Reset() {
    itemActive = false;
    object().setPosition(kParking);
    object().setParent(nullptr, true);
    // Gives HideObj its effect back for the next use of this copy.
    useAbsorb = false;
    setOnStage(false);
}

void Item::reflect(engine::TypeBuilder<Item>& b) {
    b.field("scoreAdd", &Item::scoreAdd)
        .field("decreaseLife", &Item::decreaseLife)
        .field("itemID", &Item::itemID)
        .field("speedMove", &Item::speedMove)
        .field("duration", &Item::duration)
        .field("itemEffectValue", &Item::itemEffectValue)
        .field("itemRotate", &Item::itemRotate)
        .field("effectHit", &Item::effectHit)
        .field("itemActive", &Item::itemActive)
        .field("isEditing", &Item::isEditing)
        .field("targetPref", &Item::targetPref)
        .field("scenePath", &Item::scenePath)
        .field("colorPattern", &Item::colorPattern)
        .field("typeItem", &Item::typeItem)
        .field("useAbsorb", &Item::useAbsorb)
        .field("isSelect", &Item::isSelect)
        .field("point1", &Item::point1)
        .field("point2", &Item::point2)
        .field("point3", &Item::point3)
        .field("textZ", &Item::textZ)
        .field("textY", &Item::textY)
        .field("position1", &Item::position1)
        .field("position2", &Item::position2)
        .field("position3", &Item::position3)
        .field("distanceZ", &Item::distanceZ)
        .field("distanceY", &Item::distanceY)
        .op("ItemGet", &Item::ItemGet)
        .op("HitCoin", &Item::HitCoin)
        .op("HitObstacle", &Item::HitObstacle)
        .op("HideObj", &Item::HideObj)
        .op("UseMovingItem", &Item::UseMovingItem)
        .op("Reset", &Item::Reset);
}

}  // namespace game
