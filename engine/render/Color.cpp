/*
 * Converts colours between text, bytes and floats. Hex digits and table entries both pass through
 * Color32, so they become floats by the same division by 255, and the way back clamps and rounds
 * each channel. Text that matches neither form gives an empty optional, not a substitute colour.
 */
#include "engine/render/Color.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamping comes first, so values outside 0..1 saturate instead of wrapping in the cast. 0.5 gives
// 127.5, which lround takes to 128.
std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

struct NamedColor {
    const char* name;
    Color32 value;
};

// The names content and scenes use; the word games register "RED", "BLUE" and "GREEN" with exactly
// these byte values.
constexpr std::array<NamedColor, 14> kNamed{{
    {"RED", {255, 0, 0, 255}},
    {"GREEN", {0, 255, 0, 255}},
    {"BLUE", {0, 0, 255, 255}},
    {"YELLOW", {255, 235, 4, 255}},
    {"WHITE", {255, 255, 255, 255}},
    {"BLACK", {0, 0, 0, 255}},
    {"CYAN", {0, 255, 255, 255}},
    {"MAGENTA", {255, 0, 255, 255}},
    {"ORANGE", {255, 165, 0, 255}},
    {"PURPLE", {160, 32, 240, 255}},
    {"PINK", {255, 192, 203, 255}},
    {"GREY", {128, 128, 128, 255}},
    {"GRAY", {128, 128, 128, 255}},
    {"CLEAR", {0, 0, 0, 0}},
}};

}  // namespace

std::optional<Color> Color::parseHtml(const std::string& text) {
    if (text.size() < 2 || text[0] != '#') return std::nullopt;
    const std::size_t n = text.size() - 1;
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    std::array<int, 8> d{};
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = hexDigit(text[i + 1]);
        if (d[i] < 0) return std::nullopt;
    }
    // Alpha starts at 255, so the three- and six-digit forms come out opaque.
    int c[4] = {0, 0, 0, 255};
    if (n <= 4) {
        // A single digit counts as that digit written twice: F is 15 * 17 = 255, and 8 is 136, the
        // same as "88".
        for (std::size_t i = 0; i < n; ++i) c[i] = d[i] * 17;
    } else {
        for (std::size_t i = 0; i < n / 2; ++i) c[i] = d[2 * i] * 16 + d[2 * i + 1];
    }
    return Color32(c[0], c[1], c[2], c[3]).toColor();
}

std::optional<Color> Color::named(const std::string& name) {
    std::string upper(name);
    // toupper is undefined for negative values, which a plain char could give for non-ASCII bytes,
    // hence the unsigned char parameter.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
    for (const auto& entry : kNamed)
        if (upper == entry.name) return entry.value.toColor();
    return std::nullopt;
}

std::optional<Color> Color::parse(const std::string& text) {
    if (!text.empty() && text[0] == '#') return parseHtml(text);
    return named(text);
}

Color Color::lerp(const Color& x, const Color& y, float t) {
    // A t outside 0..1 gives one of the end colours; nothing is extrapolated.
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color32 Color::toColor32() const { return {toByte(r), toByte(g), toByte(b), toByte(a)}; }

std::string Color::toHtml() const {
    Color32 c = toColor32();
    // "#", eight digits and the terminating zero fill this exactly.
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}

}  // namespace engine
