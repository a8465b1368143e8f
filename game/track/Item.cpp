#include "game/track/Item.h"

namespace game {

void Item::start() {
    instance = this;
}

void Item::reflect(engine::TypeBuilder<Item>& b) {
    b.field("scoreAdd", &Item::scoreAdd)
        .field("decreaseLife", &Item::decreaseLife)
        .field("itemID", &Item::itemID)
        .field("speedMove", &Item::speedMove)
        .field("duration", &Item::duration)
        .field("itemEffectValue", &Item::itemEffectValue)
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
        .field("distanceY", &Item::distanceY);
}

}  // namespace game
