#pragma once
// Puts the solid pieces of a level (its walls and obstacles, whatever their
// layer as drawn, the floor's "Ground" aside) on the "Shootable" layer when
// it wakes, so shots stop at them rather than pass through to an enemy
// behind. Only the layer changes: they block movers and shape the
// navigation mesh as before.
//
// While it lives, what is on "Shootable" (the level, the enemies) is not
// paired with itself or with "Ground": only the player's touch is listened
// for, so a crowd pressed together would only cost pairs nobody reads.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class ShootableLevel : public engine::Component {
public:
    engine::Ref<engine::Object> level;

    void awake() override;
    void onDestroy() override;

    static void reflect(engine::TypeBuilder<ShootableLevel>& b);
};

}  // namespace game
