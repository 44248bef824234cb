#pragma once
// Objects of the word games carry data in their names: "Option_2" is option 2, "Speaker_1"
// speaker 1, and "Tile_3_a" tile 3.
#include <optional>
#include <string>

namespace wordgames {

// The whole number between the first "_" and the next "_" (or the end); none without one.
std::optional<int> nameIndex(const std::string& name);

}  // namespace wordgames
