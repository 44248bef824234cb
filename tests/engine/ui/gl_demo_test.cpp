// The demo scene drawn headless on software GL at 1920 x 1080, checked at a few pixels (with room
// for rounding: software GL output may differ by a little).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/DemoScene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiTestDriver.h"

using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixel(const RenderDevice& d, int x, int y) {
    auto p = d.readPixels(x, y, 1, 1);
    if (p.size() < 4) return {-1, -1, -1};
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 12) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

const Rgb kBackground{237, 245, 255};

}  // namespace

TEST(GlDemo, DemoSceneDrawsItsPartsAndRedrawsAfterAClick) {
    RenderDeviceOptions o;
    o.mode = RenderMode::Headless;
    o.width = 1920;
    o.height = 1080;
    auto device = RenderDevice::create(o);
    ASSERT_TRUE(device) << "no offscreen GL";
    testkit::TestEngine te;
    RenderSystem::install(device.get());
    registerEngineDemoScene();
    ASSERT_TRUE(te.load(kEngineDemoScene));
    te.frames(3);
    const RenderDevice& d = *device;

    EXPECT_TRUE(near(pixel(d, 10, 10), kBackground)) << "background";
    EXPECT_TRUE(near(pixel(d, 1662, 810), {255, 199, 51})) << "the sun sprite";
    EXPECT_TRUE(near(pixel(d, 220, 700), {140, 217, 140})) << "the button";
    // The pie fills clockwise from the top: the right half is blue, the upper left is not.
    EXPECT_TRUE(near(pixel(d, 410, 530), {89, 140, 242})) << "pie, upper right";
    EXPECT_TRUE(near(pixel(d, 410, 430), {89, 140, 242})) << "pie, lower right";
    EXPECT_TRUE(near(pixel(d, 310, 530), kBackground)) << "pie, upper left";
    // The list's first row shows; rows past the viewport are clipped.
    EXPECT_TRUE(near(pixel(d, 1740, 640), {255, 255, 255})) << "first row";
    EXPECT_TRUE(near(pixel(d, 1740, 70), kBackground)) << "below the list";
    // The title's letters carry their own colours: reds and blues along its middle line.
    int reddish = 0, bluish = 0;
    auto row = d.readPixels(360, 970, 1200, 1);
    for (std::size_t i = 0; i + 3 < row.size(); i += 4) {
        int r = row[i], g = row[i + 1], b = row[i + 2];
        if (r > 180 && g < 110 && b < 100) ++reddish;
        if (b > 180 && r < 90) ++bluish;
    }
    EXPECT_GT(reddish, 5);
    EXPECT_GT(bluish, 5);

    // A tap moves the pie on and changes the count; the frame is drawn again.
    UiTestDriver driver;
    long drawn = RenderSystem::stats().framesDrawn;
    EXPECT_EQ(driver.click("Play"), "");
    EXPECT_EQ(driver.textOf("Count"), "Taps: 1");
    te.frames(12);
    EXPECT_GT(RenderSystem::stats().framesDrawn, drawn);
    EXPECT_TRUE(near(pixel(d, 310, 430), {89, 140, 242})) << "pie, lower left, after the tap";

    auto file = std::filesystem::path(te.dataDir()) / "demo.png";
    EXPECT_EQ(driver.screenshot(file.string()), "");
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    if (const char* keep = std::getenv("LUMORA_KEEP_SCREENSHOT")) std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing);
    RenderSystem::uninstall();
}

TEST(GlDemo, WorldSpaceCanvasesDrawWithTheWorldAndClipToTheirMasks) {
    RenderDeviceOptions o;
    o.mode = RenderMode::Headless;
    o.width = 192;
    o.height = 108;
    auto device = RenderDevice::create(o);
    ASSERT_TRUE(device) << "no offscreen GL";
    testkit::TestEngine te;
    RenderSystem::install(device.get());
    SceneManager::registerScene("WorldUi", [](Scene& s) {
        auto& cam = s.create("Main Camera");
        cam.transform().setPosition({0, 0, -10});
        cam.add<Camera>().setBackgroundColor(Color::white());
        // 400 x 200 canvas units at 100 per world unit: 4 x 2 world units, centred at x = -3.
        auto& board = UiFactory::worldCanvas(s, "Board", {400, 200});
        board.transform().setPosition({-3, 0, 0});
        UiFactory::image(board.gameObject(), "Red", {0, 0}, {400, 200}).setColor(Color::red());
        auto& window = UiFactory::panel(board.gameObject(), "Window", {300, 0}, {200, 200});
        window.add<RectMask2D>();
        UiFactory::image(window, "Green", {100, 0}, {400, 200}).setColor(Color::green());
    });
    ASSERT_TRUE(te.load("WorldUi"));
    te.frames(2);
    // 10.8 pixels per world unit; the screen's centre is (96, 54).
    auto px = [&](float wx, float wy) { return pixel(*device, static_cast<int>(96 + wx * 10.8f), static_cast<int>(54 + wy * 10.8f)); };
    EXPECT_TRUE(near(px(-3.5f, 0), {255, 0, 0})) << "the canvas's image";
    EXPECT_TRUE(near(px(0.0f, 0), {0, 255, 0})) << "inside the mask (x -1..1)";
    EXPECT_TRUE(near(px(1.6f, 0), {255, 255, 255})) << "clipped by the mask";
    EXPECT_TRUE(near(px(-3.5f, 1.5f), {255, 255, 255})) << "above the canvas";
    RenderSystem::uninstall();
}
