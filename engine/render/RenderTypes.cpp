/*
 * Enters the render components in the type registry, each under a string equal to its class name;
 * the string is separate from the identifier, so renaming a class does not change it.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ViewCamera.h"

namespace engine {

void registerRenderTypes() {
    registerType<ViewCamera>("ViewCamera");
    registerType<MeshRenderer>("MeshRenderer");
    registerType<Light>("Light");
    registerType<RenderSettings>("RenderSettings");
    registerType<ParticleSystem>("ParticleSystem");
    registerType<LineRenderer>("LineRenderer");
}

}  // namespace engine
