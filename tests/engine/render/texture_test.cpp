/*
 * Checks that pixels keep their place and colour through storing, PNG encoding and decoding, and
 * that a sprite turns a pixel rectangle into world units and texture coordinates. Textures are
 * built in memory, written as float colours and read back as 8-bit values, so the expected numbers
 * include rounding. Failed loads must return null or false and leave a log line, which LogCapture
 * collects.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

TEST(Texture, PixelsReadBackWhereTheyWereWrittenBottomLeftOrigin) {
    auto t = Texture::create(4, 3);
    t->setPixel(0, 0, Color::red());
    t->setPixel(3, 2, Color(0, 0, 1, 0.5f));
    EXPECT_EQ(t->getPixel32(0, 0), Color32(255, 0, 0, 255));
    // Half alpha reads back as 128 because 0.5 * 255 = 127.5 rounds up.
    EXPECT_EQ(t->getPixel32(3, 2), Color32(0, 0, 255, 128));
    EXPECT_EQ(t->getPixel32(1, 1), Color32(0, 0, 0, 0));
    // Outside reads clamp to the edge; writes outside are ignored.
    EXPECT_EQ(t->getPixel32(-5, -5), Color32(255, 0, 0, 255));
    t->setPixel(10, 10, Color::green());
    EXPECT_EQ(t->getPixel32(3, 2), Color32(0, 0, 255, 128));

    std::vector<Color32> block(4 * 3, Color32(10, 20, 30, 40));
    ASSERT_TRUE(t->setPixels32(block));
    EXPECT_EQ(t->getPixel32(2, 1), Color32(10, 20, 30, 40));
    LogCapture log;
    EXPECT_FALSE(t->setPixels32(std::vector<Color32>(5)));
    EXPECT_TRUE(log.contains("setPixels needs 12"));
}

TEST(Texture, PngRoundTripKeepsPixelsAndOrientation) {
    auto t = Texture::create(3, 2);
    t->setPixel(0, 0, Color::red());    // bottom-left
    t->setPixel(2, 1, Color::blue());   // top-right
    t->setPixel(1, 1, Color(0, 1, 0, 0.25f));
    auto png = t->encodePng();
    // Stops the test here on a short result, so that reading png[1] stays in range.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    auto back = Texture::fromImageBytes(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    EXPECT_EQ(back->getPixel32(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(back->getPixel32(2, 1), Color32(0, 0, 255, 255));
    // Alpha 0.25 gives 63.75, stored as 64, and the PNG keeps that byte exactly.
    EXPECT_EQ(back->getPixel32(1, 1), Color32(0, 255, 0, 64));

    // A 2 x 2 texture takes the picture's size when the bytes are loaded into it.
    auto small = Texture::create(2, 2);
    ASSERT_TRUE(small->loadImage(png));
    EXPECT_EQ(small->width(), 3);
}

TEST(Texture, Rgb24SavesWithoutAlpha) {
    auto t = Texture::create(2, 2, TextureFormat::RGB24);
    t->setPixel(1, 0, Color(0.2f, 0.4f, 0.6f, 0.0f));
    // RGB24 has no alpha to store, so the 0 written above is lost and the pixel reads as opaque.
    EXPECT_EQ(t->getPixel32(1, 0).a, 255);
    auto back = Texture::fromImageBytes(t->encodePng());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getPixel32(1, 0), Color32(51, 102, 153, 255));
}

TEST(Texture, CorruptBytesAreAnErrorNotACrash) {
    LogCapture log;
    const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};
    EXPECT_EQ(Texture::fromImageBytes(junk), nullptr);
    EXPECT_EQ(Texture::fromImageBytes(std::vector<std::uint8_t>{}), nullptr);
    auto t = Texture::create(2, 2);
    t->setPixel(0, 0, Color::red());
    // A failed load must leave the old size and pixels in place.
    EXPECT_FALSE(t->loadImage(junk));
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->getPixel32(0, 0), Color32(255, 0, 0, 255));
    EXPECT_EQ(Texture::fromFile("/nonexistent/picture.png"), nullptr);
    // One line for each failure above: junk, empty bytes, loadImage and the absent file.
    EXPECT_GE(log.count("Texture:"), 4);
}

TEST(Sprite, SizeAndPivotInWorldUnits) {
    auto t = Texture::create(200, 100);
    auto whole = Sprite::create(t);
    EXPECT_EQ(whole->size(), glm::vec2(2.0f, 1.0f));
    EXPECT_EQ(whole->localMin(), glm::vec2(-1.0f, -0.5f));
    // 100 x 50 pixels at 50 per unit give 2 x 1 units. The pivot (0, 1) is the top-left corner, so
    // the sprite reaches right and down from it. Across the 200-pixel width, 50 / 200 = 0.25 and
    // 150 / 200 = 0.75.
    auto part = Sprite::create(t, Rect{50, 0, 100, 50}, {0.0f, 1.0f}, 50.0f);
    EXPECT_EQ(part->size(), glm::vec2(2.0f, 1.0f));
    EXPECT_EQ(part->localMin(), glm::vec2(0.0f, -1.0f));
    EXPECT_EQ(part->localMax(), glm::vec2(2.0f, 0.0f));
    EXPECT_EQ(part->uvMin(), glm::vec2(0.25f, 0.0f));
    EXPECT_EQ(part->uvMax(), glm::vec2(0.75f, 0.5f));
}

}  // namespace
