/*
 * Publishes a started copy through the shared instance, and frees a copy by clearing its flag and
 * detaching it from its parent.
 */
#include "game/track/BuildingScrip.h"

#include "engine/core/Object.h"

namespace game {

void BuildingScrip::start() {
    instance = this;
}

void BuildingScrip::Reset() {
    buildingActive = false;
    object().setParent(nullptr);
}

void BuildingScrip::reflect(engine::TypeBuilder<BuildingScrip>& b) {
    b.field("buildingActive", &BuildingScrip::buildingActive)
        .field("buildIndex", &BuildingScrip::buildIndex);
    b.op("Reset", &BuildingScrip::Reset);
}

}  // namespace game
