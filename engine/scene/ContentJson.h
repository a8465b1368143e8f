#pragma once
// The one reader of authored JSON text: every asset kind goes through it (by
// Assets::readJson), so what it refuses is refused everywhere.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// How many arrays and objects may be open at once in a document, includes
// counted where they sit. Far above what content needs (16 today), far below
// what the loaders' recursion could survive.
constexpr size_t kMaxContentDepth = 64;

// Parses `text` of `file` in one pass and builds its value. Throws ContentError
// naming the JSON path for: malformed JSON (with line and column), nesting
// deeper than kMaxContentDepth, a key given twice in one object, and a number
// too large to hold. `depth` is how many containers enclose the text in the
// document that includes it (0 for a whole file).
nlohmann::json parseContentJson(const std::string& text, const std::string& file, size_t depth = 0);

}  // namespace engine
