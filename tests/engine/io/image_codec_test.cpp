/*
 * Checks that the image codec carries pixels through PNG unchanged, reads a JPEG from disk, and
 * turns bad input into an empty result with a log line. The inputs are built in memory or written
 * with SDL_image, so no sample files are needed. For the rejection cases a valid PNG is encoded
 * first and then cut or patched, so each bad input differs from a good one in a known way.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/ImageCodec.h"

namespace fs = std::filesystem;

TEST(ImageCodec, PngRoundTripKeepsEveryPixelAndAlpha) {
    engine::ImageData img;
    img.width = 3;
    img.height = 2;
    // The third pixel has colour but zero alpha. It survives only if the codec neither
    // premultiplies nor clears transparent pixels.
    img.rgba = {255, 0, 0, 255,   0, 255, 0, 128,   0, 0, 255, 0,
                10, 20, 30, 40,   255, 255, 255, 255, 0, 0, 0, 255};
    auto png = engine::encodePng(img);
    ASSERT_TRUE(png);
    EXPECT_EQ((*png)[1], 'P');
    auto back = engine::decodeImage(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->rgba, img.rgba);
}

TEST(ImageCodec, DecodesJpeg) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(s);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
    fs::path file = fs::temp_directory_path() / ("lumora_codec_" + std::to_string(::getpid()) + ".jpg");
    ASSERT_EQ(IMG_SaveJPG(s, file.c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    auto img = engine::loadImageFile(file.string());
    fs::remove(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->height, 16);
    // The middle pixel is row 8, column 16: (8 * 32 + 16) * 4 = byte 1088 of the RGBA data. JPEG
    // is lossy, hence the tolerance of 6, while alpha must come back as exactly 255.
    const std::uint8_t* mid = img->rgba.data() + (8 * 32 + 16) * 4;
    EXPECT_NEAR(mid[0], 200, 6);
    EXPECT_NEAR(mid[1], 100, 6);
    EXPECT_NEAR(mid[2], 50, 6);
    EXPECT_EQ(mid[3], 255);
}

TEST(ImageCodec, DamagedOrForeignBytesGiveNoneWithAnErrorLine) {
    engine::ImageData one{1, 1, {1, 2, 3, 4}};
    auto png = *engine::encodePng(one);
    // Thirty bytes keep the signature but end inside the first chunk's checksum.
    std::vector<std::uint8_t> cut(png.begin(), png.begin() + 30);
    std::vector<std::uint8_t> huge = png;  // the header claims 100000 x 100000
    // Bytes 16 to 23 hold width and height in big-endian order: 0x000186A0 is 100000.
    huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
    huge[20] = 0, huge[21] = 1, huge[22] = 0x86, huge[23] = 0xA0;
    std::string html = "<html>404</html>";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"cut", cut, "Cannot decode"},
        {"huge", huge, "too large"},
        {"html", {html.begin(), html.end()}, "not a PNG or JPEG"},
        {"empty", {}, "not a PNG or JPEG"},
    };
    engine::LogCapture logs;
    for (const auto& c : cases) {
        logs.clear();
        EXPECT_FALSE(engine::decodeImage(c.bytes, c.what)) << c.what;
        EXPECT_TRUE(logs.contains(c.says)) << c.what << ": " << logs.text();
    }
    EXPECT_FALSE(engine::loadImageFile("/nonexistent/cover.png"));
    // A 2 x 2 image needs 16 bytes of RGBA, so three must be refused.
    EXPECT_FALSE(engine::encodePng(engine::ImageData{2, 2, {1, 2, 3}}));
}
