/*
 * Reads JSON values into typed fields and reports the first fault with its file and path.
 * loadFields() matches an object's keys to a field table and lets each field's loader do the rest;
 * Step objects keep the LoadContext's path on the value being read. A fault ends in
 * LoadContext::fail(), which throws, so loaders need no error returns. References are looked up by
 * id, so the objects must be added with addId() before the fields that point to them are loaded.
 */
#include "engine/core/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/ContentError.h"

namespace engine {

using nlohmann::json;

namespace {
constexpr size_t kShownChars = 60;
}  // namespace

std::string shownText(std::string_view text) {
    std::string out;
    // The slack of 20 avoids cutting a text just to hide a few bytes: 75 bytes are shown whole,
    // while 100 are cut to 60 and followed by the full size.
    size_t cut = text.size() > kShownChars + 20 ? kShownChars : text.size();
    // Not inside a UTF-8 sequence.
    while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    const std::string_view head = text.substr(0, cut);
    for (char ch : head) {
        // Unsigned, because where char is signed the bytes of a UTF-8 sequence would be negative
        // and be escaped as control characters.
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7f) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += ch;
        }
    }
    if (head.size() < text.size()) out += "...(" + std::to_string(text.size()) + " characters)";
    return out;
}

std::string inQuotes(std::string_view text) {
    return "\"" + shownText(text) + "\"";
}

// Escapes a key as JSON Pointer does, one character at a time so that a new "~" is not escaped
// again: "a/b~c" becomes "a~1b~0c". The result is for display and may be shortened.
std::string pointerSegment(std::string_view key) {
    std::string escaped;
    for (char ch : key) {
        if (ch == '~')
            escaped += "~0";
        else if (ch == '/')
            escaped += "~1";
        else
            escaped += ch;
    }
    return shownText(escaped);
}

namespace {
// The same escaping without shortening, so that two long keys can't look equal when paths are
// compared.
std::string escapePointer(const std::string& key) {
    std::string out;
    for (char ch : key) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

[[noreturn]] void wrongKind(LoadContext& c, const char* expected, const json& j) {
    c.fail(ContentError::BadValue,
           std::string("expected ") + expected + ", found " + j.type_name());
}
}  // namespace

std::string LoadContext::path() const {
    std::string p;
    for (const auto& seg : path_) p += "/" + escapePointer(seg);
    return p;
}

void LoadContext::fail(ContentError::Kind kind, const std::string& fault) const {
    const std::string p = path();
    // A fault inside an included file names that file and the path within it.
    const std::pair<std::string, std::string>* best = nullptr;
    // The longest matching prefix is the innermost include. The added "/" keeps an include at
    // "/a/b" from claiming "/a/bc".
    for (const auto& inc : includes_)
        if ((p == inc.first || p.rfind(inc.first + "/", 0) == 0) &&
            (!best || inc.first.size() > best->first.size()))
            best = &inc;
    // Matched on the exact path, shown segment by segment from the file's own start.
    const size_t skip =
        best ? static_cast<size_t>(std::count(best->first.begin(), best->first.end(), '/')) : 0;
    // Slashes inside keys are escaped, so counting them counts segments: an include at
    // "/objects/2" skips 2, and "/objects/2/name" is shown as "/name".
    std::string shown;
    for (size_t i = skip; i < path_.size(); ++i) shown += "/" + pointerSegment(path_[i]);
    throw ContentError(kind, best ? best->second : file_, shown, fault);
}

// An id added again replaces the earlier entry.
void LoadContext::addId(const std::string& id, Object* o, Component* c) {
    ids_[id] = {o, c};
}

Object* LoadContext::objectById(const std::string& id) const {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second.first;
}

Component* LoadContext::componentById(const std::string& id) const {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second.second;
}

void Codec<bool>::load(bool& v, const json& j, LoadContext& c) {
    if (!j.is_boolean()) wrongKind(c, "true or false", j);
    v = j.get<bool>();
}

// Accepts only numbers written as integers: 3.0 is refused as the wrong kind, and 3000000000 as
// out of range.
int wholeNumber(const json& j, LoadContext& c) {
    if (!j.is_number_integer()) wrongKind(c, "a whole number", j);
    // Read as its own kind: an unsigned past INT64_MAX would wrap as a signed one.
    const bool fits =
        j.is_number_unsigned()
            ? j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
            : j.get<int64_t>() >= std::numeric_limits<int>::min() &&
                  j.get<int64_t>() <= std::numeric_limits<int>::max();
    if (!fits)
        c.fail(ContentError::BadValue, "number " + j.dump() + " out of range (" +
                                           std::to_string(std::numeric_limits<int>::min()) +
                                           " to " +
                                           std::to_string(std::numeric_limits<int>::max()) + ")");
    return j.is_number_unsigned() ? static_cast<int>(j.get<uint64_t>())
                                  : static_cast<int>(j.get<int64_t>());
}

void Codec<int>::load(int& v, const json& j, LoadContext& c) {
    v = wholeNumber(j, c);
}

void Codec<float>::load(float& v, const json& j, LoadContext& c) {
    if (!j.is_number()) wrongKind(c, "a number", j);
    // Checked as a double: converting one past a float's range is undefined.
    const double x = j.get<double>();
    if (!std::isfinite(x) || std::fabs(x) > static_cast<double>(std::numeric_limits<float>::max()))
        c.fail(ContentError::BadValue, "number " + j.dump() + " out of range of a float");
    v = static_cast<float>(x);
}

void Codec<double>::load(double& v, const json& j, LoadContext& c) {
    if (!j.is_number()) wrongKind(c, "a number", j);
    v = j.get<double>();
    if (!std::isfinite(v)) c.fail(ContentError::BadValue, "number out of range");
}

void Codec<std::string>::load(std::string& v, const json& j, LoadContext& c) {
    if (!j.is_string()) wrongKind(c, "a string", j);
    v = j.get<std::string>();
}

namespace {
// Loads exactly N numbers, with the index on the path so a fault names the element. It may throw
// with some of them written, so callers pass a local array and their target stays unchanged.
template <size_t N>
void loadFloats(float* out, const json& j, LoadContext& c, const char* what) {
    if (!j.is_array() || j.size() != N) wrongKind(c, what, j);
    for (size_t i = 0; i < N; ++i) {
        LoadContext::Step s(c, i);
        Codec<float>::load(out[i], j[i], c);
    }
}
}  // namespace

void Codec<Vec2>::load(Vec2& v, const json& j, LoadContext& c) {
    float f[2];
    loadFloats<2>(f, j, c, "a list of 2 numbers");
    v = {f[0], f[1]};
}

void Codec<Vec3>::load(Vec3& v, const json& j, LoadContext& c) {
    float f[3];
    loadFloats<3>(f, j, c, "a list of 3 numbers");
    v = {f[0], f[1], f[2]};
}

void Codec<Color>::load(Color& v, const json& j, LoadContext& c) {
    if (j.is_array() && j.size() == 3) {
        float f[3];
        loadFloats<3>(f, j, c, "a colour [r, g, b] or [r, g, b, a]");
        v = {f[0], f[1], f[2], 1.0f};
        return;
    }
    // Whatever is not a list of 3 comes here, and loadFloats refuses it unless it has 4 numbers.
    float f[4];
    loadFloats<4>(f, j, c, "a colour [r, g, b] or [r, g, b, a]");
    v = {f[0], f[1], f[2], f[3]};
}

// Both lookups return the first match, as a pointer into the table that is valid only while the
// entries stay unchanged.
const std::string* EnumTable::nameOf(int v) const {
    for (const auto& e : entries)
        if (e.second == v) return &e.first;
    return nullptr;
}

const int* EnumTable::valueOf(std::string_view n) const {
    for (const auto& e : entries)
        if (e.first == n) return &e.second;
    return nullptr;
}

// Returns an empty id for null. An object must hold "ref" and nothing else, and the tests run in
// this order because reading a missing key from a const object is not allowed.
std::string refId(const json& j, LoadContext& c) {
    if (j.is_null()) return {};
    if (!j.is_object() || j.size() != 1 || !j.contains("ref") || !j["ref"].is_string())
        c.fail(ContentError::BadValue,
               std::string("expected a reference {\"ref\": \"id\"} or null, found ") +
                   (j.is_object() ? "another object" : j.type_name()));
    return j["ref"].get<std::string>();
}

json dumpRefName(const Object* o) {
    return o ? json(o->name()) : json(nullptr);
}

void Codec<Ref<Object>>::load(Ref<Object>& v, const json& j, LoadContext& c) {
    const std::string id = refId(j, c);
    if (id.empty()) {
        v.reset();
        return;
    }
    Object* o = c.objectById(id);
    if (!o) c.fail(ContentError::UnknownName, "unknown object " + inQuotes(id));
    v = o;
}

// Gives the object's name or null, not the {"ref": ...} form that load() takes.
json Codec<Ref<Object>>::dump(const Ref<Object>& v) {
    return dumpRefName(v.get());
}

void loadFields(void* self, const std::vector<FieldInfo>& fields, const json& j, LoadContext& c,
                const char* what) {
    if (!j.is_object()) wrongKind(c, "an object", j);
    // Walks the JSON's keys, not the table, so a field the JSON leaves out keeps its present value
    // and a misspelt key is an error. Fields loaded before a fault stay changed.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = nullptr;
        for (const auto& candidate : fields)
            if (candidate.name == it.key()) f = &candidate;
        // Entered before the check for an unknown field, so that the fault's path includes the
        // offending key.
        LoadContext::Step s(c, it.key());
        if (!f) c.fail(ContentError::UnknownName, std::string("unknown field of this ") + what);
        f->load(self, it.value(), c);
    }
}

// Writes every field in the table, including those still at their defaults.
json dumpFields(const void* self, const std::vector<FieldInfo>& fields) {
    json o = json::object();
    for (const auto& f : fields) o[f.name] = f.dump(self);
    return o;
}

}  // namespace engine
