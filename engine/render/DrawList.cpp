/*
 * Reduces a world's renderers to instanced batches for one view. collectDraws first culls, writing
 * one matrix and tint per surviving renderer to `scratch` and one item per mesh to `items` or
 * `blendedItems`. It then sorts the items so that gather can join equal neighbours and copy their
 * instances out of `scratch`, giving each batch an unbroken range of `instances`. The lists must
 * be sorted before gather runs, since it compares an item only with the one before it.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/render/GroundShadow.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {

// The columns' lengths are compared squared, so one root is enough: scales of 1, 2 and 3 give 9,
// then 3.
float largestScale(const Mat4& m) {
    const float sx = glm::dot(Vec3(m[0]), Vec3(m[0]));
    const float sy = glm::dot(Vec3(m[1]), Vec3(m[1]));
    const float sz = glm::dot(Vec3(m[2]), Vec3(m[2]));
    return std::sqrt(std::max({sx, sy, sz}));
}

// The first five fields must separate whatever sameBatch separates, or equal items would not end
// up side by side. Distance then orders a batch near to far, and the instance index settles ties.
auto opaqueKey(const DrawList::Item& i) {
    return std::make_tuple(i.meshSerial, i.materialSerial, i.receiveShadows, i.mirrored,
                           reinterpret_cast<uintptr_t>(i.ground), i.distance, i.instance);
}

bool sameBatch(const DrawList::Item& a, const DrawList::Item& b) {
    return a.mesh == b.mesh && a.material == b.material && a.receiveShadows == b.receiveShadows &&
           a.mirrored == b.mirrored && a.ground == b.ground;
}

// Appends to `out.instances`, so a second call continues where the first stopped. Items A, A, B on
// an empty list give ranges starting at 0 and 2, with counts 2 and 1.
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
            b.ground = it.ground;
            // The opaque items arrive sorted by distance within a batch, so the first one is the
            // nearest.
            b.nearest = it.distance;
            batches.push_back(b);
        }
        out.instances.push_back(out.scratch[it.instance]);
        ++batches.back().instanceCount;
    }
}

// The sphere swept `length` along `dir` comes within `reach` of `eye`.
bool shadowNearEye(const Vec3& centre, float radius, const Vec3& dir, float length, const Vec3& eye,
                   float reach) {
    // The nearest point of the sweep to the eye, which needs `dir` of unit length. With the centre
    // 10 above the eye, `dir` straight down and a length of 8, t stops at 8 and the gap is 2.
    const float t = std::clamp(glm::dot(eye - centre, dir), 0.0f, length);
    const Vec3 d = centre + dir * t - eye;
    return glm::dot(d, d) <= (reach + radius) * (reach + radius);
}

Vec4 linearTint(const Color& c) {
    if (c.r == 1 && c.g == 1 && c.b == 1) return Vec4(1, 1, 1, c.a);
    // A negative base with a fractional exponent would give NaN, hence the clamp; 0.5 becomes
    // about 0.22.
    const auto lin = [](float v) { return std::pow(std::max(v, 0.0f), 2.2f); };
    return Vec4(lin(c.r), lin(c.g), lin(c.b), c.a);
}

}  // namespace

void collectDraws(const RenderWorld& world, const Frustum& frustum, const Vec3& eye, DrawPass pass,
                  DrawList& out, float shadowReach, const Vec3& lightDirection, float castLength,
                  const DrawFilter* filter) {
    out.opaque.clear();
    out.blended.clear();
    out.instances.clear();
    out.items.clear();
    out.blendedItems.clear();
    out.scratch.clear();
    out.visible = out.culled = 0;
    const bool shadow = pass == DrawPass::Shadow;
    const bool flattened = shadow && filter && filter->flattened;
    // An ordinary shadow pass ignores mirroring, so mirrored and plain instances of a mesh can
    // share a batch.
    const bool keepWinding = !shadow || flattened;

    // ---- cull, and list one item per mesh drawn
    for (const MeshRenderer* r : world.meshRenderers()) {
        if (!r->mesh || (shadow && !r->castShadows)) continue;
        // The search needs `skipCasters` sorted by pointer value.
        if (shadow && filter && filter->skipCasters &&
            std::binary_search(filter->skipCasters->begin(), filter->skipCasters->end(), r))
            continue;
        const Mat4 m = r->drawMatrix();
        const Bounds b = r->mesh.bounds();
        const Vec3 centre = Vec3(m * Vec4(b.center(), 1));
        const float radius = b.radius() * largestScale(m);
        Vec3 seenAt = centre;
        float seenRadius = radius;
        // `drop` is the way along the light from the sphere's top to the plane: 6 above it with a
        // light y of -0.5 gives 12, so the centre moves 6 and the radius grows by 6. The lower
        // limit on the divisor keeps a level light from dividing by zero.
        if (flattened) {
            // The sphere round the bounds' sweep down to the plane holds
            // every point of the shadow.
            const float drop = std::max(centre.y + radius - filter->groundY, 0.0f) /
                               std::max(-lightDirection.y, 1e-3f);
            seenAt += lightDirection * (drop * 0.5f);
            seenRadius += drop * 0.5f;
        }
        if (!frustum.intersectsSphere(seenAt, seenRadius) ||
            (shadow && shadowReach > 0 &&
             !shadowNearEye(centre, radius, lightDirection, castLength, eye, shadowReach))) {
            ++out.culled;
            continue;
        }
        ++out.visible;
        // All the meshes of one renderer share this entry; gather copies it once for each item.
        const uint32_t instance = static_cast<uint32_t>(out.scratch.size());
        out.scratch.push_back({m, linearTint(r->tint)});
        const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
        const Vec3 d = centre - eye;
        const float distance = glm::dot(d, d);
        // Both sides are squared: a reach of 50 and a radius of 2 put the limit at 52 * 52 = 2704.
        const bool beyondShadows =
            shadowReach > 0 && distance > (shadowReach + radius) * (shadowReach + radius);
        const bool receives = !shadow && r->receiveShadows && !beyondShadows;
        // The renderer's own address enters the batch key, so no other renderer can join its
        // batch.
        const MeshRenderer* ground =
            receives && filter && filter->groundApart && isGroundPiece(*r) ? r : nullptr;

        // A tint alpha below 1 makes even an opaque material blended. In a shadow pass the
        // material is null and its serial 0, so that materials do not split batches.
        auto addItem = [&](const MeshData& mesh, const Material& material) {
            const bool blended = material.blended() || r->tint.a < 1;
            if (shadow && blended) return;
            DrawList::Item item{&mesh,         shadow ? nullptr : &material,
                                mesh.serial(), shadow ? 0 : material.serial(),
                                distance,      instance,
                                receives,      keepWinding && mirrored,
                                ground};
            (blended ? out.blendedItems : out.items).push_back(item);
        };
        const Material& own = r->drawMaterial();
        if (r->mesh.primitive) {
            addItem(primitiveMesh(*r->mesh.primitive), own);
        } else {
            for (const Model::Batch& mb : r->mesh.model->at(distance).batches())
                addItem(mb.mesh, mb.material ? *mb.material : own);
        }
    }

    // ---- batch
    std::sort(out.items.begin(), out.items.end(),
              [](const DrawList::Item& a, const DrawList::Item& b) {
                  return opaqueKey(a) < opaqueKey(b);
              });
    // Blended surfaces must be drawn over what lies behind them, so the farthest come first.
    std::sort(out.blendedItems.begin(), out.blendedItems.end(),
              [](const DrawList::Item& a, const DrawList::Item& b) {
                  if (a.distance != b.distance) return a.distance > b.distance;
                  return a.instance < b.instance;
              });
    out.instances.reserve(out.items.size() + out.blendedItems.size());
    gather(out.items, out, out.opaque);
    gather(out.blendedItems, out, out.blended);
    // Each batch's instances stay together in `instances`; only the order of
    // the draws changes. The ground pieces go last: what stands on them then
    // hides their fragments before they are shaded.
    std::sort(out.opaque.begin(), out.opaque.end(), [](const DrawBatch& a, const DrawBatch& b) {
        if ((a.ground != nullptr) != (b.ground != nullptr)) return b.ground != nullptr;
        if (a.nearest != b.nearest) return a.nearest < b.nearest;
        // Each batch starts at a different instance, so this last test leaves no ties and the
        // order is repeatable.
        return a.firstInstance < b.firstInstance;
    });
}

}  // namespace engine
