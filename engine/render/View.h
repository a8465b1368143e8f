#pragma once
// Camera and shadow views: the matrices the renderer draws with, and the
// frustum it culls against. GL-free math.
//
// Handedness: the world is left-handed (x right, y up, z forward) and so is
// view space: a camera at rotation (0, 0, 0) looks along +z with +x to the
// right of the screen and +y up. The view matrix is the plain inverse of the
// camera's pose (no axis flip), and the projection is a left-handed
// perspective (glm::perspectiveLH_NO) that puts view z = near at clip depth -1
// and z = far at +1, GL's clip range. Because nothing is mirrored, the
// renderer takes clockwise triangles as front faces (see Mesh.h).
#include "engine/core/Math.h"

namespace engine {

struct CameraView {
    Mat4 view{1};
    Mat4 projection{1};
    Mat4 viewProjection{1};
    Vec3 position{0};
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};
    float fovYRadians = 1;
    float aspect = 1;  // width / height
    float nearClip = 0.1f;
    float farClip = 200;
};

// A view from a pose (the camera object's world position and rotation; its
// scale plays no part).
CameraView makeCameraView(const Vec3& position, const Quat& rotation, float fieldOfViewDegrees,
                          float aspect, float nearClip, float farClip);

// A world point in viewport coordinates: x and y from 0 (left, bottom) to 1
// (right, top), z the distance in front of the camera along its forward axis
// (negative behind it).
Vec3 worldToViewport(const CameraView& v, const Vec3& world);

// Six planes, normals pointing inwards, from a view-projection matrix with
// GL's clip range.
struct Frustum {
    Vec4 planes[6];
    static Frustum fromMatrix(const Mat4& viewProjection);
    bool intersectsSphere(const Vec3& centre, float radius) const;
};

// The orthographic view of a directional light's shadow map, fitted around
// the part of the camera's view out to `distance` and snapped to whole
// texels so that the shadows hold still while the camera moves.
struct ShadowView {
    Mat4 viewProjection{1};
    Vec3 direction{0, -1, 0};  // the way the light travels
    float texelWorldSize = 0;  // metres a shadow-map texel covers
    float distance = 0;        // shadows fade out toward this far from the camera
};
// `reachBehind` is how far behind the fitted region (toward the light) casters
// still throw shadows into it.
ShadowView fitShadow(const CameraView& camera, const Vec3& lightDirection, float distance,
                     int mapSize, float reachBehind = 60);

}  // namespace engine
