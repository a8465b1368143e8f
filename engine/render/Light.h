#pragma once
// A light. Directional: the sun, shining along its object's forward axis (a
// rotation of (50, 30, 0) shines down and ahead); the renderer's sun is the
// first enabled directional light, and with shadows on it casts them from a
// shadow map fitted to the main camera's view out to shadowDistance, fading out
// toward that distance. Point: lights what lies within `range` of its object,
// fading to nothing at `range`, and casts no shadow; the renderer draws the
// kMaxPointLights nearest the main camera.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderWorld.h"

namespace engine {

enum class LightType { Directional, Point };

inline constexpr int kMaxPointLights = 4;

class Light final : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1, 0.96f, 0.9f, 1};  // sRGB
    float intensity = 1;
    float range = 10;  // metres, a point light's reach
    bool shadows = true;
    float shadowDistance = 40;    // metres from the camera
    float shadowStrength = 0.7f;  // 0: no darkening, 1: no direct light at all in shadow

    ~Light() override { membership_.leave(*this); }
    void onEnable() override { membership_.join(*this); }
    void onDisable() override { membership_.leave(*this); }

    // The way the light travels, in the world.
    Vec3 direction() const;

    static void reflect(TypeBuilder<Light>& b);

private:
    friend class RenderWorld;
    RenderMembership<Light> membership_;
};

}  // namespace engine

LR_ENUM_NAMES(engine::LightType, {"Directional", 0}, {"Point", 1});
