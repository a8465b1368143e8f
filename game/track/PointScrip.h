#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace game {

// A marker for the authoring view; it does nothing during a run.
class PointScrip : public engine::Component {
public:
    engine::Color color;
    bool recyclable() const override { return true; }
    static void reflect(engine::TypeBuilder<PointScrip>& b);
};

}  // namespace game
