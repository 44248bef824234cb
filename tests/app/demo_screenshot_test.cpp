#include <gtest/gtest.h>

#include "app/AppScenes.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {
struct Rgb {
    int r, g, b;
};
Rgb pixel(RenderDevice& d, int x, int y) {
    auto p = d.readPixels(x, y, 1, 1);
    return {p[0], p[1], p[2]};
}
bool near(Rgb a, Rgb b, int tol = 12) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
}  // namespace

// Draws the demo with real (software) GL at the design size and checks a few known places.
TEST(DemoScene, DrawsHeadlessAtTheDesignSize) {
    testkit::TestEngine te;
    RenderDeviceOptions o;
    o.mode = RenderMode::Headless;
    auto device = RenderDevice::create(o);
    ASSERT_TRUE(device) << "no offscreen GL";
    RenderSystem::install(device.get());
    installAppSystems();
    registerAppScenes();
    ASSERT_TRUE(te.load("Engine Demo"));
    te.frames(3);

    EXPECT_TRUE(near(pixel(*device, 1900, 20), {135, 207, 250})) << "sky";
    // The sun sits at world (-7, 3.2) under a camera 10.8 units tall: screen (260, 860).
    EXPECT_TRUE(near(pixel(*device, 260, 860), {255, 214, 26})) << "sun";
    // Inside the Play button (design (-500, 150) from the centre), away from its label.
    EXPECT_TRUE(near(pixel(*device, 330, 640), {252, 252, 252}, 8)) << "button";
    RenderSystem::uninstall();
}
