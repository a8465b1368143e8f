#pragma once
// The spawn marker's check: latches isCollision once the runner (the object
// tagged "Player") has reached the marker along z. The track generator clears
// the latch when it starts a recycle and moves headParent one floor ahead.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class ColliderSpawnScrip : public engine::Component {
public:
    bool isCollision = false;                // set when the runner reached the marker
    engine::Ref<engine::Object> headParent;  // the marker's root, set and moved by the generator
    std::string nameColliderHit;
    bool checkByName = false;
    bool checkByTag = false;
    float nextPos = 0;                   // z of headParent after its last move
    engine::Ref<engine::Object> player;  // the runner, found by its tag

    // Every frame: finds the runner first (nothing else that frame), then
    // latches once the runner's z is at or past this object's z.
    void update() override;

    static void reflect(engine::TypeBuilder<ColliderSpawnScrip>& b);
};

}  // namespace game
