#pragma once
// Asks the platform for a frame rate once, before its first frame; not again.
// 0 is the platform's default, frames paced to the display (see Time.h).
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class SetFPSbug : public engine::Component {
public:
    int fpsTarget = 0;

    void start() override;

    static void reflect(engine::TypeBuilder<SetFPSbug>& b);
};

}  // namespace game
