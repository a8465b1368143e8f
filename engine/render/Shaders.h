#pragma once
// The renderer's GLSL sources, written once for both targets: the renderer
// puts "#version 330 core" before them on desktop GL, and "#version 300 es"
// with precision statements on OpenGL ES. They use only what both have
// (no geometry or compute stages, no desktop-only built-ins).
namespace engine::shaders {

// Prepended to every source: version line and, on ES, default precisions.
const char* header(bool es);

extern const char* const litVertex;
extern const char* const litFragment;
extern const char* const shadowVertex;
extern const char* const shadowFragment;
extern const char* const planarShadowVertex;
extern const char* const planarShadowFragment;
extern const char* const skyVertex;
extern const char* const skyFragment;
extern const char* const particleVertex;
extern const char* const particleFragment;
extern const char* const lineVertex;
extern const char* const lineFragment;

}  // namespace engine::shaders
