#pragma once
// Draws a mesh (a primitive or a model) at its object with a material. The
// renderer batches renderers by mesh and material and draws each batch with
// one instanced call; renderers outside the camera's view (pooled objects
// parked far away) are culled and cost no drawing.
//
// Scene fields: mesh ("box" ... or a model path), material (a .mat.json path;
// null: a light grey), castShadows, receiveShadows, tint (multiplied with the
// material's colour, per renderer: recolours without a new material),
// localOffset and localScale (the mesh's pose inside the object).
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRef.h"
#include "engine/scene/AssetRef.h"

namespace engine {

class RenderWorld;

class MeshRenderer final : public Component {
public:
    MeshRef mesh;
    AssetRef<Material> material;
    bool castShadows = true;
    bool receiveShadows = true;
    Color tint{1, 1, 1, 1};
    Vec3 localOffset{0};
    Vec3 localScale{1};

    ~MeshRenderer() override { leave(); }
    void onEnable() override;
    void onDisable() override { leave(); }
    bool recyclable() const override { return true; }

    void setMesh(Primitive p) { mesh = MeshRef::of(p); }
    void setModel(const Model& m) { mesh = MeshRef::of(m); }
    // Draws with `m` from the next frame; `m` must outlive its use here (an
    // asset, or a material the caller keeps).
    void setMaterial(const Material& m);
    // The material drawn with: the one set, else the fallback.
    const Material& drawMaterial() const { return material ? *material : Material::fallback(); }

    // Mesh space to world: the object's transform, then localOffset and localScale.
    Mat4 drawMatrix() const;

    static void reflect(TypeBuilder<MeshRenderer>& b);

private:
    friend class RenderWorld;
    void leave();
    RenderWorld* registry_ = nullptr;
    int place_ = -1;  // index in the registry's list
};

}  // namespace engine
