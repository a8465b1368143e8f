#pragma once
// How field values are read from scene data and written for the harness's
// dumps. One codec per value type serves scene loading, `set` and `--watch`.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/ContentError.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

// Known here by name only: content lives in engine/scene, which hands its
// Assets to the loads that read references to files.
class Assets;
class World;

// Text from content as a message shows it: control characters (a NUL would cut
// the line) written as \u00XX, and a long text cut to its start and its length.
std::string shownText(std::string_view text);
// shownText in quotes, for names in faults: unknown template "...".
std::string inQuotes(std::string_view text);
// A key as one JSON pointer segment of a message ('~' and '/' escaped, shown).
std::string pointerSegment(std::string_view key);

// Where in which file a value is being read, and the ids seen so far.
class LoadContext {
public:
    LoadContext(std::string file, Assets* assets, World* world)
        : file_(std::move(file)), assets_(assets), world_(world) {}

    // Throws ContentError naming the file (an included one where the path
    // lies inside it) and the path.
    [[noreturn]] void fail(ContentError::Kind kind, const std::string& fault) const;
    std::string path() const;
    const std::string& file() const { return file_; }
    Assets* assets() const { return assets_; }
    World* world() const { return world_; }
    // Parts of the document that came from included files: (JSON pointer prefix, file).
    void setIncludes(std::vector<std::pair<std::string, std::string>> includes) {
        includes_ = std::move(includes);
    }
    // A probe decodes to check a value and drops it: file names are checked
    // where the assets are known, but nothing is loaded or copied.
    void setProbe(bool probe) { probe_ = probe; }
    bool probe() const { return probe_; }
    const std::vector<std::string>& pathSegments() const { return path_; }
    void setPathSegments(std::vector<std::string> p) { path_ = std::move(p); }

    // Scoped step into the JSON path.
    class Step {
    public:
        Step(LoadContext& c, std::string key) : c_(c) { c_.path_.push_back(std::move(key)); }
        Step(LoadContext& c, size_t index) : c_(c) { c_.path_.push_back(std::to_string(index)); }
        ~Step() { c_.path_.pop_back(); }
        Step(const Step&) = delete;

    private:
        LoadContext& c_;
    };

    void addId(const std::string& id, Object* o, Component* c);
    bool hasId(const std::string& id) const { return ids_.count(id) != 0; }
    // The object an id names (a component's id names its object), or nullptr.
    Object* objectById(const std::string& id) const;
    // The component an id names, or nullptr when it names an object.
    Component* componentById(const std::string& id) const;

private:
    std::string file_;
    Assets* assets_;
    World* world_;
    std::vector<std::string> path_;
    std::vector<std::pair<std::string, std::string>> includes_;
    std::unordered_map<std::string, std::pair<Object*, Component*>> ids_;
    bool probe_ = false;
};

struct FieldInfo {
    std::string name;
    std::function<void(void* self, const nlohmann::json&, LoadContext&)> load;
    std::function<nlohmann::json(const void* self)> dump;
    // Assigns the value of `from` to `self`; empty for values that cannot be
    // copied as they are (references into their own tree, shared records).
    std::function<void(void* self, const void* from)> copy;
    // Sets the field from outside, all or nothing: decodes into a copy of the
    // value, assigns it, then runs `accept` (may be empty); when the decode or
    // `accept` throws, the old value is put back and the error passes on.
    // Empty for values that cannot be copied.
    std::function<void(void* self, const nlohmann::json&, LoadContext&,
                       const std::function<void()>& accept)>
        set;
    // Decodes into a fresh value and drops it (run with a probe context):
    // throws ContentError for a value that could never be set.
    std::function<void(const nlohmann::json&, LoadContext&)> probe;
};

template <class V, class Enable = void>
struct Codec;

// ---- plain values
template <>
struct Codec<bool> {
    static void load(bool& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(bool v) { return v; }
};
template <>
struct Codec<int> {
    static void load(int& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(int v) { return v; }
};
// A whole number that fits an int; fails at the context's path otherwise.
int wholeNumber(const nlohmann::json& j, LoadContext& c);
template <>
struct Codec<float> {
    static void load(float& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(float v) { return v; }
};
template <>
struct Codec<double> {
    static void load(double& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(double v) { return v; }
};
template <>
struct Codec<std::string> {
    static void load(std::string& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(const std::string& v) { return v; }
};
template <>
struct Codec<Vec2> {
    static void load(Vec2& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(const Vec2& v) { return {v.x, v.y}; }
};
template <>
struct Codec<Vec3> {
    static void load(Vec3& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(const Vec3& v) { return {v.x, v.y, v.z}; }
};
template <>
struct Codec<Color> {
    static void load(Color& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(const Color& v) { return {v.r, v.g, v.b, v.a}; }
};

// ---- enums: by name (from EnumNames<E>, if given) or by number
struct EnumTable {
    std::vector<std::pair<std::string, int>> entries;
    const std::string* nameOf(int v) const;
    const int* valueOf(std::string_view n) const;
};
template <class E>
struct EnumNames;  // specialise with `static const EnumTable& table();` (see LR_ENUM_NAMES)

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const EnumTable* table() {
        if constexpr (requires { EnumNames<E>::table(); })
            return &EnumNames<E>::table();
        else
            return nullptr;
    }
    static void load(E& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_number_integer()) {
            const int n = wholeNumber(j, c);
            // A number no name stands for is no value of a named enumeration.
            if (auto* t = table(); t && !t->nameOf(n))
                c.fail(ContentError::UnknownName, "unknown value " + j.dump());
            v = static_cast<E>(n);
            return;
        }
        if (j.is_string()) {
            if (auto* t = table())
                if (const int* value = t->valueOf(j.get_ref<const std::string&>())) {
                    v = static_cast<E>(*value);
                    return;
                }
            c.fail(ContentError::UnknownName,
                   "unknown value " + inQuotes(j.get_ref<const std::string&>()));
        }
        c.fail(ContentError::BadValue,
               std::string("expected an enumeration value, found ") + j.type_name());
    }
    static nlohmann::json dump(E v) {
        if (auto* t = table())
            if (const std::string* n = t->nameOf(static_cast<int>(v))) return *n;
        return static_cast<int>(v);
    }
};

// ---- lists
template <class T>
struct Codec<std::vector<T>> {
    static void load(std::vector<T>& v, const nlohmann::json& j, LoadContext& c) {
        if (!j.is_array())
            c.fail(ContentError::BadValue, std::string("expected a list, found ") + j.type_name());
        v.clear();
        v.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            LoadContext::Step s(c, i);
            T item{};
            Codec<T>::load(item, j[i], c);
            v.push_back(std::move(item));
        }
    }
    static nlohmann::json dump(const std::vector<T>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& x : v) a.push_back(Codec<T>::dump(x));
        return a;
    }
};

// ---- a record shared by two fields (read and written as the record, or null)
template <class R>
struct Codec<std::shared_ptr<R>> {
    static void load(std::shared_ptr<R>& v, const nlohmann::json& j, LoadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        v = std::make_shared<R>();
        Codec<R>::load(*v, j, c);
    }
    static nlohmann::json dump(const std::shared_ptr<R>& v) {
        return v ? Codec<R>::dump(*v) : nlohmann::json(nullptr);
    }
};

// ---- references to objects and components: {"ref": "id"} or null
template <>
struct Codec<Ref<Object>> {
    static void load(Ref<Object>& v, const nlohmann::json& j, LoadContext& c);
    static nlohmann::json dump(const Ref<Object>& v);
};
std::string refId(const nlohmann::json& j, LoadContext& c);  // null → ""
nlohmann::json dumpRefName(const Object* o);

template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void load(Ref<T>& v, const nlohmann::json& j, LoadContext& c) {
        const std::string id = refId(j, c);
        if (id.empty()) {
            v.reset();
            return;
        }
        if (Component* comp = c.componentById(id)) {
            T* t = dynamic_cast<T*>(comp);
            if (!t)
                c.fail(ContentError::BadValue,
                       inQuotes(id) + " is not a component of the expected type");
            v = t;
            return;
        }
        Object* o = c.objectById(id);
        if (!o) c.fail(ContentError::UnknownName, "unknown object or component " + inQuotes(id));
        T* t = o->getComponent<T>();
        if (!t)
            c.fail(ContentError::BadValue,
                   "object " + inQuotes(id) + " has no component of the expected type");
        v = t;
    }
    static nlohmann::json dump(const Ref<T>& v) { return dumpRefName(v ? &v->object() : nullptr); }
};

// ---- nested records: types with `static void reflect(RecordBuilder<R>&)`
template <class R>
class RecordBuilder {
public:
    explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}
    template <class M>
    RecordBuilder& field(std::string name, M R::*member);

private:
    std::vector<FieldInfo>& fields_;
};

template <class M>
struct IsHandleValue : std::false_type {};
template <class T>
struct IsHandleValue<Ref<T>> : std::true_type {};
template <class T>
struct IsHandleValue<std::shared_ptr<T>> : std::true_type {};
template <class M>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

// Whether a copy of the value means the same in another copy of a template:
// a reference would still name the first tree, a shared record would be shared.
template <class M>
bool copiesAsIs() {
    if constexpr (IsHandleValue<M>::value || !std::is_copy_assignable_v<M>) {
        return false;
    } else if constexpr (IsList<M>::value) {
        return copiesAsIs<typename M::value_type>();
    } else if constexpr (requires(RecordBuilder<M> & b) { M::reflect(b); }) {
        // A record read by a codec of its own may hold anything.
        if constexpr (requires { Codec<M>::fields(); }) {
            for (const FieldInfo& f : Codec<M>::fields())
                if (!f.copy) return false;
            return true;
        } else {
            return false;
        }
    } else {
        return true;
    }
}

template <class Owner, class M>
FieldInfo makeField(std::string name, M Owner::*member) {
    FieldInfo f{std::move(name),
                [member](void* self, const nlohmann::json& j, LoadContext& c) {
                    Codec<M>::load(static_cast<Owner*>(self)->*member, j, c);
                },
                [member](const void* self) -> nlohmann::json {
                    return Codec<M>::dump(static_cast<const Owner*>(self)->*member);
                },
                {},
                {},
                {}};
    if constexpr (std::is_copy_assignable_v<M>)
        if (copiesAsIs<M>())
            f.copy = [member](void* self, const void* from) {
                static_cast<Owner*>(self)->*member = static_cast<const Owner*>(from)->*member;
            };
    return f;
}

// Fills `set` and `probe` of a component's field (see FieldInfo).
template <class Owner, class M>
void makeSettable(FieldInfo& f, M Owner::*member) {
    if constexpr (std::is_copy_constructible_v<M> && std::is_move_assignable_v<M>) {
        f.set = [member](void* self, const nlohmann::json& j, LoadContext& c,
                         const std::function<void()>& accept) {
            M& slot = static_cast<Owner*>(self)->*member;
            M value = slot;
            Codec<M>::load(value, j, c);
            M old = std::exchange(slot, std::move(value));
            try {
                if (accept) accept();
            } catch (...) {
                slot = std::move(old);
                throw;
            }
        };
    }
    if constexpr (std::is_default_constructible_v<M>)
        f.probe = [](const nlohmann::json& j, LoadContext& c) {
            M value{};
            Codec<M>::load(value, j, c);
        };
}

template <class R>
template <class M>
RecordBuilder<R>& RecordBuilder<R>::field(std::string name, M R::*member) {
    fields_.push_back(makeField<R, M>(std::move(name), member));
    return *this;
}

// Loads a JSON object into fields; unknown keys are content errors.
void loadFields(void* self, const std::vector<FieldInfo>& fields, const nlohmann::json& j,
                LoadContext& c, const char* what);
nlohmann::json dumpFields(const void* self, const std::vector<FieldInfo>& fields);

template <class R>
    struct Codec < R,
    std::enable_if_t < std::is_class_v<R>&& requires(RecordBuilder<R>& b) {
    R::reflect(b);
} >> {static const std::vector<FieldInfo> & fields(){static const std::vector<FieldInfo> f = [] {
          std::vector<FieldInfo> v;
          RecordBuilder<R> b(v);
          R::reflect(b);
          return v;
      }();
return f;
}  // namespace engine
static void load(R& v, const nlohmann::json& j, LoadContext& c) {
    loadFields(&v, fields(), j, c, "record");
}
static nlohmann::json dump(const R& v) {
    return dumpFields(&v, fields());
}
}
;

}  // namespace engine

// Names for an enumeration's values in scene data and dumps. Use at global scope:
//   LR_ENUM_NAMES(Item::TypeItem, {"Null", 0}, {"Coin", 1})
#define LR_ENUM_NAMES(E, ...)                                \
    template <>                                              \
    struct engine::EnumNames<E> {                            \
        static const engine::EnumTable& table() {            \
            static const engine::EnumTable t{{__VA_ARGS__}}; \
            return t;                                        \
        }                                                    \
    }
