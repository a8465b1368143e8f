#pragma once
// The 3D renderer: draws a world's enabled cameras with OpenGL 3.3 core or
// OpenGL ES 3.0 (the same calls and shader sources serve both). Made by the
// app once its GL context is current, and destroyed while it still is.
//
// Each frame, render():
//   1. shadow map (High tier): the first enabled Light with shadows, fitted to
//      the main camera (depth only, from the casters in the light's box); in
//      the Fast tier instead the ground pieces near the camera whose still
//      casters changed are baked into their light textures (GroundShadow.h)
//   2. for each enabled ViewCamera, lowest depth first:
//        clear (sky gradient, a colour, or depth only)
//        opaque batches near to far, one instanced draw each: hemisphere
//          ambient, the sun with a filtered shadow compare, linear fog into
//          the sky
//        (Fast) the other casters flattened onto the ground, darkening it
//        the sky gradient at the far plane, where no mesh was drawn
//        blended batches, back to front
//        particles (camera-facing discs) and lines (camera-facing ribbons)
//   3. the overlay pass, if one is set (widgets), over the whole target
// An overlay that hides the whole view (OverlayPass::hidesView) skips 1 and 2.
// At most one frame is in flight: render() first waits for the last one.
// It draws into whatever framebuffer is bound when render() is called, over
// the whole of it (width x height pixels), through a multisampled buffer of
// its own unless told not to, and leaves that framebuffer bound. Colours are authored in sRGB;
// lighting, fog and blending of the sky happen in linear light and are encoded back for display.
//
// This header is GL-free: only the renderer's own sources include GL.
#include <memory>
#include <string>

#include "engine/render/RenderQuality.h"

namespace engine {

class World;
class GlProgramCache;

// Drawn last each frame, over the 3D view (the widget layer). On entry the
// target framebuffer is bound, the viewport is the whole target, depth test,
// depth writes and face culling are off, blending is on with
// (src alpha, 1 - src alpha) for colour and the target's alpha kept, and no
// program, vertex array or texture is bound. The pass may change any state;
// the renderer sets what it needs again next frame.
class OverlayPass {
public:
    virtual ~OverlayPass() = default;
    virtual void drawOverlay(World& world, int width, int height) = 0;
    // True when this frame's overlay covers the whole target with opaque
    // pixels: the renderer then draws no 3D view under it (no shadow map, no
    // camera), only the overlay.
    virtual bool hidesView(World& world, int width, int height) {
        (void)world, (void)width, (void)height;
        return false;
    }
};

struct RendererOptions {
    int shadowMapSize = 1024;  // texels a side
    // Multisampling of the 3D view: drawn into a buffer of this many samples
    // and resolved into the target (0 or 1: drawn straight into the target).
    // Capped by the driver; a driver that refuses turns it off, logged once.
    // Below 0: 4 on a GPU, none on a software rasteriser (llvmpipe and the
    // like), where every sample is tested and written on the CPU.
    int samples = -1;
    // The tier drawn with until the world asks for another
    // (RenderWorld::quality); Auto resolves by GL_RENDERER. The Fast tier
    // never multisamples.
    RenderQuality quality = RenderQuality::High;
    // The target is shown by a swap that waits until the frame is filled in
    // (GLX on a software rasteriser, under Xvfb say), so the driver's threads
    // cannot fill one frame while the next is set up. On a software rasteriser
    // the colour pass is then handed over every 8,000 triangles or so, and
    // they fill the first part while the rest is set up.
    bool swapWaits = false;
    // Where linked programs are kept between runs (GlProgram.h); null: each
    // run compiles them. Outlives the renderer.
    GlProgramCache* programs = nullptr;
};

// What the last render() did (for tests and benchmarks).
struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;        // colour passes, all cameras (sky, batches, particles, lines)
    int batches = 0;          // instanced mesh draws, all cameras
    int instances = 0;        // mesh instances drawn, all cameras
    int culled = 0;           // renderers outside a camera's view, summed over cameras
    int shadowDrawCalls = 0;  // High: into the shadow map; Fast: flattened casters
    int shadowCasters = 0;
    int particles = 0;
    int lineSegments = 0;
    bool viewHidden = false;                      // an overlay covered it all: no 3D view was drawn
    RenderQuality quality = RenderQuality::High;  // the tier drawn (never Auto)
    int groundBakes = 0;                          // Fast: light textures baked
    int pointLights = 0;                          // point lights drawn (the nearest the camera)
};

class Renderer {
public:
    // A renderer for the current GL context (desktop 3.3 core or later, or
    // ES 3.0 or later), or nullptr with *error set when the context falls
    // short or a shader does not build.
    static std::unique_ptr<Renderer> create(std::string* error,
                                            const RendererOptions& options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the world's frame into the bound framebuffer of width x height pixels.
    void render(World& world, int width, int height);

    // The overlay drawn after the 3D view each frame, or nullptr for none.
    // The pass must outlive its use here.
    void setOverlay(OverlayPass* overlay);

    const RenderStats& stats() const;
    // The context is OpenGL ES (the phone profile).
    bool es() const;
    // GL_RENDERER of the context, and the tier Auto resolves to on it.
    const std::string& glRenderer() const;
    RenderQuality tier() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
