#pragma once
// The phonics items of a lesson configuration: comma-separated lists with one entry per part of a
// word ("hilite" character indices, "partVOs" sound names, "hiliteColors" colour names).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Color.h"

namespace wordgames {

// Splits at every separator, keeping empty entries and trimming spaces around each one.
std::vector<std::string> splitList(const std::string& text, char separator = ',');

// The character indices one "hilite" entry lights: "4" is one index, "1-3" the range 1, 2, 3
// (nothing when the second is below the first), "0_2" the listed indices. None for an entry that
// is not made of digits in one of those forms.
std::optional<std::vector<int>> hiliteIndices(const std::string& entry);

// The colours the word games light parts in, by the names the content uses.
using PhonicsColors = std::map<std::string, engine::Color32>;
// "RED", "BLUE" and "GREEN".
PhonicsColors standardPhonicsColors();

}  // namespace wordgames
