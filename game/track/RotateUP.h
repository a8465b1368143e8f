#pragma once
#include <cstdint>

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

private:
    // The frame's turn, kept while the frame time and axis stay (they
    // mostly do), so a frame turns by a product alone.
    bool turnMade_ = false;
    std::uint32_t turnStepBits_ = 0;
    bool turnAboutZ_ = true;
    engine::Quat turn_{1, 0, 0, 0};
};

}  // namespace game
