#pragma once
// One view's share of the mesh renderers, culled and batched: what the
// renderer turns into instanced draw calls. GL-free, so culling and batching
// are tested without a GPU.
//
// A renderer is visible when the sphere round its mesh's bounds touches the
// view's frustum. Each visible renderer gives one instance (its matrix and
// tint) to one batch for each mesh it draws (a primitive: one; a model: one a
// material). Opaque batches are keyed by mesh, material, shadow receiving and
// mirroring, and ordered by that key; blended ones are sorted back to front
// and only neighbours with one key share a batch. For a shadow pass only
// renderers that cast shadows count, blended materials are left out and
// batches are keyed by mesh alone.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/View.h"

namespace engine {

class RenderWorld;
class MeshData;
class Material;

struct InstanceData {
    Mat4 model{1};
    Vec4 tint{1};  // sRGB with alpha, as authored
};
static_assert(sizeof(InstanceData) == 80, "instance data is uploaded as 20 floats");

struct DrawBatch {
    const MeshData* mesh = nullptr;
    const Material* material = nullptr;  // nullptr in a shadow pass
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    bool receiveShadows = true;
    bool mirrored = false;  // the instances' matrices mirror: their triangles wind the other way
};

struct DrawList {
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> blended;
    std::vector<InstanceData> instances;  // the batches' instances, batch after batch
    uint32_t visible = 0;                 // renderers drawn
    uint32_t culled = 0;                  // renderers outside the view

    // Scratch space kept between frames.
    struct Item {
        const MeshData* mesh;
        const Material* material;
        uint64_t meshSerial;
        uint64_t materialSerial;
        float distance;     // squared, from the eye
        uint32_t instance;  // into `scratch`
        bool receiveShadows;
        bool mirrored;
    };
    std::vector<Item> items;
    std::vector<Item> blendedItems;
    std::vector<InstanceData> scratch;
};

enum class DrawPass { Color, Shadow };

// Fills `out` (reusing its storage) with the renderers of `world` seen in
// `frustum` from `eye`.
void collectDraws(const RenderWorld& world, const Frustum& frustum, const Vec3& eye, DrawPass pass,
                  DrawList& out);

}  // namespace engine
