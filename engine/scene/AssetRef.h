#pragma once
// Include where a component declares AssetRef<T> fields: the codec needs Assets.
#include "engine/scene/Assets.h"
#include "engine/scene/Codec.h"
#include "engine/scene/ContentError.h"

namespace engine {

template <class T>
void Codec<AssetRef<T>>::load(AssetRef<T>& v, const nlohmann::json& j, LoadContext& c) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string()) c.fail(std::string("expected an asset path, found ") + j.type_name());
    // Reading the asset is what tells a good path: left to the set itself.
    if (c.probe()) return;
    Assets* assets = assetsFor(c);
    const std::string path = j.get<std::string>();
    try {
        v.target = &assets->template get<T>(path);
        v.path = path;
    } catch (const ContentError& e) {
        // A fault in the asset's own file is reported there; a missing file here.
        if (e.file() == path && e.fault() == "cannot read the file")
            c.fail("unknown asset \"" + path + "\"");
        throw;
    }
}

}  // namespace engine
