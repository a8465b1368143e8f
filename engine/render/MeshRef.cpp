/*
 * Resolves the mesh text of a scene into a MeshRef and writes it back. Loading tries the primitive
 * names first and takes other text as a model path, fetched through Assets, so a ref that loads
 * from a string ends up with exactly one of primitive and model set.
 */
#include "engine/render/MeshRef.h"

#include "engine/render/Model.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/Assets.h"

namespace engine {

MeshRef MeshRef::of(Primitive p) {
    MeshRef r;
    r.name = primitiveName(p);
    r.primitive = p;
    return r;
}

MeshRef MeshRef::of(const Model& m, std::string path) {
    MeshRef r;
    r.name = path.empty() ? m.name() : std::move(path);
    // Only the address is kept, so the model has to outlive the ref.
    r.model = &m;
    return r;
}

Bounds MeshRef::bounds() const {
    if (primitive) return primitiveMesh(*primitive).bounds;
    if (model) return model->bounds();
    return {};
}

void Codec<MeshRef>::load(MeshRef& v, const nlohmann::json& j, LoadContext& c) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string())
        c.fail(ContentError::BadValue,
               std::string("expected a mesh name or a model path, found ") + j.type_name());
    const std::string name = j.get<std::string>();
    if (auto p = primitiveFromName(name)) {
        v = MeshRef::of(*p);
        return;
    }
    if (!name.ends_with(".json"))
        c.fail(ContentError::UnknownName, "unknown mesh \"" + name + "\" (" + primitiveNameList() +
                                              ", or a model file such as models/Coin.model.json)");
    Assets* assets = assetsFor(c);
    if (!assets->fileExists(name))
        c.fail(ContentError::UnknownName, "unknown model \"" + name + "\"");
    v = MeshRef::of(assets->get<Model>(name), name);
}

nlohmann::json Codec<MeshRef>::dump(const MeshRef& v) {
    // The test is on primitive and model, not on the text: a ref with a name but neither target is
    // written as null.
    return v ? nlohmann::json(v.name) : nlohmann::json(nullptr);
}

}  // namespace engine
