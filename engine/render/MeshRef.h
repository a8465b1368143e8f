#pragma once
// What a mesh renderer draws: a primitive by name ("box", "sphere" ...) or a
// model asset by path ("models/Coin.model.json"). In scene files a string, or
// null for nothing.
#include <optional>
#include <string>

#include "engine/core/Codec.h"
#include "engine/render/Mesh.h"

namespace engine {

class Model;

struct MeshRef {
    std::string name;  // as authored; empty for nothing
    std::optional<Primitive> primitive;
    const Model* model = nullptr;

    static MeshRef of(Primitive p);
    static MeshRef of(const Model& m, std::string path = {});
    explicit operator bool() const { return primitive.has_value() || model != nullptr; }
    // In the mesh's own space; empty for nothing.
    Bounds bounds() const;
    bool operator==(const MeshRef& o) const { return primitive == o.primitive && model == o.model; }
};

template <>
struct Codec<MeshRef> {
    static void load(MeshRef& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(const MeshRef& v);
};

}  // namespace engine
