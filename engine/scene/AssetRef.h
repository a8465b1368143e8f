#pragma once
// Include where a component declares AssetRef<T> fields: the codec needs Assets.
#include "engine/core/Codec.h"
#include "engine/core/ContentError.h"
#include "engine/scene/Assets.h"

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
    if (const std::string fault = Assets::pathFault(path); !fault.empty()) c.fail(fault);
    try {
        v.target = &assets->template get<T>(path);
        v.path = path;
    } catch (const ContentError& e) {
        // A fault in the asset's own file is reported there; a missing file here.
        if (e.file() == path && e.fault() == "cannot read the file")
            c.fail("unknown asset " + inQuotes(path));
        throw;
    }
}

}  // namespace engine
