#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace game {

// Destroys its own object `time` seconds after it starts (hit effects).
class ClasseEffectScrip : public engine::Component {
public:
    float time = 0;
    void start() override;
    bool recyclable() const override { return true; }
    static void reflect(engine::TypeBuilder<ClasseEffectScrip>& b);
};

}  // namespace game
