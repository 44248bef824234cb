/*
 * Takes apart the text lists that describe a word's parts. splitList cuts a list into entries, and
 * hiliteIndices turns one hilite entry into character indices, using splitList again for ranges
 * and listed indices. Malformed text gives no value, which differs from an empty result.
 */
#include "word_games/common/Phonics.h"

#include <cctype>
#include <charconv>

namespace wordgames {

namespace {
std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::optional<int> index(const std::string& text) {
    std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    for (char c : t)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // A number too large for an int fails here, although it is all digits.
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return v;
}

// A word has a few dozen characters at most; a range wider than this is bad content, not a word.
constexpr int kLongestRange = 256;
}  // namespace

// Empty entries stay so that entry n of one list still matches entry n of another: "a, b,," gives
// "a", "b", "" and "". An empty text gives one empty entry, not an empty list.
std::vector<std::string> splitList(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (true) {
        std::size_t at = text.find(separator, from);
        out.push_back(trimmed(text.substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

std::optional<std::vector<int>> hiliteIndices(const std::string& entry) {
    std::vector<int> out;
    // The dash is looked for first, so the forms do not mix: "1-3_5" splits into "1" and "3_5",
    // and the second is no index.
    if (entry.find('-') != std::string::npos) {
        auto ends = splitList(entry, '-');
        if (ends.size() != 2) return std::nullopt;
        auto a = index(ends[0]), b = index(ends[1]);
        // Both ends are zero or more here, so the subtraction cannot overflow. The limit keeps a
        // wrong number from filling memory.
        if (!a || !b || *b - *a > kLongestRange) return std::nullopt;
        for (int i = *a; i <= *b; ++i) out.push_back(i);
        return out;
    }
    if (entry.find('_') == std::string::npos) {
        auto one = index(entry);
        if (!one) return std::nullopt;
        out.push_back(*one);
        return out;
    }
    for (const auto& part : splitList(entry, '_')) {
        auto i = index(part);
        if (!i) return std::nullopt;
        out.push_back(*i);
    }
    return out;
}

// Names are matched exactly, in capitals.
PhonicsColors standardPhonicsColors() {
    return {{"RED", {255, 0, 0, 255}}, {"BLUE", {0, 0, 255, 255}}, {"GREEN", {0, 255, 0, 255}}};
}

}  // namespace wordgames
