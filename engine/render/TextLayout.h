#pragma once
// Text layout: shapes a text with HarfBuzz, wraps it, aligns it and gives one quad per character
// (spaces too, each with its index in the displayed text) with four vertex colours that may be
// changed afterwards, plus the rendered bounds and the links. It needs metrics only, so it works
// without GL; buildMesh draws the glyphs into the font's atlas and makes the vertices.
//
// Coordinates are in layout units (the font size is the em in those units), y up, around the
// text's rectangle centred on the origin. Width or height 0 means unbounded on that axis: the
// alignment then refers to the origin (left: starts at 0, right: ends at 0, top: first line's
// top at 0, ...). Markup: <link=id>text</link> (also <link="id">) marks a link; other tags are
// shown as written.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Color.h"
#include "engine/render/Font.h"
#include "engine/render/RenderBatch.h"
#include "engine/render/Sprite.h"

namespace engine {

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };

struct TextStyle {
    FontPtr font;  // none: the default font
    float fontSize = 36.0f;
    Color color = Color::white();
    HorizontalAlignment horizontal = HorizontalAlignment::Left;
    VerticalAlignment vertical = VerticalAlignment::Top;
    glm::vec2 rectSize{0.0f, 0.0f};
    bool wrap = true;  // wrap at the rectangle's width when it has one
    bool upperCase = false;
    // Extra space between lines, in hundredths of the font size (may be negative).
    float lineSpacing = 0.0f;
    Color outlineColor = Color::black();
    // Outline thickness as a share of a fifth of the font size: 1 gives an outline of 0.2 em.
    float outlineWidth = 0.0f;
    bool richText = true;

    float outlineEm() const { return outlineWidth * 0.2f; }
};

struct CharacterInfo {
    int index = 0;             // in the displayed text (markup removed)
    char32_t character = 0;
    bool isVisible = false;    // false for spaces, line breaks and empty glyphs
    int lineNumber = 0;
    glm::vec2 origin{0.0f};    // pen position on the baseline
    float advance = 0.0f;
    // The glyph's box; for invisible characters the advance by the line's height.
    glm::vec2 bottomLeft{0.0f}, topRight{0.0f};
    // bottom-left, top-left, top-right, bottom-right
    std::array<Color32, 4> colors{};
    // For drawing.
    int face = 0;
    std::uint32_t glyph = 0;
    glm::vec2 glyphOffset{0.0f};
    float ascender = 0.0f, descender = 0.0f;  // the line's, relative to the baseline
};

struct LineInfo {
    int firstCharacter = 0;
    int characterCount = 0;
    float baseline = 0.0f;
    float width = 0.0f;  // without trailing spaces
    float left = 0.0f;   // x where the line starts
};

struct LinkInfo {
    std::string id;
    int firstCharacter = 0;
    int length = 0;
};

// Quads of one atlas page, ready for a RenderQueue.
struct TextDrawPart {
    TexturePtr texture;
    std::vector<Vertex> vertices;
};

class TextLayout {
public:
    TextLayout() = default;
    static TextLayout build(const std::string& text, const TextStyle& style);

    const std::string& text() const { return text_; }
    const TextStyle& style() const { return style_; }
    // The displayed characters, markup removed and upper-cased when asked.
    const std::u32string& displayed() const { return displayed_; }
    const std::vector<CharacterInfo>& characters() const { return chars_; }
    const std::vector<LineInfo>& lines() const { return lines_; }
    const std::vector<LinkInfo>& links() const { return links_; }
    int characterCount() const { return static_cast<int>(chars_.size()); }
    // The box around the visible characters; a zero-size box at the alignment point when none.
    Rect bounds() const { return bounds_; }
    // Width of the longest line and height of all lines (what a fitter would ask for).
    glm::vec2 preferredSize() const { return preferred_; }

    // Per-character vertex colours; out-of-range indices are ignored.
    void setCharacterColor(int index, const Color32& color);
    void setVertexColors(int index, const std::array<Color32, 4>& colors);
    void setAllColors(const Color32& color);
    // Outline colour changes need no new layout.
    void setOutlineColor(const Color& color) { style_.outlineColor = color; }

    // The character whose advance box holds the point (layout units), or -1.
    int findCharacter(const glm::vec2& point) const;
    // Index into links() of the link under the point, or -1.
    int findLink(const glm::vec2& point) const;
    std::string linkIdAt(const glm::vec2& point) const;

    // Vertices of the visible characters, transformed by model; glyphs are drawn at a pixel size
    // for pixelsPerUnit screen pixels per layout unit. tint multiplies the vertex colours.
    void buildMesh(const glm::mat4& model, float pixelsPerUnit, const Color& tint,
                   std::vector<TextDrawPart>& out) const;

private:
    std::string text_;
    TextStyle style_;
    std::u32string displayed_;
    std::vector<CharacterInfo> chars_;
    std::vector<LineInfo> lines_;
    std::vector<LinkInfo> links_;
    Rect bounds_;
    glm::vec2 preferred_{0.0f};
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::u32string& text);
char32_t toUpperCase(char32_t c);

}  // namespace engine
