#pragma once
// The readable forms of the track generator's authored patterns.
//
// An item pattern (SetItem) is read from either
//   - the record: {"itemType_Left": [[kind, height] x 31], ... five columns}, or
//   - a grid: {"name": "...", "grid": [31 rows], "legend": {"Q": 4}} where row 0
//     is the far end of a floor (z = +15) and row 30 the near end (z = -15), and
//     each row holds five cells separated by spaces, Left SubLeft Middle SubRight
//     Right, e.g. "C . C . C". A cell is "." (empty) or a legend letter with an
//     optional height above the road, "C^1.2". The legend maps letters to kind
//     numbers (item_Pref index + 1); a file's "legend" adds letters or changes
//     them, the rest keep defaultItemLegend().
// A building pattern (SetBuilding) keeps its record form and may carry a "name".
// "name" only documents the file. Dumps are always the record form.
//
// Declared before the generator's reflect instantiates the list codecs, so
// PatternystemScrip.cpp includes this first.
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Codec.h"
#include "game/track/PatternystemScrip.h"

namespace game {

// Letter -> kind number, in the run scene's item_Pref order: C coin, B barrier,
// R roll bar, T tall block, M moving obstacle, J double jump, S sprint,
// U magnet, X score multiplier.
const std::map<char, int>& defaultItemLegend();

}  // namespace game

template <>
struct engine::Codec<game::PatternystemScrip::SetItem> {
    static void load(game::PatternystemScrip::SetItem& v, const nlohmann::json& j,
                     engine::LoadContext& c);
    static nlohmann::json dump(const game::PatternystemScrip::SetItem& v);
};

template <>
struct engine::Codec<game::PatternystemScrip::SetBuilding> {
    static void load(game::PatternystemScrip::SetBuilding& v, const nlohmann::json& j,
                     engine::LoadContext& c);
    static nlohmann::json dump(const game::PatternystemScrip::SetBuilding& v);
};
