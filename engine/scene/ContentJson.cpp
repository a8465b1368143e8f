/*
 * Turns JSON text into a value by letting nlohmann's event parser drive a handler. Each event puts
 * a value into the innermost open container, or makes it the root when none is open. The first
 * fault is stored and stops the parse by returning false; take then throws it as a ContentError,
 * or hands over the finished root. A Builder therefore serves one parse, with take called once at
 * the end.
 */
#include "engine/scene/ContentJson.h"

#include <utility>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/ContentError.h"

namespace engine {

using nlohmann::json;

namespace {

std::string lineAndColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Builds the value as nlohmann's own DOM parser does, with a stack of open
// containers, and stops at the first fault (a handler returning false ends
// the parse), so nothing past the depth limit is ever built.
class Builder {
public:
    // The file name is held by reference and must outlive the Builder.
    Builder(const std::string& file, size_t depth) : file_(file), base_(depth) {}

    bool null() { return put(nullptr); }
    bool boolean(bool v) { return put(v); }
    bool number_integer(json::number_integer_t v) { return put(v); }
    bool number_unsigned(json::number_unsigned_t v) { return put(v); }
    bool number_float(json::number_float_t v, const std::string&) { return put(v); }
    bool string(std::string& v) { return put(std::move(v)); }
    bool binary(json::binary_t&) {
        return fault(ContentError::MalformedFile, here(), "binary data is not JSON text");
    }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        auto& members = open_.back().value->get_ref<json::object_t&>();
        // try_emplace leaves an earlier member untouched, which is how a repeat shows. A new
        // member starts as null, and its address stays good while others are added because the
        // object is a map.
        auto [it, added] = members.try_emplace(k);
        if (!added) {
            open_.back().key = &it->first;
            return fault(ContentError::MalformedFile, here(),
                         "the key " + inQuotes(k) + " is given twice in this object");
        }
        open_.back().key = &it->first;
        slot_ = &it->second;
        return true;
    }

    bool parse_error(std::size_t byte, const std::string& token,
                     const nlohmann::detail::exception& e) {
        // 406: a number past a double's range (1e400), which is well-formed text.
        if (e.id == 406)
            return fault(ContentError::BadValue, here(),
                         "number " + shownText(token) + " out of range");
        // Just the offset is kept, as the text needed to work out the line is not at hand until
        // take.
        malformedAt_ = byte;
        return false;
    }

    json take(const std::string& text) {
        if (fault_) throw ContentError(faultKind_, file_, faultPath_, faultText_);
        // The parser counts the bytes it has read, so 5 means the fault is at offset 4; a count of
        // 0 is left as it is.
        if (malformedAt_ != kNone)
            throw ContentError(ContentError::MalformedFile, file_, "",
                               "malformed JSON at " +
                                   lineAndColumn(text, malformedAt_ > 0 ? malformedAt_ - 1 : 0));
        return std::move(root_);
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    struct Open {
        json* value;
        const std::string* key = nullptr;  // of the member being read, in an object
    };

    // Where the next value goes: its JSON path within this file.
    std::string here() const {
        // For {"a":[1,{"b":1e400}]} the array already holds two items, the second still open, so
        // its index is 2 - 1 and the path is "/a/1/b".
        std::string p;
        for (size_t i = 0; i < open_.size(); ++i) {
            const Open& o = open_[i];
            // An array below the top holds the open child as its last item.
            if (o.value->is_array())
                p += "/" + std::to_string(o.value->size() - (i + 1 < open_.size() ? 1 : 0));
            else if (o.key)
                p += "/" + pointerSegment(*o.key);
        }
        return p;
    }

    template <class V>
    json* place(V&& v) {
        if (open_.empty()) {
            root_ = json(std::forward<V>(v));
            return &root_;
        }
        json& top = *open_.back().value;
        if (top.is_array()) {
            auto& items = top.get_ref<json::array_t&>();
            // Growing the array may move its items, but those are all closed by now, so no pointer
            // in open_ refers to them.
            items.emplace_back(std::forward<V>(v));
            return &items.back();
        }
        *slot_ = json(std::forward<V>(v));
        return slot_;
    }
    template <class V>
    bool put(V&& v) {
        place(std::forward<V>(v));
        return true;
    }

    bool open(json empty) {
        // Checked before anything is placed. A whole file may open 64 containers and is refused
        // the 65th; one included at depth 2 may open 62.
        if (base_ + open_.size() + 1 > kMaxContentDepth)
            return fault(
                ContentError::MalformedFile, here(),
                "nested deeper than " + std::to_string(kMaxContentDepth) + " arrays and objects");
        // The container is placed in its parent first and becomes the innermost one after that.
        open_.push_back({place(std::move(empty))});
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    bool fault(ContentError::Kind kind, std::string path, std::string text) {
        fault_ = true;
        faultKind_ = kind;
        faultPath_ = std::move(path);
        faultText_ = std::move(text);
        return false;
    }

    const std::string& file_;
    size_t base_;
    json root_;
    std::vector<Open> open_;
    json* slot_ = nullptr;  // the member a key made, filled by the next value
    bool fault_ = false;
    ContentError::Kind faultKind_ = ContentError::MalformedFile;
    std::string faultPath_, faultText_;
    size_t malformedAt_ = kNone;
};

}  // namespace

json parseContentJson(const std::string& text, const std::string& file, size_t depth) {
    Builder b(file, depth);
    // The returned flag is not needed, since a failed parse has left its reason in the Builder for
    // take to throw.
    json::sax_parse(text, &b);
    return b.take(text);
}

}  // namespace engine
