// The shell gallery drawn by the offscreen GL device at the design size: the prompt's buttons in
// their palette colours over a dimmed grid, then the loading overlay. Saved under the build folder
// (screenshots/) for a look by eye.
#include <filesystem>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellTemplates.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixel(engine::RenderDevice& d, int x, int y) {
    auto p = d.readPixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
}

Rgb rgb(const engine::Color& c) { return {int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f), int(c.b * 255 + 0.5f)}; }

// A colour seen through the dim backdrop.
Rgb dimmed(const engine::Color& c) {
    const auto& d = shell::palette::dim;
    return rgb(engine::Color::lerp(c, d.withAlpha(1.0f), d.a));
}

::testing::AssertionResult near(Rgb got, Rgb want, int tol = 12) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

}  // namespace

TEST(ShellGalleryScreenshot, PromptOverTheGridThenTheLoadingOverlay) {
    engine::RenderDeviceOptions o;
    o.width = 1920;
    o.height = 1080;
    o.mode = engine::RenderMode::Headless;
    auto device = engine::RenderDevice::create(o);
    if (!device) GTEST_SKIP() << "no offscreen GL here";
    shelltest::ShellScene ui([](engine::GameObject&, engine::Scene&) {});
    engine::RenderSystem::install(device.get());
    registerShellTemplates();
    ASSERT_TRUE(ui.te.load(kShellGalleryScene));
    ui.te.frames(3);

    auto folder = std::filesystem::path(LUMORA_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(engine::RenderSystem::screenshot((folder / "shell_gallery_prompt.png").string()));
    // Left of each label inside the prompt's buttons (screen origin bottom-left), and the "cat"
    // tile, upper left, under the dim.
    EXPECT_TRUE(near(pixel(*device, 1060, 365), rgb(shell::palette::grass))) << "Yes";
    EXPECT_TRUE(near(pixel(*device, 560, 365), rgb(shell::palette::coral))) << "No";
    EXPECT_TRUE(near(pixel(*device, 250, 640), dimmed(shell::palette::sky))) << "a tile under the dim";

    EXPECT_EQ(ui.driver.click("Right_Button"), "");
    EXPECT_EQ(ui.driver.click("ShowLoading"), "");
    ui.te.seconds(0.5f);
    EXPECT_TRUE(engine::RenderSystem::screenshot((folder / "shell_gallery_loading.png").string()));
    EXPECT_TRUE(near(pixel(*device, 960 - 120, 540), {255, 255, 255})) << "the overlay's disc";
    EXPECT_TRUE(near(pixel(*device, 250, 640), dimmed(shell::palette::sky))) << "the grid, dimmed again";
    engine::RenderSystem::uninstall();
}
