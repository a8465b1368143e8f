#pragma once
// The runner's forward trigger: coins coming into range start to spin and
// moving obstacles start to run toward the runner.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace game {

class RotationScripCoin : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;
    static void reflect(engine::TypeBuilder<RotationScripCoin>&) {}
};

}  // namespace game
