#pragma once
// The field registry: for every component type, the fields that scene files may
// set and the harness may watch (private ones included), the named operations
// (for delayed calls, buttons and animation events), and an optional check of
// authored data. Types describe themselves in a static reflect(TypeBuilder<T>&).
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Codec.h"
#include "engine/core/Component.h"

namespace engine {

// What a named operation takes: nothing, or one value that callers hand over
// as text (a script's word, an animation event's stringParameter).
enum class ArgKind { None, Bool, Int, Float, String };

// "true or false", "a whole number" ...: for messages.
const char* argKindName(ArgKind kind);
// "" when `text` is an argument of that kind, else why not ("not \"yes\"",
// "out of range"). Floats must be finite and within float range; ints within int.
std::string argFault(ArgKind kind, std::string_view text);
// The value of text that argFault accepts.
int intArg(std::string_view text);
float floatArg(std::string_view text);

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Called with the argument as text ("" for operations that take none).
    // Throws std::invalid_argument, calling nothing, for text `fault` refuses.
    std::function<void(Component&, const std::string& arg)> call;

    // "" when `text` is an argument this operation accepts (any text for none,
    // which ignores it), else a one-line reason naming the operation.
    std::string fault(std::string_view typeName, std::string_view text) const;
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
    // Why a field of this live component cannot be set from outside now, or ""
    // (a routine may be walking it); empty: every field can be.
    std::function<std::string(Component&, const FieldInfo&)> setRefusal;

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
        makeSettable<T, M>(info_.fields.back(), member);
        return *this;
    }
    // A value of the whole class (a static member), read and set through any
    // component of the type, as content and the harness reach fields.
    template <class M>
    TypeBuilder& staticField(std::string name, M* value) {
        FieldInfo f{std::move(name),
                    [value](void*, const nlohmann::json& j, LoadContext& c) {
                        Codec<M>::load(*value, j, c);
                    },
                    [value](const void*) -> nlohmann::json { return Codec<M>::dump(*value); },
                    {},
                    {},
                    {}};
        f.set = [value](void*, const nlohmann::json& j, LoadContext& c,
                        const std::function<void()>& accept) {
            M next = *value;
            Codec<M>::load(next, j, c);
            M old = std::exchange(*value, std::move(next));
            try {
                if (accept) accept();
            } catch (...) {
                *value = std::move(old);
                throw;
            }
        };
        f.probe = [](const nlohmann::json& j, LoadContext& c) {
            M probe{};
            Codec<M>::load(probe, j, c);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    TypeBuilder& op(std::string name, void (T::*fn)()) {
        return opFn(std::move(name), [fn](T& c) { (c.*fn)(); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(bool)) {
        return typedOp(std::move(name), ArgKind::Bool,
                       [fn](T& c, const std::string& s) { (c.*fn)(s == "true"); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(int)) {
        return typedOp(std::move(name), ArgKind::Int,
                       [fn](T& c, const std::string& s) { (c.*fn)(intArg(s)); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(float)) {
        return typedOp(std::move(name), ArgKind::Float,
                       [fn](T& c, const std::string& s) { (c.*fn)(floatArg(s)); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(std::string)) {
        return typedOp(std::move(name), ArgKind::String,
                       [fn](T& c, const std::string& s) { (c.*fn)(s); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(const std::string&)) {
        return typedOp(std::move(name), ArgKind::String,
                       [fn](T& c, const std::string& s) { (c.*fn)(s); });
    }
    // Any other callable taking T& and no argument.
    template <class F>
    TypeBuilder& opFn(std::string name, F fn) {
        return typedOp(std::move(name), ArgKind::None, [fn](T& c, const std::string&) { fn(c); });
    }
    TypeBuilder& refuseSet(std::function<std::string(T&, const FieldInfo&)> fn) {
        info_.setRefusal = [fn](Component& c, const FieldInfo& f) {
            return fn(static_cast<T&>(c), f);
        };
        return *this;
    }
    TypeBuilder& check(std::function<void(T&)> fn) {
        info_.check = [fn](Component& c) { fn(static_cast<T&>(c)); };
        return *this;
    }

private:
    template <class F>
    TypeBuilder& typedOp(std::string name, ArgKind kind, F fn) {
        OpInfo op{std::move(name), kind, {}};
        // The text is checked here, once for every caller, before the operation sees it.
        op.call = [fn, kind, where = info_.name + "." + op.name](Component& c,
                                                                 const std::string& s) {
            if (kind != ArgKind::None)
                if (std::string why = argFault(kind, s); !why.empty())
                    throw std::invalid_argument(where + " takes " + argKindName(kind) + ", " + why);
            fn(static_cast<T&>(c), s);
        };
        info_.ops.push_back(std::move(op));
        return *this;
    }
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
