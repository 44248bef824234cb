/*
 * Checks text layout from string to mesh, without a device. Most tests build a TextLayout from a
 * string and a style and then read its characters, lines, links or bounds; the later ones turn it
 * into vertices and look into the glyph atlas. Positions are in the units of the font size with y
 * pointing up, so later lines have lower baselines. Most sizes are compared with each other or
 * with broad limits, because exact glyph measures belong to the installed fonts.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/TextLayout.h"

using namespace engine;

namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    // Stops a test before its body when there is no default font, since no layout could be
    // measured then.
    void SetUp() override { ASSERT_TRUE(Font::defaultFont()) << "Andika and WenQuanYi Micro Hei must be installed"; }

    static TextStyle style(float size = 10.0f) {
        TextStyle s;
        s.fontSize = size;
        return s;
    }
};

TEST_F(TextLayoutTest, OneQuadPerCharacterSpacesIncludedInsideTheBounds) {
    TextLayout t = TextLayout::build("ab c", style());
    ASSERT_EQ(t.characterCount(), 4);
    // Walks along the line: each character must start where the advances before it end.
    float pen = 0.0f;
    for (const auto& c : t.characters()) {
        // The distance from the first element is the character's place in the array, and the
        // stored index must agree with it.
        EXPECT_EQ(c.index, &c - &t.characters()[0]);
        EXPECT_NEAR(c.origin.x, pen, 1e-4f) << "characters follow each other";
        EXPECT_GT(c.advance, 0.0f);
        pen += c.advance;
    }
    // Spaces are kept as characters with a width of their own, so indices in the layout match
    // those in the text.
    const auto& space = t.characters()[2];
    EXPECT_EQ(space.character, U' ');
    EXPECT_FALSE(space.isVisible);
    EXPECT_NEAR(space.topRight.x - space.bottomLeft.x, space.advance, 1e-4f) << "a space's quad is its advance";

    Rect b = t.bounds();
    for (const auto& c : t.characters()) {
        // Characters that draw nothing are left out of the bounds check.
        if (!c.isVisible) continue;
        EXPECT_GE(c.bottomLeft.x, b.x - 1e-4f);
        EXPECT_LE(c.topRight.x, b.xMax() + 1e-4f);
        EXPECT_GE(c.bottomLeft.y, b.y - 1e-4f);
        EXPECT_LE(c.topRight.y, b.yMax() + 1e-4f);
    }
    // Left and top aligned with no rectangle: the text starts at x 0 and hangs below y 0.
    EXPECT_NEAR(b.x, t.characters()[0].bottomLeft.x, 1e-4f);
    EXPECT_LT(b.yMax(), 0.0f + 1e-3f);
    // Lower-case letters of a 10-unit font: a few units tall and wide.
    EXPECT_GT(b.width, 10.0f);
    EXPECT_LT(b.width, 25.0f);
    EXPECT_GT(b.height, 4.0f);
    EXPECT_LT(b.height, 12.0f);
}

TEST_F(TextLayoutTest, BoundsScaleWithFontSize) {
    Rect small = TextLayout::build("Word", style(10)).bounds();
    Rect big = TextLayout::build("Word", style(30)).bounds();
    // The layout is proportional to the font size, so tripling it from 10 to 30 triples both
    // measures with no rounding to whole pixels.
    EXPECT_NEAR(big.width, small.width * 3.0f, 1e-3f);
    EXPECT_NEAR(big.height, small.height * 3.0f, 1e-3f);
}

TEST_F(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
    TextStyle s = style();
    // Only the width is limited; the height of 0 does not keep the lines from going on downwards.
    s.rectSize = {60.0f, 0.0f};
    const std::string text = "the cat sat on the mat and the dog ran far away";
    TextLayout t = TextLayout::build(text, s);
    ASSERT_GT(t.lines().size(), 1u);
    EXPECT_EQ(t.characterCount(), static_cast<int>(text.size()));
    int next = 0;
    // Starts above any real baseline so that the first line passes the comparison below.
    float previousBaseline = 1e9f;
    for (const auto& line : t.lines()) {
        // Each line must begin where the one before it ended. With the total checked after the
        // loop, this shows that no character is lost or counted twice at a break.
        EXPECT_EQ(line.firstCharacter, next) << "every character is on exactly one line, in order";
        next += line.characterCount;
        EXPECT_LE(line.width, 60.0f + 1e-3f);
        EXPECT_NE(t.characters()[static_cast<std::size_t>(line.firstCharacter)].character, U' ')
            << "lines break after spaces, not before";
        EXPECT_LT(line.baseline, previousBaseline);
        previousBaseline = line.baseline;
    }
    EXPECT_EQ(next, t.characterCount());
    EXPECT_LE(t.bounds().width, 60.0f + 1e-3f);

    // Without wrapping the same text stays on one line.
    s.wrap = false;
    EXPECT_EQ(TextLayout::build(text, s).lines().size(), 1u);
}

TEST_F(TextLayoutTest, AWordLongerThanTheLineIsCutBetweenCharacters) {
    TextStyle s = style();
    s.rectSize = {20.0f, 0.0f};
    TextLayout t = TextLayout::build("abcdefghijklmnop", s);
    ASSERT_GT(t.lines().size(), 1u);
    for (const auto& line : t.lines()) {
        // At least one character per line is what guarantees that cutting a long word comes to an
        // end.
        EXPECT_GE(line.characterCount, 1);
        EXPECT_LE(line.width, 20.0f + 1e-3f);
    }
}

TEST_F(TextLayoutTest, AlignmentTable) {
    struct Case {
        HorizontalAlignment h;
        VerticalAlignment v;
        glm::vec2 rect;
        // Expected line start (x) and where the block sits (its top line's top and bottom line's bottom).
        const char* what;
    };
    const Case cases[] = {
        {HorizontalAlignment::Left, VerticalAlignment::Top, {40, 20}, "left top in a box"},
        {HorizontalAlignment::Center, VerticalAlignment::Middle, {40, 20}, "centre middle in a box"},
        {HorizontalAlignment::Right, VerticalAlignment::Bottom, {40, 20}, "right bottom in a box"},
        {HorizontalAlignment::Left, VerticalAlignment::Top, {0, 0}, "left top, unbounded"},
        {HorizontalAlignment::Center, VerticalAlignment::Middle, {0, 0}, "centre middle, unbounded"},
        {HorizontalAlignment::Right, VerticalAlignment::Bottom, {0, 0}, "right bottom, unbounded"},
    };
    for (const auto& c : cases) {
        TextStyle s = style();
        s.horizontal = c.h;
        s.vertical = c.v;
        s.rectSize = c.rect;
        TextLayout t = TextLayout::build("Hi there\nyou", s);
        ASSERT_EQ(t.lines().size(), 2u) << c.what;
        const auto& l0 = t.lines()[0];
        // The box is centred on the origin, so one 40 wide runs from -20 to 20. With no box both
        // halves are 0, and the same formulas put the text's edge or middle on the origin itself.
        const float halfW = c.rect.x * 0.5f, halfH = c.rect.y * 0.5f;
        float expectedLeft = c.h == HorizontalAlignment::Left    ? -halfW
                             : c.h == HorizontalAlignment::Right ? halfW - l0.width
                                                                 : -l0.width * 0.5f;
        EXPECT_NEAR(l0.left, expectedLeft, 1e-3f) << c.what;
        const float asc = t.characters()[0].ascender, desc = t.characters()[0].descender;
        // The block reaches from the first line's ascender to the second line's descender. The
        // descender is added, as it is measured upwards from the baseline like the ascender.
        const float top = l0.baseline + asc, bottom = t.lines()[1].baseline + desc;
        // At the bottom the block's lower edge rests on -halfH, so its top is one block height
        // above that. In the middle the block is split evenly about 0.
        const float expectedTop = c.v == VerticalAlignment::Top      ? halfH
                                  : c.v == VerticalAlignment::Bottom ? -halfH + (top - bottom)
                                                                     : (top - bottom) * 0.5f;
        EXPECT_NEAR(top, expectedTop, 1e-3f) << c.what;
        // Centred lines are centred one by one.
        const float expectedSecond = c.h == HorizontalAlignment::Center ? -t.lines()[1].width * 0.5f
                                     : c.h == HorizontalAlignment::Left ? -halfW
                                                                        : halfW - t.lines()[1].width;
        EXPECT_NEAR(t.lines()[1].left, expectedSecond, 1e-3f) << c.what;
    }
}

TEST_F(TextLayoutTest, LineBreaksAndLineSpacing) {
    TextStyle s = style();
    TextLayout plain = TextLayout::build("one\ntwo\n\nfour", s);
    ASSERT_EQ(plain.lines().size(), 4u);
    EXPECT_EQ(plain.characters()[3].character, U'\n');
    EXPECT_FALSE(plain.characters()[3].isVisible);
    EXPECT_EQ(plain.characters()[4].lineNumber, 1);
    const float step = plain.lines()[0].baseline - plain.lines()[1].baseline;
    EXPECT_GT(step, 10.0f);  // at least the font size for Andika
    EXPECT_NEAR(plain.lines()[1].baseline - plain.lines()[3].baseline, 2 * step, 1e-3f) << "an empty line counts";

    s.lineSpacing = 50.0f;  // half the font size more per line
    TextLayout spaced = TextLayout::build("one\ntwo", s);
    // Line spacing is in hundredths of the font size: 50 at size 10 adds 5 units.
    EXPECT_NEAR(spaced.lines()[0].baseline - spaced.lines()[1].baseline, step + 5.0f, 1e-3f);
}

TEST_F(TextLayoutTest, UpperCaseDisplayKeepsIndices) {
    TextStyle s = style();
    s.upperCase = true;
    TextLayout t = TextLayout::build("Ship é", s);
    EXPECT_EQ(encodeUtf8(t.displayed()), "SHIP É");
    // Counts code points and not bytes; the accented letter takes two bytes in UTF-8.
    EXPECT_EQ(t.characterCount(), 6);
    EXPECT_EQ(t.text(), "Ship é");
}

TEST_F(TextLayoutTest, LinksAreFoundUnderAPoint) {
    TextLayout t = TextLayout::build("Tap <link=try_again>try again</link> or <link=\"home\">go</link>", style());
    EXPECT_EQ(encodeUtf8(t.displayed()), "Tap try again or go");
    ASSERT_EQ(t.links().size(), 2u);
    EXPECT_EQ(t.links()[0].id, "try_again");
    // Link positions refer to the displayed text: "Tap " takes 0 to 3, so the link starts at 4 and
    // its "try again" is 9 long. Quotes around an id are not part of it.
    EXPECT_EQ(t.links()[0].firstCharacter, 4);
    EXPECT_EQ(t.links()[0].length, 9);
    EXPECT_EQ(t.links()[1].id, "home");

    // Gives a point halfway along a character's advance and halfway up its ascender, so a space
    // can be hit as well as a letter.
    auto middleOf = [&](int i) {
        const auto& c = t.characters()[static_cast<std::size_t>(i)];
        return glm::vec2(c.origin.x + c.advance * 0.5f, c.origin.y + c.ascender * 0.5f);
    };
    EXPECT_EQ(t.linkIdAt(middleOf(5)), "try_again");
    EXPECT_EQ(t.linkIdAt(middleOf(7)), "try_again") << "the space inside a link belongs to it";
    EXPECT_EQ(t.linkIdAt(middleOf(17)), "home");
    EXPECT_EQ(t.linkIdAt(middleOf(1)), "");
    EXPECT_EQ(t.linkIdAt({-50.0f, 0.0f}), "");

    TextStyle plain = style();
    plain.richText = false;
    // With rich text off the tags are ordinary characters: 8 for the opening tag, 1 for the letter
    // and 7 for the closing tag.
    EXPECT_EQ(TextLayout::build("<link=a>x</link>", plain).characterCount(), 16);
}

TEST_F(TextLayoutTest, ChineseFallsBackToTheSecondFace) {
    TextLayout t = TextLayout::build("Hi 你好", style());
    ASSERT_EQ(t.characterCount(), 5);
    EXPECT_EQ(t.characters()[0].face, 0);
    // Each character records the face it came from, so one string can mix faces.
    EXPECT_EQ(t.characters()[3].face, 1);
    EXPECT_TRUE(t.characters()[3].isVisible);
    // Glyph 0 is a font's sign for a missing character, so this shows that the second face really
    // has it.
    EXPECT_NE(t.characters()[3].glyph, 0u);
    EXPECT_GT(t.characters()[4].advance, 5.0f);

    // Ideographs break anywhere.
    TextStyle s = style();
    s.rectSize = {25.0f, 0.0f};
    // There is no space in the string, so more than one line can only come from breaks between the
    // ideographs.
    EXPECT_GT(TextLayout::build("你好你好你好你好", s).lines().size(), 1u);
}

TEST_F(TextLayoutTest, MeshHasFourVerticesPerVisibleCharacterWithItsColours) {
    TextStyle s = style();
    s.color = Color::black();
    TextLayout t = TextLayout::build("a b", s);
    // The index counts the space, so 2 is the "b". Its vertices are still 4 to 7, because the mesh
    // has none for the space.
    t.setCharacterColor(2, Color32(255, 0, 0, 255));
    std::vector<TextDrawPart> parts;
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(100, 0, 0));
    t.buildMesh(model, 4.0f, Color::white(), parts);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].vertices.size(), 8u) << "the space has a quad in the layout but draws nothing";
    EXPECT_EQ(parts[0].vertices[0].color, Color32(0, 0, 0, 255));
    EXPECT_EQ(parts[0].vertices[4].color, Color32(255, 0, 0, 255));
    EXPECT_EQ(parts[0].vertices[7].color, Color32(255, 0, 0, 255));
    // The drawn quad covers the glyph's box (it has a pixel of margin), moved by the model matrix.
    const auto& b = t.characters()[2];
    EXPECT_LE(parts[0].vertices[4].position.x, b.bottomLeft.x + 100.0f);
    EXPECT_GE(parts[0].vertices[6].position.x, b.topRight.x + 100.0f);
    EXPECT_GE(parts[0].vertices[6].position.y, b.topRight.y);
    // The atlas holds the glyph's coverage (red) inside the rectangle the quad samples.
    const auto& tex = *parts[0].texture;
    // Texture coordinates run from 0 to 1, so the atlas size turns them into texels. Corners 4 and
    // 6 are opposite ones and span the sampled rectangle.
    glm::vec2 lo = parts[0].vertices[4].uv * glm::vec2(tex.width(), tex.height());
    glm::vec2 hi = parts[0].vertices[6].uv * glm::vec2(tex.width(), tex.height());
    int inked = 0;
    for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) inked += tex.getPixel32(x, y).r > 128;
    // A wrong rectangle, or a glyph that was never written to the atlas, would leave hardly any
    // inked texels.
    EXPECT_GT(inked, 10);
}

TEST_F(TextLayoutTest, OutlineWidensTheDrawnQuadsAndCarriesItsColour) {
    TextStyle s = style(20);
    TextLayout plain = TextLayout::build("o", s);
    s.outlineWidth = 0.5f;
    s.outlineColor = Color::parseHtml("#FFFF00FF").value();
    TextLayout outlined = TextLayout::build("o", s);
    EXPECT_EQ(plain.bounds(), outlined.bounds()) << "the outline does not change the layout";
    std::vector<TextDrawPart> a, b;
    plain.buildMesh(glm::mat4(1.0f), 2.0f, Color::white(), a);
    outlined.buildMesh(glm::mat4(1.0f), 2.0f, Color::white(), b);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    float wa = a[0].vertices[2].position.x - a[0].vertices[0].position.x;
    float wb = b[0].vertices[2].position.x - b[0].vertices[0].position.x;
    // The outline adds room on both sides, 0.1 * 20 = 2 units each, so about 4 in all. The
    // tolerance of 1 leaves room for glyphs being placed on whole texels.
    EXPECT_NEAR(wb - wa, 2 * 0.1f * 20.0f, 1.0f);
    // The outline colour travels in the vertex's second colour, and an alpha of 0 there stands for
    // no outline.
    EXPECT_EQ(b[0].vertices[0].extra, Color32(255, 255, 0, 255));
    EXPECT_EQ(a[0].vertices[0].extra.a, 0);
}

TEST_F(TextLayoutTest, EmptyAndMalformedText) {
    TextLayout empty = TextLayout::build("", style());
    EXPECT_EQ(empty.characterCount(), 0);
    EXPECT_EQ(empty.bounds().width, 0.0f);
    // A layout without characters still has one line, so code that reads the first line needs no
    // extra check.
    EXPECT_EQ(empty.lines().size(), 1u);
    // Bytes that are not UTF-8 become replacement characters, one per bad byte.
    TextLayout bad = TextLayout::build(std::string("a\xff\xfe", 3), style());
    // The two bytes after the "a" cannot start a UTF-8 sequence. Each is replaced on its own,
    // which gives 1 + 2 = 3 characters.
    EXPECT_EQ(bad.characterCount(), 3);
    EXPECT_EQ(bad.characters()[1].character, static_cast<char32_t>(0xFFFD));
}

}  // namespace
