/*
 * Reads the number that an object's name carries after its first underscore.
 */
#include "word_games/common/ObjectNames.h"

#include <cctype>
#include <charconv>

namespace wordgames {

std::optional<int> nameIndex(const std::string& name) {
    auto first = name.find('_');
    if (first == std::string::npos) return std::nullopt;
    auto end = name.find('_', first + 1);
    // In "Tile_3_a" the underscores are at 4 and 6, so one character is taken from 5: "3".
    // "Tile__3" gives an empty text and so no number.
    std::string digits = name.substr(first + 1, end == std::string::npos ? std::string::npos : end - first - 1);
    if (digits.empty()) return std::nullopt;
    // Keeps out a minus sign, which from_chars would accept.
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    int v = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
    return v;
}

}  // namespace wordgames
