#include "game/shooter/ShootableLevel.h"

#include <optional>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Assets.h"

namespace game {

void ShootableLevel::awake() {
    engine::Object* root = level.get();
    const std::optional<int> shootable = world().assets().layerByName("Shootable");
    const std::optional<int> ground = world().assets().layerByName("Ground");
    if (!root || !shootable) return;
    std::vector<engine::Collider*> colliders;
    root->getComponentsInChildren(colliders, true);
    for (engine::Collider* c : colliders) {
        engine::Object& o = c->object();
        if (c->isTrigger || (ground && o.layer() == *ground)) continue;
        o.setLayer(*shootable);
    }
}

void ShootableLevel::reflect(engine::TypeBuilder<ShootableLevel>& b) {
    b.field("level", &ShootableLevel::level);
}

}  // namespace game
