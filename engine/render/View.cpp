#include "engine/render/View.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

CameraView makeCameraView(const Vec3& position, const Quat& rotation, float fieldOfViewDegrees,
                          float aspect, float nearClip, float farClip) {
    CameraView v;
    const Quat r = glm::normalize(rotation);
    v.position = position;
    v.forward = forwardOf(r);
    v.right = rightOf(r);
    v.up = upOf(r);
    v.fovYRadians = glm::radians(fieldOfViewDegrees);
    v.aspect = aspect > 0 ? aspect : 1;
    v.nearClip = nearClip;
    v.farClip = farClip;
    // The inverse of a rotation and a translation; view space keeps the
    // world's left-handed axes, so no flip is needed before the LH projection.
    const glm::mat3 rt = glm::transpose(glm::mat3_cast(r));
    v.view = Mat4(rt);
    v.view[3] = Vec4(-(rt * position), 1);
    v.projection = glm::perspectiveLH_NO(v.fovYRadians, v.aspect, nearClip, farClip);
    v.viewProjection = v.projection * v.view;
    return v;
}

Vec3 worldToViewport(const CameraView& v, const Vec3& world) {
    const Vec4 clip = v.viewProjection * Vec4(world, 1);
    const float depth = glm::dot(world - v.position, v.forward);
    if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, depth};
    return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, depth};
}

Frustum Frustum::fromMatrix(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Frustum f;
    f.planes[0] = row(3) + row(0);  // left
    f.planes[1] = row(3) - row(0);  // right
    f.planes[2] = row(3) + row(1);  // bottom
    f.planes[3] = row(3) - row(1);  // top
    f.planes[4] = row(3) + row(2);  // near
    f.planes[5] = row(3) - row(2);  // far
    for (Vec4& p : f.planes) p /= glm::length(Vec3(p));
    return f;
}

bool Frustum::intersectsSphere(const Vec3& c, float radius) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -radius) return false;
    return true;
}

ShadowView fitShadow(const CameraView& cam, const Vec3& lightDirection, float distance, int mapSize,
                     float reachBehind) {
    ShadowView s;
    s.direction = glm::normalize(lightDirection);
    const float far = std::min(distance, cam.farClip);
    s.distance = far;

    // A sphere round the slice of the view out to `far`: its size does not
    // change as the camera turns, so neither does the texel size.
    const float ty = std::tan(cam.fovYRadians * 0.5f), tx = ty * cam.aspect;
    Vec3 corners[8];
    int n = 0;
    for (float d : {cam.nearClip, far})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                corners[n++] = cam.position + cam.forward * d + cam.right * (sx * tx * d) +
                               cam.up * (sy * ty * d);
    // The sphere's centre on the view axis that is equally far from the near
    // and far corners.
    const float k = tx * tx + ty * ty;
    const float mid = std::clamp(0.5f * (cam.nearClip + far) * (1 + k), cam.nearClip, far);
    const Vec3 centre = cam.position + cam.forward * mid;
    float radius = 0;
    for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    radius = std::ceil(radius);

    // Light space: z along the light, any x and y across it.
    const Vec3 f = s.direction;
    const Vec3 helper = std::abs(f.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    const Vec3 r = glm::normalize(glm::cross(helper, f));
    const Vec3 u = glm::cross(f, r);
    Mat4 lightView(1);
    lightView[0] = Vec4(r.x, u.x, f.x, 0);
    lightView[1] = Vec4(r.y, u.y, f.y, 0);
    lightView[2] = Vec4(r.z, u.z, f.z, 0);

    // Snap the centre to the texel grid across the light.
    const float texel = 2 * radius / static_cast<float>(std::max(mapSize, 1));
    Vec3 lc = Vec3(lightView * Vec4(centre, 1));
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    const Mat4 projection =
        glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                        lc.z - radius - reachBehind, lc.z + radius);
    s.viewProjection = projection * lightView;
    s.texelWorldSize = texel;
    return s;
}

}  // namespace engine
