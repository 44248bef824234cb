/*
 * Checks how colour text becomes bytes and back again. Each table row holds a text, whether it
 * should parse and the bytes expected if it does, and the parameterised test runs once per row. A
 * separate test covers the conversion of float channels and a round trip through hex text.
 */
#include <gtest/gtest.h>

#include "engine/render/Color.h"

using engine::Color;
using engine::Color32;

namespace {

struct ParseCase {
    const char* text;
    bool ok;
    Color32 expected;
};

class ColorParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ColorParse, GivesBytesOrNone) {
    const auto& c = GetParam();
    auto parsed = Color::parse(c.text);
    // Must stop the test on a mismatch, because the next step dereferences the optional.
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(parsed->toColor32(), c.expected) << c.text;
    }
}

// A short form doubles its digits: in "#F0A8" the A becomes AA = 170 and the 8 becomes 88 = 136.
INSTANTIATE_TEST_SUITE_P(
    Table, ColorParse,
    ::testing::Values(ParseCase{"#0000FFFF", true, {0, 0, 255, 255}},       // tile letters
                      ParseCase{"#000000FF", true, {0, 0, 0, 255}},         // their outline
                      ParseCase{"#FFFF00FF", true, {255, 255, 0, 255}},     // answered outline
                      ParseCase{"#ff800080", true, {255, 128, 0, 128}},     // lower case digits
                      ParseCase{"#336699", true, {51, 102, 153, 255}},      // no alpha: opaque
                      ParseCase{"#F0A", true, {255, 0, 170, 255}},          // short forms
                      ParseCase{"#F0A8", true, {255, 0, 170, 136}},
                      ParseCase{"RED", true, {255, 0, 0, 255}},             // the games' colour names
                      ParseCase{"BLUE", true, {0, 0, 255, 255}},
                      ParseCase{"GREEN", true, {0, 255, 0, 255}},
                      ParseCase{"yellow", true, {255, 235, 4, 255}},
                      ParseCase{"0000FFFF", false, {}},                     // "#" is required
                      ParseCase{"#0000FFF", false, {}},                     // seven digits
                      ParseCase{"#GG0000FF", false, {}},
                      ParseCase{"#", false, {}},
                      ParseCase{"", false, {}},
                      ParseCase{"TEAL-ISH", false, {}}));

TEST(Color, ConvertsBetweenFloatAndBytesWithRounding) {
    // 0.5 * 255 = 127.5 rounds up to 128 and 0.2 * 255 is 51, while 1.2 and -1 are clamped to 255
    // and 0.
    EXPECT_EQ(Color(0.5f, 0.2f, 1.2f, -1.0f).toColor32(), Color32(128, 51, 255, 0));
    EXPECT_EQ(Color::parseHtml("#12345678")->toHtml(), "#12345678");
}

}  // namespace
