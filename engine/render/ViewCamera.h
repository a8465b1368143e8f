#pragma once
// A camera that the renderer draws the world through. The main camera is the
// enabled ViewCamera on an object tagged "MainCamera" (else the first enabled
// one); it also fits the shadow map. Every enabled camera is drawn, in order
// of `depth` (lowest first), each over what the ones before it drew.
//
// The camera looks along its object's forward axis (+z at rotation 0), with
// the object's x to the right of the screen and y up; see View.h for how the
// left-handed world reaches GL's clip space. GL-free: game code and headless
// tests use it to project points with no renderer at all.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/View.h"

namespace engine {

class ViewCamera final : public Component {
public:
    // What the camera's part of the screen starts from.
    enum class Clear { Sky = 0, SolidColor = 1, DepthOnly = 2 };

    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;   // metres
    float farClip = 200;     // metres; also the draw distance
    Clear clear = Clear::Sky;
    Color clearColor{0.53f, 0.75f, 0.92f, 1};  // for Clear::SolidColor
    float depth = 0;                           // drawing order among cameras

    ~ViewCamera() override { membership_.leave(*this); }
    void onEnable() override { membership_.join(*this); }
    void onDisable() override { membership_.leave(*this); }

    // The view for a screen of `aspect` (width / height).
    CameraView view(float aspect) const;
    // The aspect of the world's screen (Input::screenSize()).
    float screenAspect() const;
    // A world point in viewport coordinates (0..1, y up) and its distance in
    // front of the camera, for the world's screen.
    Vec3 worldToViewportPoint(const Vec3& world) const;
    // The same in screen pixels, y up (the frame of Input's pointer).
    Vec3 worldToScreenPoint(const Vec3& world) const;

    // The main camera of a world, or nullptr.
    static ViewCamera* main(World& world);

    static void reflect(TypeBuilder<ViewCamera>& b);

private:
    friend class RenderWorld;
    RenderMembership<ViewCamera> membership_;
};

}  // namespace engine

LR_ENUM_NAMES(engine::ViewCamera::Clear, {"Sky", 0}, {"SolidColor", 1}, {"DepthOnly", 2});
