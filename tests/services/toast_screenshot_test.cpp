// Each kind of toast drawn on the design screen by the offscreen GL device, saved as a PNG under
// the build folder (screenshots/) for a look by eye, and its panel colour read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "ServiceTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "services/ToastMessageTool.h"
#include "services/ToastStyle.h"

using TYPE = ToastMessageTool::TYPE;

namespace {

TEST(ToastScreenshot, EachKindOnTheDesignScreen) {
    engine::RenderDeviceOptions o;
    o.width = 1920;
    o.height = 1080;
    o.mode = engine::RenderMode::Headless;
    auto device = engine::RenderDevice::create(o);
    if (!device) GTEST_SKIP() << "no offscreen GL here";
    engine::testkit::TestEngine te;
    resetSingletonsForTests();
    engine::RenderSystem::install(device.get());

    engine::SceneManager::registerScene("Screen", [](engine::Scene& s) {
        auto& cam = s.create("Main Camera");
        cam.transform().setPosition({0, 0, -10});
        cam.add<engine::Camera>().setBackgroundColor(engine::Color(0.93f, 0.94f, 0.96f));
        s.create("Canvas").add<engine::Canvas>();
    });
    ASSERT_TRUE(te.load("Screen"));
    auto* tool = ToastMessageTool::Instance();
    ASSERT_NE(tool, nullptr);

    std::filesystem::path folder = std::filesystem::path(LUMORA_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    const std::pair<int, std::string> kinds[] = {
        {TYPE::INFO, "Checking for updates"},
        {TYPE::ERROR, "Failed to connect to server."},
        {TYPE::SUCCESS, "Saved. Well done!"},
        {TYPE::LOADING, "Downloading..."},
        {7, "A kind the app does not know"},
    };
    for (const auto& [kind, message] : kinds) {
        SCOPED_TRACE(message);
        tool->showInfo(te.find("Canvas"), message, kind);
        te.frames(2);
        auto file = folder / ("toast_kind_" + std::to_string(kind) + ".png");
        ASSERT_TRUE(engine::RenderSystem::screenshot(file.string()));
        EXPECT_GT(std::filesystem::file_size(file), 0u);

        // Inside the panel, left of the text: the kind's colour.
        auto px = device->readPixels(430, 150, 1, 1);
        ASSERT_EQ(px.size(), 4u);
        ToastColor want = toastStyleFor(kind).color;
        EXPECT_NEAR(px[0], want.r, 3);
        EXPECT_NEAR(px[1], want.g, 3);
        EXPECT_NEAR(px[2], want.b, 3);
        // Outside it: the screen behind.
        auto bg = device->readPixels(430, 400, 1, 1);
        EXPECT_NEAR(bg[0], 237, 3);
    }
    engine::RenderSystem::uninstall();
}

}  // namespace
