/*
 * Keeps a renderer listed in its world's RenderWorld while it is enabled and works out the matrix
 * its mesh is drawn with. A non-null registry_ marks it as listed, so enabling twice or leaving
 * twice does nothing.
 */
#include "engine/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void MeshRenderer::onEnable() {
    if (registry_) return;
    registry_ = &renderWorldOf(world());
    place_ = registry_->add(*this);
}

void MeshRenderer::leave() {
    if (!registry_) return;
    registry_->remove(*this, place_);
    registry_ = nullptr;
    place_ = -1;
}

void MeshRenderer::setMaterial(const Material& m) {
    material.target = &m;
    material.path = m.name;
}

Mat4 MeshRenderer::drawMatrix() const {
    const Mat4& world = object().localToWorld();
    if (localOffset == Vec3(0) && localScale == Vec3(1)) return world;
    // A vertex is scaled first, then offset, then taken through the object's transform: x = 0.5
    // with scale 2 and offset 1 lands at 2 in the object's space.
    return glm::scale(glm::translate(world, localOffset), localScale);
}

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& b) {
    b.field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::material)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows)
        .field("tint", &MeshRenderer::tint)
        .field("localOffset", &MeshRenderer::localOffset)
        .field("localScale", &MeshRenderer::localScale);
}

}  // namespace engine
