#pragma once
// A scene's look, on any one object: ambient light, linear distance fog and
// the sky gradient drawn behind everything. The first enabled one counts;
// with none, the defaults below hold.
//
// Ambient light comes from above in ambientSky and from below in
// ambientGround, blended by which way a surface faces. Fog thickens linearly
// from fogStart to fogEnd (metres from the camera); with fogFromSky its colour
// is the sky's in the fragment's direction, so distant things melt into the
// sky behind them, else fogColor. The sky runs from skyBottom below the
// horizon through skyHorizon to skyTop overhead.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderWorld.h"

namespace engine {

class RenderSettings final : public Component {
public:
    Color ambientSky{0.5f, 0.56f, 0.66f, 1};
    Color ambientGround{0.36f, 0.33f, 0.3f, 1};
    bool fog = true;
    bool fogFromSky = true;
    Color fogColor{0.75f, 0.85f, 0.95f, 1};
    float fogStart = 40;
    float fogEnd = 150;
    Color skyTop{0.28f, 0.56f, 0.92f, 1};
    Color skyHorizon{0.78f, 0.89f, 0.98f, 1};
    Color skyBottom{0.62f, 0.72f, 0.8f, 1};

    ~RenderSettings() override { membership_.leave(*this); }
    void onEnable() override { membership_.join(*this); }
    void onDisable() override { membership_.leave(*this); }

    // Settings that hold when a world has none.
    static const RenderSettings& defaults();

    static void reflect(TypeBuilder<RenderSettings>& b);

private:
    friend class RenderWorld;
    RenderMembership<RenderSettings> membership_;
};

}  // namespace engine
