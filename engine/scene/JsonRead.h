#pragma once
// Small readers for the asset files' JSON (materials, models, clips,
// controllers): every fault goes through the load context, so it names the
// file and the path.
#include <algorithm>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Codec.h"

namespace engine::assetjson {

// Refuses keys other than `keys` in the object `j`.
inline void allowKeys(const nlohmann::json& j, LoadContext& c,
                      std::initializer_list<const char*> keys, const char* what) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; })) {
            LoadContext::Step s(c, it.key());
            c.fail(ContentError::UnknownName, std::string("unknown key of ") + what);
        }
}

// Reads j[key] with its codec, the path stepping into the key.
template <class V>
V read(const nlohmann::json& j, const char* key, LoadContext& c) {
    LoadContext::Step s(c, key);
    V v{};
    Codec<V>::load(v, j[key], c);
    return v;
}

// Fails at j[key]'s path.
[[noreturn]] inline void failAt(ContentError::Kind kind, LoadContext& c, const char* key,
                                const std::string& fault) {
    LoadContext::Step s(c, key);
    c.fail(kind, fault);
}

// "Gold" from "materials/Gold.mat.json".
inline std::string stemOf(const std::string& path, std::initializer_list<const char*> suffixes) {
    std::string s =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    for (const char* suffix : suffixes) {
        const std::string x(suffix);
        if (s.size() > x.size() && s.ends_with(x)) return s.substr(0, s.size() - x.size());
    }
    return s;
}

}  // namespace engine::assetjson
