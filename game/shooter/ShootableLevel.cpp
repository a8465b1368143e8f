/*
 * Turns the layer pairing off on waking, then moves the level's solid colliders onto the shootable
 * layer, and turns the pairing on again on destruction. Both switches go through pairShootable,
 * which does nothing when the project lacks that layer.
 */
#include "game/shooter/ShootableLevel.h"

#include <optional>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Assets.h"

namespace game {

namespace {

void pairShootable(engine::World& world, bool paired) {
    const std::optional<int> shootable = world.assets().layerByName("Shootable");
    if (!shootable) return;
    // On the way out the world's physics may be gone already.
    engine::Physics* physics = paired ? world.system<engine::Physics>() : &engine::physicsOf(world);
    if (!physics) return;
    physics->setLayersPaired(*shootable, *shootable, paired);
    if (const std::optional<int> ground = world.assets().layerByName("Ground"))
        physics->setLayersPaired(*shootable, *ground, paired);
}

}  // namespace

void ShootableLevel::awake() {
    pairShootable(world(), false);
    engine::Object* root = level.get();
    const std::optional<int> shootable = world().assets().layerByName("Shootable");
    const std::optional<int> ground = world().assets().layerByName("Ground");
    if (!root || !shootable) return;
    std::vector<engine::Collider*> colliders;
    root->getComponentsInChildren(colliders, true);
    for (engine::Collider* c : colliders) {
        engine::Object& o = c->object();
        // Triggers and ground objects keep their layer; without a "Ground" layer only triggers are
        // skipped.
        if (c->isTrigger || (ground && o.layer() == *ground)) continue;
        o.setLayer(*shootable);
    }
}

void ShootableLevel::onDestroy() {
    // The pairing is set on the world's physics, not on this component, so it has to be undone
    // here.
    pairShootable(world(), true);
}

void ShootableLevel::reflect(engine::TypeBuilder<ShootableLevel>& b) {
    b.field("level", &ShootableLevel::level);
}

}  // namespace game
