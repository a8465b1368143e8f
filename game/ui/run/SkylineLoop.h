#pragma once
// The town beyond the street, laid end to end along the road ahead of a
// followed object (the run's camera). Each child of this object is one tile
// `tileLength` units long; every frame the tiles take the slots from just
// behind the followed object forward, each slot a tile length on from the
// last, so the town never runs out and, being fixed in the world while it is
// in view, streams past with the street. A run restarted in place finds its
// tiles laid round the camera's start again.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace game {

class SkylineLoop : public engine::Component {
public:
    engine::Ref<engine::Object> follow;  // whose z the tiles run ahead of
    float tileLength = 48;
    float behind = 24;  // how far behind `follow` a tile may still lie

    // After the camera has moved (put this object after the camera in the scene).
    void lateUpdate() override;
    void start() override { lateUpdate(); }

    // The z of the tile with this index among `count`, for a followed z.
    static float slotZ(size_t index, size_t count, float followZ, float tileLength, float behind);

    static void reflect(engine::TypeBuilder<SkylineLoop>& b);
};

}  // namespace game
