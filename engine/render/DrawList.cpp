#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {

float largestScale(const Mat4& m) {
    const float sx = glm::dot(Vec3(m[0]), Vec3(m[0]));
    const float sy = glm::dot(Vec3(m[1]), Vec3(m[1]));
    const float sz = glm::dot(Vec3(m[2]), Vec3(m[2]));
    return std::sqrt(std::max({sx, sy, sz}));
}

auto opaqueKey(const DrawList::Item& i) {
    return std::make_tuple(i.meshSerial, i.materialSerial, i.receiveShadows, i.mirrored,
                           i.instance);
}

bool sameBatch(const DrawList::Item& a, const DrawList::Item& b) {
    return a.mesh == b.mesh && a.material == b.material && a.receiveShadows == b.receiveShadows &&
           a.mirrored == b.mirrored;
}

void gather(const std::vector<DrawList::Item>& items, DrawList& out,
            std::vector<DrawBatch>& batches) {
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawList::Item& it = items[i];
        if (i == 0 || !sameBatch(items[i - 1], it)) {
            DrawBatch b;
            b.mesh = it.mesh;
            b.material = it.material;
            b.firstInstance = static_cast<uint32_t>(out.instances.size());
            b.receiveShadows = it.receiveShadows;
            b.mirrored = it.mirrored;
            batches.push_back(b);
        }
        out.instances.push_back(out.scratch[it.instance]);
        ++batches.back().instanceCount;
    }
}

}  // namespace

void collectDraws(const RenderWorld& world, const Frustum& frustum, const Vec3& eye, DrawPass pass,
                  DrawList& out) {
    out.opaque.clear();
    out.blended.clear();
    out.instances.clear();
    out.items.clear();
    out.blendedItems.clear();
    out.scratch.clear();
    out.visible = out.culled = 0;
    const bool shadow = pass == DrawPass::Shadow;

    // ---- cull, and list one item per mesh drawn
    for (const MeshRenderer* r : world.meshRenderers()) {
        if (!r->mesh || (shadow && !r->castShadows)) continue;
        const Mat4 m = r->drawMatrix();
        const Bounds b = r->mesh.bounds();
        const Vec3 centre = Vec3(m * Vec4(b.center(), 1));
        if (!frustum.intersectsSphere(centre, b.radius() * largestScale(m))) {
            ++out.culled;
            continue;
        }
        ++out.visible;
        const uint32_t instance = static_cast<uint32_t>(out.scratch.size());
        out.scratch.push_back({m, Vec4(r->tint.r, r->tint.g, r->tint.b, r->tint.a)});
        const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
        const Vec3 d = centre - eye;
        const float distance = glm::dot(d, d);

        auto addItem = [&](const MeshData& mesh, const Material& material) {
            const bool blended = material.blended() || r->tint.a < 1;
            if (shadow && blended) return;
            DrawList::Item item{&mesh,
                                shadow ? nullptr : &material,
                                mesh.serial(),
                                shadow ? 0 : material.serial(),
                                distance,
                                instance,
                                !shadow && r->receiveShadows,
                                !shadow && mirrored};
            (blended ? out.blendedItems : out.items).push_back(item);
        };
        const Material& own = r->drawMaterial();
        if (r->mesh.primitive) {
            addItem(primitiveMesh(*r->mesh.primitive), own);
        } else {
            for (const Model::Batch& mb : r->mesh.model->batches())
                addItem(mb.mesh, mb.material ? *mb.material : own);
        }
    }

    // ---- batch
    std::sort(out.items.begin(), out.items.end(),
              [](const DrawList::Item& a, const DrawList::Item& b) {
                  return opaqueKey(a) < opaqueKey(b);
              });
    std::sort(out.blendedItems.begin(), out.blendedItems.end(),
              [](const DrawList::Item& a, const DrawList::Item& b) {
                  if (a.distance != b.distance) return a.distance > b.distance;
                  return a.instance < b.instance;
              });
    out.instances.reserve(out.items.size() + out.blendedItems.size());
    gather(out.items, out, out.opaque);
    gather(out.blendedItems, out, out.blended);
}

}  // namespace engine
