#pragma once
// The arena player's movement switch: it has no behaviour of its own. The
// player's health disables it on death, and ShooterMover, which does the
// walking and turning, stands still while it is disabled.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class PlayerMovement : public engine::Component {
public:
    static void reflect(engine::TypeBuilder<PlayerMovement>&) {}
};

}  // namespace game
