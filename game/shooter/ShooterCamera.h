#pragma once
// The arena's follow camera: keeps `offset` from its target, easing toward
// it at `smoothing` (a share of the gap closed per second of game time), so
// the view glides after the player. It starts on the spot. Its rotation is
// the one authored.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class ShooterCamera : public engine::Component {
public:
    engine::Ref<engine::Object> target;
    engine::Vec3 offset{0, 14, -8};  // metres from the target
    float smoothing = 5;

    void start() override;
    void lateUpdate() override;

    static void reflect(engine::TypeBuilder<ShooterCamera>& b);
};

}  // namespace game
