/*
 * Reads and writes item and building patterns as JSON. An item pattern comes as a text grid,
 * parsed cell by cell into five column lists, or in the record form, whose fields are taken from
 * the type's own reflect; dumping uses the record form. Steps on the LoadContext mark the key or
 * row being read, so a failure can be placed. The code after a failed check relies on fail not
 * returning.
 */
#include "game/track/PatternFormat.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Kinds are the item_Pref index plus 1, which leaves 0 for an empty cell: 'C' is 1, so index 0.
const std::map<char, int>& defaultItemLegend() {
    static const std::map<char, int> legend = {{'C', 1}, {'B', 2}, {'R', 3}, {'T', 4}, {'M', 5},
                                               {'J', 6}, {'S', 7}, {'U', 8}, {'X', 9}};
    return legend;
}

}  // namespace game

namespace {

using nlohmann::json;
using SetItem = game::PatternystemScrip::SetItem;
using SetBuilding = game::PatternystemScrip::SetBuilding;

constexpr size_t kRows = 31;
constexpr size_t kCells = 5;

// Grid columns left to right, as the record names them.
constexpr const char* kColumnNames[kCells] = {"Left", "SubLeft", "Middle", "SubRight", "Right"};
// In the same order as kColumnNames, so one column index picks both the list to fill and the name
// shown in errors. Reorder them together.
std::vector<engine::Vec2> SetItem::*const kColumnCells[kCells] = {
    &SetItem::itemType_Left, &SetItem::itemType_SubLeft, &SetItem::itemType_Middle,
    &SetItem::itemType_SubRight, &SetItem::itemType_Right};

template <class R>
const std::vector<engine::FieldInfo>& recordFields() {
    // Built on first use, once for each record type R; being static, the list outlives the
    // references handed out.
    static const std::vector<engine::FieldInfo> fields = [] {
        std::vector<engine::FieldInfo> f;
        engine::RecordBuilder<R> b(f);
        R::reflect(b);
        return f;
    }();
    return fields;
}

// Compares plain character ranges, so the locale has no say, unlike with std::isalpha.
bool isLetter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// "name" only documents a pattern, but it is text.
void checkName(const json& j, engine::LoadContext& c) {
    if (!j.contains("name")) return;
    engine::LoadContext::Step s(c, "name");
    // Loaded only to have its type checked, then dropped.
    std::string name;
    engine::Codec<std::string>::load(name, j["name"], c);
}

// The record form takes every key but the name.
json withoutName(const json& j, engine::LoadContext& c) {
    checkName(j, c);
    // The input is const, so the key is removed from a copy.
    json rest = j;
    rest.erase("name");
    return rest;
}

std::string legendLetters(const std::map<char, int>& legend) {
    std::string out;
    for (const auto& [letter, kind] : legend) {
        if (!out.empty()) out += ' ';
        out += letter;
    }
    return out;
}

std::map<char, int> readLegend(const json& j, engine::LoadContext& c) {
    // The file's legend is laid over the defaults: {"C": 4} changes C and leaves the other letters
    // alone. Case matters, so 'c' would be a new entry beside 'C'.
    std::map<char, int> legend = game::defaultItemLegend();
    if (!j.contains("legend")) return legend;
    engine::LoadContext::Step s(c, "legend");
    const json& entries = j["legend"];
    if (!entries.is_object())
        c.fail(
            engine::ContentError::BadValue,
            std::string("expected an object of letter: kind number, found ") + entries.type_name());
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        engine::LoadContext::Step e(c, it.key());
        // The size is tested first, so an empty key is refused before its first character is read.
        if (it.key().size() != 1 || !isLetter(it.key()[0]))
            c.fail(engine::ContentError::BadValue, "a legend key is one letter, A to Z or a to z");
        const json& kind = it.value();
        // The range is checked in 64 bits before narrowing to int, so 3000000000 is refused
        // instead of wrapping.
        if (!kind.is_number_integer() || kind.get<int64_t>() < 1 ||
            kind.get<int64_t>() > std::numeric_limits<int>::max())
            c.fail(
                engine::ContentError::BadValue,
                "expected a kind number of 1 or more (item_Pref index + 1), found " + kind.dump());
        legend[it.key()[0]] = kind.get<int>();
    }
    return legend;
}

// Splits on runs of spaces and tabs, so columns may be padded to line up and no cell comes out
// empty. The views point into the row's text, which must outlive them.
std::vector<std::string_view> splitCells(std::string_view row) {
    std::vector<std::string_view> cells;
    size_t i = 0;
    while (i < row.size()) {
        while (i < row.size() && (row[i] == ' ' || row[i] == '\t')) ++i;
        const size_t start = i;
        while (i < row.size() && row[i] != ' ' && row[i] != '\t') ++i;
        // Nothing is added when only trailing blanks were left.
        if (i > start) cells.push_back(row.substr(start, i - start));
    }
    return cells;
}

// Returns the kind in x and the height in y: "." gives (0, 0), "C" gives (1, 0) and "B^1.5" gives
// (2, 1.5) under the default legend. The cell must not be empty, since its first character is read
// without a test.
engine::Vec2 parseCell(std::string_view cell, size_t column, const std::map<char, int>& legend,
                       engine::LoadContext& c) {
    const std::string where =
        std::string(kColumnNames[column]) + " cell \"" + std::string(cell) + "\": ";
    if (cell == ".") return engine::Vec2(0);
    if (cell[0] == '.')
        c.fail(engine::ContentError::BrokenInvariant, where + "an empty cell takes no height");
    if (!isLetter(cell[0]))
        c.fail(engine::ContentError::BadValue,
               where + "expected \".\" or a letter of the legend (" + legendLetters(legend) + ")");
    const auto kind = legend.find(cell[0]);
    if (kind == legend.end())
        c.fail(engine::ContentError::UnknownName,
               where + "unknown letter '" + std::string(1, cell[0]) + "' (the legend has " +
                   legendLetters(legend) + ")");
    if (cell.size() == 1) return engine::Vec2(static_cast<float>(kind->second), 0);
    if (cell[1] != '^')
        c.fail(engine::ContentError::BadValue,
               where + "a cell is one letter, optionally followed by ^height");

    const std::string_view text = cell.substr(2);
    float height = 0;
    // from_chars ignores the locale, so the decimal sign is a point. It stops at the first
    // character it can't use, so end is compared with the end of the text to refuse "1.5m". It
    // also accepts "inf" and "nan", which the isfinite test turns away.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), height);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(height) || height < 0)
        c.fail(engine::ContentError::BadValue,
               where + "bad height: expected a number of 0 or more after '^'");
    return engine::Vec2(static_cast<float>(kind->second), height);
}

void loadGrid(SetItem& v, const json& j, engine::LoadContext& c) {
    // Unknown keys are refused first; a misspelt "legend" would otherwise leave the defaults in
    // force unnoticed. This also stops a grid from being mixed with itemType_ columns.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "name" && it.key() != "grid" && it.key() != "legend") {
            engine::LoadContext::Step s(c, it.key());
            c.fail(engine::ContentError::UnknownName,
                   "unknown key of a grid pattern (it takes \"name\", \"grid\" and \"legend\")");
        }
    checkName(j, c);
    const std::map<char, int> legend = readLegend(j, c);

    engine::LoadContext::Step s(c, "grid");
    const json& rows = j["grid"];
    if (!rows.is_array())
        c.fail(engine::ContentError::BadValue,
               std::string("expected a list of 31 rows, found ") + rows.type_name());
    if (rows.size() != kRows)
        c.fail(engine::ContentError::BadValue,
               "expected 31 rows (row 0 the far end, row 30 the near end), found " +
                   std::to_string(rows.size()));

    // Filled aside and moved into v at the end, so a bad row does not leave v half changed. The
    // writes by row index need the columns of a new SetItem to hold at least 31 entries already.
    SetItem parsed;
    for (size_t r = 0; r < kRows; ++r) {
        engine::LoadContext::Step sr(c, r);
        if (!rows[r].is_string())
            c.fail(engine::ContentError::BadValue,
                   std::string("expected a row of 5 cells as text, found ") + rows[r].type_name());
        // A reference into the JSON, not a copy, so the cell views stay valid through the loop
        // below.
        const std::string& row = rows[r].get_ref<const std::string&>();
        const std::vector<std::string_view> cells = splitCells(row);
        if (cells.size() != kCells)
            c.fail(engine::ContentError::BadValue,
                   "expected 5 cells (Left SubLeft Middle SubRight Right), found " +
                       std::to_string(cells.size()) + " in " + engine::inQuotes(row));
        for (size_t col = 0; col < kCells; ++col)
            (parsed.*kColumnCells[col])[r] = parseCell(cells[col], col, legend, c);
    }
    v = std::move(parsed);
}

}  // namespace

void engine::Codec<SetItem>::load(SetItem& v, const json& j, engine::LoadContext& c) {
    if (!j.is_object())
        c.fail(engine::ContentError::BadValue,
               std::string("expected an item pattern (an object with a \"grid\" or the "
                           "itemType_ columns), found ") +
                   j.type_name());
    // The presence of "grid" alone decides the form.
    if (j.contains("grid")) {
        loadGrid(v, j, c);
        return;
    }
    engine::loadFields(&v, recordFields<SetItem>(), withoutName(j, c), c, "item pattern");
}

// A pattern read from a grid is written back as columns, so its letters and custom legend do not
// survive a round trip.
json engine::Codec<SetItem>::dump(const SetItem& v) {
    return engine::dumpFields(&v, recordFields<SetItem>());
}

// Buildings have the record form alone; as with items, the name is checked and then removed before
// the fields are loaded.
void engine::Codec<SetBuilding>::load(SetBuilding& v, const json& j, engine::LoadContext& c) {
    if (!j.is_object())
        c.fail(engine::ContentError::BadValue,
               std::string("expected a building pattern (an object with stateBuilding_Left and "
                           "stateBuilding_Right), found ") +
                   j.type_name());
    engine::loadFields(&v, recordFields<SetBuilding>(), withoutName(j, c), c, "building pattern");
}

json engine::Codec<SetBuilding>::dump(const SetBuilding& v) {
    return engine::dumpFields(&v, recordFields<SetBuilding>());
}
