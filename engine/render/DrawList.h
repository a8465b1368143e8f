#pragma once
// One view's share of the mesh renderers, culled and batched: what the
// renderer turns into instanced draw calls. GL-free, so culling and batching
// are tested without a GPU.
//
// A renderer is visible when the sphere round its mesh's bounds touches the
// view's frustum. Each visible renderer gives one instance (its matrix and
// tint) to one batch for each mesh it draws (a primitive: one; a model: one a
// material, of its far model where the eye is far enough: Model::at). Opaque
// batches are keyed by mesh, material, shadow receiving and mirroring; their
// instances run near to far, and the batches by their nearest instance, so
// that a depth-tested draw meets the near surfaces first. Blended ones are
// sorted back to front and only neighbours with one key share a batch. For a
// shadow pass only renderers that cast shadows count, blended materials are
// left out and batches are keyed by mesh alone.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/View.h"

namespace engine {

class RenderWorld;
class MeshData;
class Material;
class MeshRenderer;

struct InstanceData {
    Mat4 model{1};
    Vec4 tint{1};  // linear (turned from the authored sRGB once here), alpha
};
static_assert(sizeof(InstanceData) == 80, "instance data is uploaded as 20 floats");

struct DrawBatch {
    const MeshData* mesh = nullptr;
    const Material* material = nullptr;  // nullptr in a shadow pass
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
    float nearest = 0;  // squared distance of the nearest instance's centre
    bool receiveShadows = true;
    bool mirrored = false;  // the instances' matrices mirror: their triangles wind the other way
    const MeshRenderer* ground = nullptr;  // a ground piece drawn on its own (DrawFilter)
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
        float distance;     // squared, from the eye to the bounds' centre
        uint32_t instance;  // into `scratch`
        bool receiveShadows;
        bool mirrored;
        const MeshRenderer* ground;
    };
    std::vector<Item> items;
    std::vector<Item> blendedItems;
    std::vector<InstanceData> scratch;
};

enum class DrawPass { Color, Shadow };

// What the Fast tier asks of a list (GroundShadow.h).
struct DrawFilter {
    // Color: each ground piece that takes shadows is a batch of its own, to
    // be drawn with its light texture, after the other opaque batches.
    bool groundApart = false;
    // Shadow: casters left out (sorted): their shadows are baked.
    const std::vector<const MeshRenderer*>* skipCasters = nullptr;
    // Shadow, flattened along `lightDirection` onto the plane y = groundY:
    // `frustum` is the camera's, and a caster is kept when its shadow there
    // can be seen; its batches keep their winding (the faces turned from the
    // light are culled).
    bool flattened = false;
    float groundY = 0;
};

// Fills `out` (reusing its storage) with the renderers of `world` seen in
// `frustum` from `eye`. With a `shadowReach` above 0 (the shadow distance):
//   Color   renderers whose bounds lie wholly farther than that from the eye
//           are batched as taking no shadow (there are none out there), which
//           spares their fragments the lookup
//   Shadow  casters whose bounds, swept `castLength` metres along
//           `lightDirection`, stay farther than that from the eye are left
//           out: their shadows fall where none are drawn
void collectDraws(const RenderWorld& world, const Frustum& frustum, const Vec3& eye, DrawPass pass,
                  DrawList& out, float shadowReach = 0, const Vec3& lightDirection = Vec3(0),
                  float castLength = 0, const DrawFilter* filter = nullptr);

}  // namespace engine
