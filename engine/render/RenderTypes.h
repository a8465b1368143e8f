#pragma once
// The render component types for scene files: ViewCamera, MeshRenderer,
// Light, RenderSettings, ParticleSystem and LineRenderer.

namespace engine {

// Registers the render components (called with the other engine types).
void registerRenderTypes();

}  // namespace engine
