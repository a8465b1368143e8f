#pragma once
// A drawn polyline of constant width (the arena's gun line): a flat ribbon
// through `positions` that always faces the camera, in one colour, unlit but
// fogged. Positions are world points, or with useWorldSpace off points in the
// object's space. Fewer than two positions draw nothing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderWorld.h"

namespace engine {

class LineRenderer final : public Component {
public:
    std::vector<Vec3> positions;
    float width = 0.05f;  // metres
    Color color{1, 1, 1, 1};
    bool useWorldSpace = true;

    ~LineRenderer() override { membership_.leave(*this); }
    void onEnable() override { membership_.join(*this); }
    void onDisable() override { membership_.leave(*this); }

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with copies of the last point (or the origin), or cuts.
    void setPositionCount(int count);
    // Index out of range is a programmer's mistake (asserted).
    void setPosition(int index, const Vec3& p);
    void setPositions(const std::vector<Vec3>& points) { positions = points; }
    // Point i in the world.
    Vec3 worldPosition(size_t i) const;

    static void reflect(TypeBuilder<LineRenderer>& b);

private:
    friend class RenderWorld;
    RenderMembership<LineRenderer> membership_;
};

}  // namespace engine
