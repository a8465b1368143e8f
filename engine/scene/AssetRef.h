#pragma once
// A field that names an asset by path: a file under assets/ (e.g.
// "audio/Jump.wav"), or null. Include where a component declares AssetRef<T>
// fields: the codec reads the file through the load's Assets.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Codec.h"
#include "engine/core/ContentError.h"
#include "engine/scene/Assets.h"

namespace engine {

template <class T>
struct AssetRef {
    const T* target = nullptr;
    std::string path;
    explicit operator bool() const { return target != nullptr; }
    const T& operator*() const { return *target; }
    const T* operator->() const { return target; }
    bool operator==(const AssetRef& o) const { return target == o.target; }
};

// The assets a load reads files from; a content error where there are none.
Assets* assetsFor(LoadContext& c);

template <class T>
struct Codec<AssetRef<T>> {
    static void load(AssetRef<T>& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(const AssetRef<T>& v) {
        return v ? nlohmann::json(v.path) : nlohmann::json(nullptr);
    }
};

template <class T>
void Codec<AssetRef<T>>::load(AssetRef<T>& v, const nlohmann::json& j, LoadContext& c) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_string())
        c.fail(ContentError::BadValue,
               std::string("expected an asset path, found ") + j.type_name());
    // Reading the asset is what tells a good path: left to the set itself.
    if (c.probe()) return;
    Assets* assets = assetsFor(c);
    const std::string path = j.get<std::string>();
    if (const std::string fault = Assets::pathFault(path); !fault.empty())
        c.fail(ContentError::BadValue, fault);
    try {
        v.target = &assets->template get<T>(path);
        v.path = path;
    } catch (const ContentError& e) {
        // A fault in the asset's own file is reported there; a missing file here.
        if (e.file() == path && e.kind() == ContentError::MissingFile)
            c.fail(ContentError::UnknownName, "unknown asset " + inQuotes(path));
        throw;
    }
}

}  // namespace engine
