#pragma once
// A field that names a template: the name of a file under assets/templates,
// or null. Loading one tells the world's copy pool that copies will be made.
#include <nlohmann/json.hpp>

#include "engine/core/Codec.h"

namespace engine {

struct Template;

struct TemplateRef {
    const Template* target = nullptr;
    explicit operator bool() const { return target != nullptr; }
    const Template& operator*() const { return *target; }
    const Template* operator->() const { return target; }
    bool operator==(const TemplateRef&) const = default;
};
// The template a content value names (null for null), checked and read, with
// no copy pool asked for: for a copy built in place, once.
const Template* templateNamed(const nlohmann::json& j, LoadContext& c);

template <>
struct Codec<TemplateRef> {
    static void load(TemplateRef& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(const TemplateRef& v);
};

}  // namespace engine
