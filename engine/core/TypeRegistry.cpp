#include "engine/core/TypeRegistry.h"

namespace engine {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo& TypeRegistry::ensure(std::type_index type) {
    if (auto* t = find(type)) return *t;
    auto info = std::make_unique<TypeInfo>();
    info->name = type.name();
    info->type = type;
    return store(std::move(info));
}

void TypeRegistry::rename(TypeInfo& info, std::string name) {
    if (auto it = byName_.find(info.name); it != byName_.end() && it->second == &info)
        byName_.erase(it);
    info.name = std::move(name);
    byName_.try_emplace(info.name, &info);
}

const TypeInfo& TypeRegistry::store(std::unique_ptr<TypeInfo> info) {
    TypeInfo& ref = *info;
    byType_[ref.type] = &ref;
    byName_.try_emplace(ref.name, &ref);
    types_.push_back(std::move(info));
    return ref;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

}  // namespace engine
