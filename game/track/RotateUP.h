#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace game {

// Spins its object about its own z axis (or y) at 50 degrees per second.
class RotateUP : public engine::Component {
public:
    bool rotateZ = true;
    void update() override;
    static void reflect(engine::TypeBuilder<RotateUP>& b);
};

}  // namespace game
