#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace game {

// A running counter; nothing else reads it.
class AlphaScrip : public engine::Component {
public:
    float speedFade = 0;
    void update() override;
    bool recyclable() const override { return true; }
    static void reflect(engine::TypeBuilder<AlphaScrip>& b);

private:
    float count = 0;
};

}  // namespace game
