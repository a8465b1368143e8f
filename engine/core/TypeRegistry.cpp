/*
 * Stores type descriptions, finds them by name or C++ type, and checks and parses the text
 * arguments of their operations. The list owns each description while both maps hold plain
 * pointers to it, so a description's address must stay fixed. Checking and parsing are separate
 * steps: the parsers report no error, so text should pass the check first.
 */
#include "engine/core/TypeRegistry.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {
std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// from_chars takes no sign of its own for "+1"; scripts and content never need one.
template <class N>
std::errc parseWhole(std::string_view text, N* out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *out);
    // The whole text must be used up: "12a" parses as 12 but stops at the "a", so it is refused.
    if (ec == std::errc() && ptr != end) return std::errc::invalid_argument;
    return ec;
}
}  // namespace

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Bool:
            return "\"true\" or \"false\"";
        case ArgKind::Int:
            return "a whole number";
        case ArgKind::Float:
            return "a number";
        case ArgKind::String:
            return "a text";
    }
    return "?";
}

// Returns an empty string when the text is acceptable, otherwise the reason it is not.
std::string argFault(ArgKind kind, std::string_view text) {
    switch (kind) {
        case ArgKind::None:
            return text.empty() ? "" : "not " + quoted(text);
        case ArgKind::Bool:
            return text == "true" || text == "false" ? "" : "not " + quoted(text);
        case ArgKind::Int: {
            int v = 0;
            const std::errc ec = parseWhole(text, &v);
            if (ec == std::errc::result_out_of_range)
                return "not " + quoted(text) + ": out of range";
            return ec == std::errc() && !text.empty() ? "" : "not " + quoted(text);
        }
        case ArgKind::Float: {
            float v = 0;
            const std::errc ec = parseWhole(text, &v);
            // from_chars accepts "inf" and "nan" without an error, so the finite check is what
            // turns them away.
            if (ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(v)))
                return "not " + quoted(text) + ": out of range";
            return ec == std::errc() && !text.empty() ? "" : "not " + quoted(text);
        }
        case ArgKind::String:
            return "";
    }
    return "not " + quoted(text);
}

// Ignores the parse result: "abc" or a number too large for int gives 0, while "12a" gives 12.
int intArg(std::string_view text) {
    int v = 0;
    parseWhole(text, &v);
    return v;
}

float floatArg(std::string_view text) {
    float v = 0;
    parseWhole(text, &v);
    return v;
}

std::string OpInfo::fault(std::string_view typeName, std::string_view text) const {
    const std::string why = argFault(arg, text);
    if (why.empty()) return {};
    // For example, a whole-number operation "open" of type "Door" given "x" yields: Door.open
    // takes a whole number, not "x".
    return std::string(typeName) + "." + name + " takes " + argKindName(arg) + ", " + why;
}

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

// An unknown type is registered on first use under its implementation-defined type.name(), with
// its other members left at their defaults, so callers always get a description.
const TypeInfo& TypeRegistry::ensure(std::type_index type) {
    if (auto* t = find(type)) return *t;
    auto info = std::make_unique<TypeInfo>();
    info->name = type.name();
    info->type = type;
    return store(std::move(info));
}

void TypeRegistry::rename(TypeInfo& info, std::string name) {
    // The old entry is looked up before the name changes, and erased only if it points to this
    // type, since another type may hold that name.
    if (auto it = byName_.find(info.name); it != byName_.end() && it->second == &info)
        byName_.erase(it);
    info.name = std::move(name);
    // A name already taken stays with its holder; this type is then reachable by type_index but
    // not by name.
    byName_.try_emplace(info.name, &info);
}

const TypeInfo& TypeRegistry::store(std::unique_ptr<TypeInfo> info) {
    TypeInfo& ref = *info;
    // A repeated type replaces the earlier entry, whereas a repeated name keeps the first.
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
