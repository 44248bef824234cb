#pragma once
// Colours as the app handles them: float RGBA for maths and tints, 8-bit RGBA for vertices and
// pixels, parsed from "#RRGGBB" / "#RRGGBBAA" texts and a small table of names.
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct Color32;

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }

    // "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (the leading "#" is required); none otherwise.
    static std::optional<Color> parseHtml(const std::string& text);
    // One of the named colours ("RED", "BLUE", "GREEN", "YELLOW", ...; case-insensitive).
    static std::optional<Color> named(const std::string& name);
    // A named colour or an HTML colour text.
    static std::optional<Color> parse(const std::string& text);

    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color&) const = default;
    static Color lerp(const Color& x, const Color& y, float t);

    Color32 toColor32() const;
    std::string toHtml() const;  // "#RRGGBBAA"
};

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
        : r(r_), g(g_), b(b_), a(a_) {}
    Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    bool operator==(const Color32&) const = default;
};

}  // namespace engine
