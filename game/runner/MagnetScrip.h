#pragma once
// The runner's magnet zone: coins that enter it are pulled in.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"

namespace game {

class MagnetScrip : public engine::Component {
public:
    void onTriggerEnter(engine::Collider& other) override;
    static void reflect(engine::TypeBuilder<MagnetScrip>&) {}
};

}  // namespace game
