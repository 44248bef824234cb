/*
 * Lays out styled text and turns the result into textured quads. Building decodes the text, takes
 * out link tags, shapes the characters with HarfBuzz, wraps them into lines and places each one
 * around a local origin; hit tests, colour changes and mesh building then work on those stored
 * characters. Shown characters, character records and link ranges share one index, so every step
 * has to keep one record per shown character. Colours can change after the build without a new
 * layout, and the next mesh picks them up.
 */
#include "engine/render/TextLayout.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace engine {

namespace {

bool isBreakingSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }
// The no-break space counts as whitespace, so it is trimmed at a line's end, but it is not a place
// to break.
bool isWhitespace(char32_t c) { return isBreakingSpace(c) || c == U'\n' || c == U'\r' || c == 0xA0; }

// Lines may break before and after any ideograph (Chinese has no spaces between words).
bool isIdeographic(char32_t c) {
    // Besides ideographs the ranges take in kana, CJK punctuation and full-width forms. Hangul
    // syllables are outside them, so Korean text breaks at its spaces.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Finds "<link=id>" (id optionally in quotes) at position i; returns the length of the tag or 0.
std::size_t matchLinkOpen(const std::u32string& s, std::size_t i, std::string& id) {
    static const std::u32string open = U"<link=";
    if (s.compare(i, open.size(), open) != 0) return 0;
    std::size_t j = i + open.size();
    std::size_t close = s.find(U'>', j);
    // A tag that is never closed with '>' is not a tag, and its text stays visible.
    if (close == std::u32string::npos) return 0;
    std::u32string raw = s.substr(j, close - j);
    // Quotes go only as a matching pair: "a" in quotes becomes a, while a lone opening quote stays
    // part of the id.
    if (raw.size() >= 2 && (raw.front() == U'"' || raw.front() == U'\'') && raw.back() == raw.front())
        raw = raw.substr(1, raw.size() - 2);
    id = encodeUtf8(raw);
    // Counts the whole tag: <link=x> at position 0 has its '>' at 7, giving 8.
    return close + 1 - i;
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Never fails: a malformed sequence becomes a replacement character and decoding goes on with the
// next byte.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        // The lead byte's top bits tell how many continuation bytes follow; -1 marks a byte that
        // cannot start a sequence.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (extra == 0) {
            out.push_back(b);
            ++i;
            continue;
        }
        bool ok = extra > 0 && i + static_cast<std::size_t>(extra) < n;
        // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 further bytes. For
        // C3 A9 that is 3, and the loop makes it 3 * 64 + 0x29 = 0xE9.
        char32_t c = ok ? (b & (0x3F >> extra)) : 0;
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cb = s[i + static_cast<std::size_t>(k)];
            if ((cb & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (cb & 0x3F);
        }
        // Surrogates and values past the Unicode range are refused as well. Only one byte is
        // skipped, so a valid character right after a broken one is not lost; E2 82 cut off at the
        // end of the text gives two replacement characters.
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The reverse of decodeUtf8(): 0xE9 is split into 3 and 0x29 and written as C3 A9. Values are
// written as they come, without a check for surrogates.
std::string encodeUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Maps one character to one character, so upper-casing cannot shift indices or link ranges.
// Letters whose capital form needs two characters, such as the German sharp s, stay as they are.
char32_t toUpperCase(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    // 0xF7 is the division sign, which the subtraction would turn into the multiplication sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // Latin-1 letters
    if (c == 0xFF) return 0x178;
    // The four values left out have no partner next to them in the block.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149) {
        // Latin Extended-A pairs: upper case even in most of the block, odd in two stretches.
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x101 is odd and becomes 0x100; in the odd-upper stretches 0x13A is even and becomes
        // 0x139.
        bool isLower = oddUpper ? (c % 2 == 0) : (c % 2 == 1);
        if (isLower) return c - 1;
        return c;
    }
    // Final sigma is left out, because 32 below it there is no letter.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;  // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 32;                // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

// Runs the whole layout in fixed order: markup, shaping, line breaking, placement. Shaping
// supplies the advances that wrapping measures, and wrapping supplies the lines that placement
// aligns. Coordinates are local, with the origin at the centre of the style's rectangle and y
// pointing up.
TextLayout TextLayout::build(const std::string& text, const TextStyle& styleIn) {
    TextLayout L;
    L.text_ = text;
    L.style_ = styleIn;
    if (!L.style_.font) L.style_.font = Font::defaultFont();
    const TextStyle& style = L.style_;
    const Font* font = style.font.get();
    const float size = std::max(0.0f, style.fontSize);

    // 1. Markup out, links noted.
    std::u32string source = decodeUtf8(text);
    std::u32string& shown = L.displayed_;
    shown.reserve(source.size());
    // Index of the link still open, or -1; an index stays valid when the vector grows, which a
    // pointer would not.
    int openLink = -1;
    for (std::size_t i = 0; i < source.size();) {
        if (style.richText && source[i] == U'<') {
            std::string id;
            if (std::size_t n = matchLinkOpen(source, i, id)) {
                // Links do not nest: a new opening tag ends the one before it.
                if (openLink >= 0) L.links_[static_cast<std::size_t>(openLink)].length =
                    static_cast<int>(shown.size()) - L.links_[static_cast<std::size_t>(openLink)].firstCharacter;
                // Positions count shown characters, not source ones: "Go <link=a>here</link>"
                // gives first character 3 and, once closed, length 4.
                L.links_.push_back({id, static_cast<int>(shown.size()), 0});
                openLink = static_cast<int>(L.links_.size()) - 1;
                i += n;
                continue;
            }
            static const std::u32string close = U"</link>";
            if (source.compare(i, close.size(), close) == 0) {
                if (openLink >= 0) {
                    auto& link = L.links_[static_cast<std::size_t>(openLink)];
                    link.length = static_cast<int>(shown.size()) - link.firstCharacter;
                    openLink = -1;
                }
                // A closing tag is dropped even when no link is open.
                i += close.size();
                continue;
            }
        }
        // Anything else stays as text, including other tags and, with rich text off, the link tags
        // themselves.
        shown.push_back(source[i]);
        ++i;
    }
    // A link left open runs to the end of the text.
    if (openLink >= 0) {
        auto& link = L.links_[static_cast<std::size_t>(openLink)];
        link.length = static_cast<int>(shown.size()) - link.firstCharacter;
    }
    if (style.upperCase)
        for (char32_t& c : shown) c = toUpperCase(c);

    const std::size_t count = shown.size();
    L.chars_.resize(count);
    const Color32 base = style.color.toColor32();
    for (std::size_t i = 0; i < count; ++i) {
        CharacterInfo& ci = L.chars_[i];
        ci.index = static_cast<int>(i);
        ci.character = shown[i];
        ci.colors = {base, base, base, base};
    }
    // The result then has character records but no lines, so code that reads the lines must allow
    // for an empty list.
    if (!font) {
        error("TextLayout: no font to lay out \"" + text + "\"");
        return L;
    }

    const FontFace& mainFace = *font->primary();
    // Line metrics come from the primary face alone, so a character taken from a fallback face
    // does not change the line spacing.
    const float mainScale = size / static_cast<float>(mainFace.unitsPerEm());
    const float ascender = mainFace.ascender() * mainScale;
    const float descender = mainFace.descender() * mainScale;
    // The descender lies below the baseline and is negative, hence the subtraction. With size 20,
    // 1000 units per em, 800, -200, no gap and a line spacing of 10, a line is 20 + 2 = 22 high.
    const float lineHeight =
        (mainFace.ascender() - mainFace.descender() + mainFace.lineGap()) * mainScale + style.lineSpacing * 0.01f * size;

    // 2. Shaping, one paragraph at a time, in runs of one face.
    hb_buffer_t* buf = hb_buffer_create();
    const hb_feature_t features[] = {
        {HB_TAG('l', 'i', 'g', 'a'), 0, 0, std::numeric_limits<unsigned>::max()},
        {HB_TAG('c', 'l', 'i', 'g'), 0, 0, std::numeric_limits<unsigned>::max()},
    };  // one glyph per character: each character must keep its own quad and colours
    // Shapes characters [rs, re) of the paragraph [pStart, pEnd) with one face and adds the
    // results to their records. HarfBuzz gets the whole paragraph as context, so letters at a
    // run's edge are shaped with their neighbours in view.
    auto shapeRun = [&](std::size_t pStart, std::size_t pEnd, std::size_t rs, std::size_t re, int faceIndex) {
        const FontFace& face = *font->faces()[static_cast<std::size_t>(faceIndex)];
        const float scale = size / static_cast<float>(face.unitsPerEm());
        hb_buffer_clear_contents(buf);
        // Keeps a cluster value for each character instead of one for a whole grapheme, so glyphs
        // can be traced back to single characters.
        hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(shown.data() + pStart),
                            static_cast<int>(pEnd - pStart), static_cast<unsigned>(rs - pStart),
                            static_cast<int>(re - rs));
        hb_buffer_guess_segment_properties(buf);
        // Set after the guess, which may pick another direction from the script; placement moves
        // the pen from left to right only.
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        hb_shape(face.hbFont(), buf, features, 2);
        unsigned n = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        std::vector<bool> hasGlyph(re - rs, false);
        for (unsigned g = 0; g < n; ++g) {
            // Cluster values count from the start of the paragraph, not of the run.
            std::size_t ci = pStart + info[g].cluster;
            if (ci < rs || ci >= re) continue;
            CharacterInfo& c = L.chars_[ci];
            // When several glyphs come from one character, the first supplies its glyph and
            // offset, while the advances of all of them add up.
            if (!hasGlyph[ci - rs]) {
                hasGlyph[ci - rs] = true;
                c.face = faceIndex;
                c.glyph = info[g].codepoint;
                c.glyphOffset = {pos[g].x_offset * scale, pos[g].y_offset * scale};
            }
            c.advance += pos[g].x_advance * scale;
        }
    };

    std::vector<std::pair<std::size_t, std::size_t>> paragraphs;
    // The line breaks themselves are left out: "a\n\nb" gives [0,1), [2,2) and [3,4). A trailing
    // break yields an empty last paragraph, and with it an empty last line.
    for (std::size_t s = 0;;) {
        std::size_t e = shown.find(U'\n', s);
        if (e == std::u32string::npos) {
            paragraphs.push_back({s, count});
            break;
        }
        paragraphs.push_back({s, e});
        s = e + 1;
    }
    for (auto [ps, pe] : paragraphs) {
        std::size_t rs = ps;
        int runFace = -1;
        // Goes one step past the last character to flush the final run.
        for (std::size_t i = ps; i <= pe; ++i) {
            int f = runFace;
            // Whitespace stays with the face of the run around it, so spaces do not cut a run;
            // leading spaces join the first real character's run.
            if (i < pe && !isWhitespace(shown[i])) f = font->faceFor(shown[i]);
            if (runFace < 0) runFace = f;
            if (i == pe || f != runFace) {
                // A paragraph of whitespace alone never picks a face and is shaped with face 0.
                if (i > rs) shapeRun(ps, pe, rs, i, std::max(runFace, 0));
                rs = i;
                runFace = f;
            }
        }
    }
    hb_buffer_destroy(buf);

    // 3. Lines: greedy wrapping at spaces (which hang at the line's end) and around ideographs;
    // a word longer than the line is cut between characters.
    const float maxWidth = style.wrap ? style.rectSize.x : 0.0f;
    struct Span {
        std::size_t first, end;  // [first, end) including a trailing line break
    };
    std::vector<Span> spans;
    for (auto [ps, pe] : paragraphs) {
        std::size_t lineStart = ps;
        // Index of the last character that may end the current line, or -1 when there is none yet.
        std::ptrdiff_t lastBreak = -1;
        float x = 0.0f;
        for (std::size_t i = ps; i < pe; ++i) {
            char32_t c = shown[i];
            // A break before an ideograph means the character in front of it may end the line.
            if (isIdeographic(c) && i > lineStart) lastBreak = std::max<std::ptrdiff_t>(lastBreak, static_cast<std::ptrdiff_t>(i) - 1);
            float adv = L.chars_[i].advance;
            // A line holds at least one character, even in a box narrower than that, which keeps
            // the loop moving forward. The small tolerance stops rounding from wrapping text that
            // fits exactly.
            if (maxWidth > 0.0f && i > lineStart && !isWhitespace(c) && x + adv > maxWidth + 1e-4f) {
                // Take "ab cd" with characters 10 wide and a limit of 45: d would reach 50, so the
                // line is cut after the space at index 2. The next line starts at c, and x is
                // measured again as 10 before d is added.
                std::size_t next = lastBreak >= static_cast<std::ptrdiff_t>(lineStart) ? static_cast<std::size_t>(lastBreak) + 1 : i;
                spans.push_back({lineStart, next});
                lineStart = next;
                lastBreak = -1;
                x = 0.0f;
                for (std::size_t k = lineStart; k < i; ++k) x += L.chars_[k].advance;
            }
            x += adv;
            if (isBreakingSpace(c) || isIdeographic(c)) lastBreak = static_cast<std::ptrdiff_t>(i);
        }
        // The line break belongs to the line it ends, so the spans together cover every character
        // exactly once.
        spans.push_back({lineStart, pe < count ? pe + 1 : pe});
    }

    // 4. Placement.
    const std::size_t lineCount = spans.size();
    // Each paragraph yields at least one span, even an empty one, so the subtraction cannot wrap
    // below zero.
    const float blockHeight = (ascender - descender) + static_cast<float>(lineCount - 1) * lineHeight;
    const float rectW = style.rectSize.x, rectH = style.rectSize.y;
    float blockTop = 0.0f;
    switch (style.vertical) {
        // For a rectangle 100 high and a block of 44, the top of the block lies at 50 for top, 22
        // for middle and -6 for bottom alignment. A height of zero anchors the block at y = 0
        // instead.
        case VerticalAlignment::Top: blockTop = rectH > 0.0f ? rectH * 0.5f : 0.0f; break;
        case VerticalAlignment::Middle: blockTop = blockHeight * 0.5f; break;
        case VerticalAlignment::Bottom: blockTop = (rectH > 0.0f ? -rectH * 0.5f : 0.0f) + blockHeight; break;
    }
    float maxLine = 0.0f;
    bool anyVisible = false;
    glm::vec2 bmin{0.0f}, bmax{0.0f};
    for (std::size_t li = 0; li < lineCount; ++li) {
        const Span& sp = spans[li];
        LineInfo line;
        line.firstCharacter = static_cast<int>(sp.first);
        line.characterCount = static_cast<int>(sp.end - sp.first);
        line.baseline = blockTop - ascender - static_cast<float>(li) * lineHeight;
        // Trailing whitespace is left out of the width, so centred and right-aligned lines line up
        // by their visible text; those characters are still placed below.
        std::size_t visibleEnd = sp.end;
        while (visibleEnd > sp.first && isWhitespace(shown[visibleEnd - 1])) --visibleEnd;
        for (std::size_t k = sp.first; k < visibleEnd; ++k) line.width += L.chars_[k].advance;
        switch (style.horizontal) {
            case HorizontalAlignment::Left: line.left = rectW > 0.0f ? -rectW * 0.5f : 0.0f; break;
            // The origin is the rectangle's centre, so its width is not needed here.
            case HorizontalAlignment::Center: line.left = -line.width * 0.5f; break;
            case HorizontalAlignment::Right: line.left = (rectW > 0.0f ? rectW * 0.5f : 0.0f) - line.width; break;
        }
        maxLine = std::max(maxLine, line.width);
        float pen = line.left;
        for (std::size_t k = sp.first; k < sp.end; ++k) {
            CharacterInfo& c = L.chars_[k];
            if (c.character == U'\n') c.advance = 0.0f;
            c.lineNumber = static_cast<int>(li);
            c.origin = {pen, line.baseline};
            c.ascender = ascender;
            c.descender = descender;
            pen += c.advance;
            FontFace::Extents e;
            // Glyph 0 is the font's missing-glyph shape, measured as well so that an unsupported
            // character still shows; whitespace leaves the extents empty.
            if (!isWhitespace(c.character) && c.glyph != 0) e = font->faces()[static_cast<std::size_t>(c.face)]->glyphExtents(c.glyph);
            else if (!isWhitespace(c.character)) e = font->faces()[static_cast<std::size_t>(c.face)]->glyphExtents(0);
            if (!e.empty()) {
                // Faces may differ in units per em, so the scale is taken from the character's own
                // face.
                const float s = size / static_cast<float>(font->faces()[static_cast<std::size_t>(c.face)]->unitsPerEm());
                c.isVisible = true;
                c.bottomLeft = c.origin + c.glyphOffset + glm::vec2(e.xMin, e.yMin) * s;
                c.topRight = c.origin + c.glyphOffset + glm::vec2(e.xMax, e.yMax) * s;
                // The first visible character seeds the bounds, otherwise they would always
                // include the origin.
                if (!anyVisible) bmin = c.bottomLeft, bmax = c.topRight;
                bmin = glm::min(bmin, c.bottomLeft);
                bmax = glm::max(bmax, c.topRight);
                anyVisible = true;
            } else {
                // Characters without ink get a box as wide as their advance and as high as the
                // line's ascender and descender.
                c.bottomLeft = {c.origin.x, c.origin.y + descender};
                c.topRight = {c.origin.x + c.advance, c.origin.y + ascender};
            }
        }
        L.lines_.push_back(line);
    }
    if (anyVisible) {
        L.bounds_ = {bmin.x, bmin.y, bmax.x - bmin.x, bmax.y - bmin.y};
    } else {
        // With nothing visible the bounds are an empty box at the start of the first line.
        float y = L.lines_.empty() ? 0.0f : L.lines_.front().baseline;
        float x = L.lines_.empty() ? 0.0f : L.lines_.front().left;
        L.bounds_ = {x, y, 0.0f, 0.0f};
    }
    // The width is that of the longest line after wrapping, so it depends on the rectangle when
    // wrapping is on.
    L.preferred_ = {maxLine, blockHeight};
    return L;
}

void TextLayout::setCharacterColor(int index, const Color32& color) {
    // Indices out of range are ignored, here and in setVertexColors().
    if (index < 0 || index >= characterCount()) return;
    chars_[static_cast<std::size_t>(index)].colors = {color, color, color, color};
}

void TextLayout::setVertexColors(int index, const std::array<Color32, 4>& colors) {
    if (index < 0 || index >= characterCount()) return;
    chars_[static_cast<std::size_t>(index)].colors = colors;
}

void TextLayout::setAllColors(const Color32& color) {
    for (auto& c : chars_) c.colors = {color, color, color, color};
}

int TextLayout::findCharacter(const glm::vec2& p) const {
    // Tests the advance cell rather than the ink, so spaces can be hit too. On an edge shared by
    // two cells the earlier character wins.
    for (const auto& c : chars_) {
        float x0 = c.origin.x, x1 = c.origin.x + c.advance;
        float y0 = c.origin.y + c.descender, y1 = c.origin.y + c.ascender;
        if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) return c.index;
    }
    return -1;
}

int TextLayout::findLink(const glm::vec2& p) const {
    for (std::size_t li = 0; li < links_.size(); ++li) {
        const LinkInfo& link = links_[li];
        // Each character is tested on its own, so a link wrapped over two lines does not catch
        // points in the empty space beside it.
        for (int k = link.firstCharacter; k < link.firstCharacter + link.length && k < characterCount(); ++k) {
            const CharacterInfo& c = chars_[static_cast<std::size_t>(k)];
            // Widened to the ink where a glyph reaches past its advance cell.
            float x0 = std::min(c.origin.x, c.bottomLeft.x), x1 = std::max(c.origin.x + c.advance, c.topRight.x);
            float y0 = c.origin.y + c.descender, y1 = c.origin.y + c.ascender;
            if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) return static_cast<int>(li);
        }
    }
    return -1;
}

std::string TextLayout::linkIdAt(const glm::vec2& p) const {
    int i = findLink(p);
    return i < 0 ? std::string() : links_[static_cast<std::size_t>(i)].id;
}

// Writes one part for each atlas page used, with four vertices per visible glyph, replacing
// whatever the output held. The stored layout is not changed, so one layout can be meshed for
// several cameras.
void TextLayout::buildMesh(const glm::mat4& model, float pixelsPerUnit, const Color& tint,
                           std::vector<TextDrawPart>& out) const {
    out.clear();
    if (!style_.font || chars_.empty()) return;
    const float size = style_.fontSize;
    // The raster size follows the size on screen, while the quads below are scaled from em units
    // by the font size; the text is therefore equally large whichever raster is picked.
    FontPtr raster = style_.font->atSize(Font::bucketPixelSize(size * std::max(0.01f, pixelsPerUnit)));
    const float outlineEm = style_.outlineWidth > 0.0f ? style_.outlineEm() : 0.0f;
    Color32 outline = style_.outlineColor.toColor32();
    // Without an outline the colour still travels with each vertex, but with zero alpha.
    if (outlineEm <= 0.0f) outline.a = 0;
    // With a white tint the stored colours are used directly, without a trip through float
    // colours.
    const bool tinted = !(tint == Color::white());
    // Maps an atlas page to its index in the output, with -1 for a page not met yet.
    std::vector<int> partOfPage;
    for (const CharacterInfo& c : chars_) {
        if (!c.isVisible) continue;
        const AtlasGlyph& g = raster->glyph(c.face, c.glyph, outlineEm);
        if (g.empty) continue;
        if (static_cast<std::size_t>(g.page) >= partOfPage.size()) partOfPage.resize(static_cast<std::size_t>(g.page) + 1, -1);
        int& slot = partOfPage[static_cast<std::size_t>(g.page)];
        if (slot < 0) {
            slot = static_cast<int>(out.size());
            out.push_back({raster->atlasPage(g.page), {}});
        }
        // Taken anew for each glyph, after any push_back above, since a growing output would leave
        // an older reference dangling.
        auto& verts = out[static_cast<std::size_t>(slot)].vertices;
        glm::vec2 o = c.origin + c.glyphOffset;
        glm::vec2 lo = o + g.emMin * size, hi = o + g.emMax * size;
        // The four character colours are applied in this corner order: bottom-left, top-left,
        // top-right, bottom-right.
        const glm::vec2 corners[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
        const glm::vec2 uvs[4] = {{g.uvMin.x, g.uvMin.y}, {g.uvMin.x, g.uvMax.y}, {g.uvMax.x, g.uvMax.y}, {g.uvMax.x, g.uvMin.y}};
        for (int k = 0; k < 4; ++k) {
            Vertex v;
            v.position = glm::vec3(model * glm::vec4(corners[k], 0.0f, 1.0f));
            v.uv = uvs[k];
            v.color = tinted ? (c.colors[static_cast<std::size_t>(k)].toColor() * tint).toColor32() : c.colors[static_cast<std::size_t>(k)];
            v.extra = outline;
            verts.push_back(v);
        }
    }
}

}  // namespace engine
