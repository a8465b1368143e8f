#pragma once
// The field registry: for every component type, the fields that scene files may
// set and the harness may watch (private ones included), the named operations
// (for delayed calls, buttons and animation events), and an optional check of
// authored data. Types describe themselves in a static reflect(TypeBuilder<T>&).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"

namespace engine {

struct OpInfo {
    std::string name;
    // Called with the event's text for operations that take one, "" otherwise.
    std::function<void(Component&, const std::string& arg)> call;
    bool takesString = false;
};

// Raised by a type's check of authored data; `path` is relative to the component.
struct CheckFailure {
    std::string path;
    std::string fault;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    uint8_t hooks = kAllHooks;  // of the components `create` makes
    // The address the fields' accessors expect for a component of this type.
    std::function<void*(Component&)> self;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    // Throws CheckFailure when loaded data breaks an invariant of the type.
    std::function<void(Component&)> check;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        info_.fields.push_back(makeField<T, M>(std::move(name), member));
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)()) {
        info_.ops.push_back({std::move(name),
                             [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); },
                             false});
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)(std::string)) {
        info_.ops.push_back(
            {std::move(name),
             [fn](Component& c, const std::string& s) { (static_cast<T&>(c).*fn)(s); }, true});
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)(const std::string&)) {
        info_.ops.push_back(
            {std::move(name),
             [fn](Component& c, const std::string& s) { (static_cast<T&>(c).*fn)(s); }, true});
        return *this;
    }
    // Any other callable taking T&.
    template <class F>
    TypeBuilder& opFn(std::string name, F fn) {
        info_.ops.push_back({std::move(name),
                             [fn](Component& c, const std::string&) { fn(static_cast<T&>(c)); },
                             false});
        return *this;
    }
    TypeBuilder& check(std::function<void(T&)> fn) {
        info_.check = [fn](Component& c) { fn(static_cast<T&>(c)); };
        return *this;
    }

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    static TypeRegistry& global();

    // Registers T under `name` (once; later calls return the first entry).
    template <class T>
    const TypeInfo& add(std::string name) {
        if (auto it = byType_.find(typeid(T)); it != byType_.end()) {
            if (it->second->self) return *it->second;
            // Made on the fly by ensure() for a component added before its type
            // was registered; filled in place, as live components point at it.
            rename(*it->second, std::move(name));
            describe<T>(*it->second);
            return *it->second;
        }
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = typeid(T);
        describe<T>(*info);
        return store(std::move(info));
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    // The entry of a type, registering an unnamed one on the fly for types
    // that never registered (fixtures built in tests).
    const TypeInfo& ensure(std::type_index type);
    std::vector<const TypeInfo*> all() const;

private:
    template <class T>
    static void describe(TypeInfo& info) {
        info.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
        info.hooks = hooksOf<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (requires(TypeBuilder<T> & b) { T::reflect(b); }) {
            TypeBuilder<T> b(info);
            T::reflect(b);
        }
    }
    void rename(TypeInfo& info, std::string name);
    const TypeInfo& store(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <class T>
const TypeInfo& registerType(std::string name) {
    return TypeRegistry::global().add<T>(std::move(name));
}

}  // namespace engine
