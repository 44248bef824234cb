#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/CameraFeed.h"

using namespace engine;

TEST(FakeCamera, DeliversAMovingPatternOfAtLeast640x480WhilePlaying) {
    FakeCameraFeed feed;
    auto devices = feed.devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_TRUE(devices[0].frontFacing);

    ASSERT_TRUE(feed.start(devices[0].name, 1920, 1080));
    EXPECT_TRUE(feed.isPlaying());
    EXPECT_EQ(feed.requestedWidth(), 1920);
    EXPECT_EQ(feed.frame().changeCount, 0u);  // nothing before the first poll

    feed.update();
    const auto& f = feed.frame();
    EXPECT_EQ(f.changeCount, 1u);
    EXPECT_GE(f.width, 640);
    EXPECT_GE(f.height, 480);
    ASSERT_EQ(f.rgba.size(), static_cast<std::size_t>(f.width) * f.height * 4);
    auto first = f.rgba;
    EXPECT_EQ(first[3], 255);

    feed.update();
    EXPECT_EQ(feed.frame().changeCount, 2u);
    EXPECT_NE(feed.frame().rgba, first);  // it moves

    feed.pause();
    feed.update();
    EXPECT_EQ(feed.frame().changeCount, 2u);
    feed.play();
    feed.update();
    EXPECT_EQ(feed.frame().changeCount, 3u);

    feed.stop();
    EXPECT_FALSE(feed.isOpen());
    feed.update();
    EXPECT_EQ(feed.frame().changeCount, 3u);
}

TEST(FakeCamera, ReportsWhatItIsToldForLayoutTests) {
    FakeCameraFeed::Options o;
    o.devices = {{"rear", "Rear", false, false}, {"front", "Front", true, true}};
    o.width = 500;
    o.height = 720;
    o.rotationDegrees = 90;
    FakeCameraFeed feed(o);
    ASSERT_TRUE(feed.start("front", 1920, 1080));
    feed.update();
    EXPECT_EQ(feed.frame().width, 500);
    EXPECT_EQ(feed.frame().height, 720);
    EXPECT_EQ(feed.rotationDegrees(), 90);
    EXPECT_TRUE(feed.verticallyMirrored());

    LogCapture logs;
    feed.unplug();
    EXPECT_FALSE(feed.isOpen());
    EXPECT_TRUE(logs.contains("lost the device"));
}

TEST(CameraFeed, UnknownDevicesAndBadSizesAreRefused) {
    LogCapture logs;
    FakeCameraFeed fake;
    EXPECT_FALSE(fake.start("nope", 640, 480));
    EXPECT_FALSE(fake.start("fake0", 0, 480));
    EXPECT_FALSE(fake.isOpen());

    NoCameraFeed none;
    EXPECT_TRUE(none.devices().empty());
    EXPECT_FALSE(none.start("fake0", 640, 480));

    // Only listed devices are opened: a made-up path never reaches open().
    V4l2CameraFeed v4l2;
    EXPECT_FALSE(v4l2.start("/etc/passwd", 640, 480));
    EXPECT_FALSE(v4l2.start("/dev/video99", 640, 480));
    EXPECT_EQ(logs.count("no device named"), 4);
}

TEST(YuyvConversion, MapsStudioRangeToFullRangeRgba) {
    struct Case {
        std::uint8_t y, u, v;
        std::uint8_t r, g, b;
    };
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},        // black
        {235, 128, 128, 255, 255, 255}, // white
        {126, 128, 128, 128, 128, 128}, // mid grey
        {81, 90, 240, 255, 0, 0},       // red
        {145, 54, 34, 0, 255, 1},       // green
        {41, 240, 110, 0, 0, 255},      // blue
    };
    for (const auto& c : cases) {
        // Two pixels sharing one U/V pair, second one black.
        std::uint8_t src[4] = {c.y, c.u, 16, c.v};
        std::uint8_t dst[8] = {};
        convertYuyvToRgba(src, 2, 1, 4, dst);
        EXPECT_NEAR(dst[0], c.r, 2) << int(c.y);
        EXPECT_NEAR(dst[1], c.g, 2) << int(c.y);
        EXPECT_NEAR(dst[2], c.b, 2) << int(c.y);
        EXPECT_EQ(dst[3], 255);
    }
}

TEST(YuyvConversion, HonoursTheRowStride) {
    // 2 x 2 picture with 8 bytes per source row (4 of padding): the padding must not leak in.
    std::uint8_t src[16] = {235, 128, 235, 128, 9, 9, 9, 9, 16, 128, 16, 128, 9, 9, 9, 9};
    std::uint8_t dst[16] = {};
    convertYuyvToRgba(src, 2, 2, 8, dst);
    EXPECT_EQ(dst[0], 255);
    EXPECT_EQ(dst[4], 255);
    EXPECT_EQ(dst[8], 0);
    EXPECT_EQ(dst[12], 0);
}
