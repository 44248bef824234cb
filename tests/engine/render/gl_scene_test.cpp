// A small scene drawn by the render system on the offscreen GL device: sprites, a mask, a turned
// card and world text, read back pixel by pixel (with room for software GL's rounding).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

// 10.8 pixels per world unit with the camera's size of 5.
constexpr int W = 192, H = 108;

glm::ivec2 toPixel(glm::vec2 world) {
    return {static_cast<int>(W / 2 + world.x * 10.8f), static_cast<int>(H / 2 + world.y * 10.8f)};
}

SpritePtr solid(const Color& c, int px) {
    auto t = Texture::create(px, px);
    t->fill(c);
    t->apply();
    return Sprite::create(t);
}

TEST(GlScene, DrawsSpritesMasksTurnedCardsAndText) {
    RenderDeviceOptions o;
    o.width = W;
    o.height = H;
    o.mode = RenderMode::Headless;
    auto device = RenderDevice::create(o);
    ASSERT_TRUE(device);
    testkit::TestEngine te;
    RenderSystem::install(device.get());

    SceneManager::registerScene("GlScene", [](Scene& s) {
        auto& cam = s.create("Main Camera");
        cam.transform().setPosition({0, 0, -10});
        cam.add<Camera>().setBackgroundColor(Color::white());

        auto& red = s.create("Red");
        red.transform().setPosition({-6, 0, 0});
        red.add<SpriteRenderer>().setSprite(solid(Color::red(), 200));  // 2 x 2 units

        auto& mask = s.create("Mask");
        mask.transform().setPosition({4, 0, 0});
        mask.add<SpriteMask>().setSprite(solid(Color::white(), 200));
        auto& inside = s.create("Inside");
        inside.transform().setPosition({4, 0, 0});
        inside.transform().setLocalScale({2, 1, 1});  // 4 x 2: sticks out of the mask left and right
        auto& ir = inside.add<SpriteRenderer>();
        ir.setSprite(solid(Color::green(), 200));
        ir.setMaskInteraction(SpriteMaskInteraction::VisibleInsideMask);

        auto& card = s.create("Card");
        card.transform().setPosition({0, -3, 0});
        card.transform().setEulerAngles({0, 180, 0});  // its back faces the camera
        card.add<SpriteRenderer>().setSprite(solid(Color::blue(), 200));

        auto& word = s.create("Word");
        word.transform().setPosition({0, 3, 0});
        auto& t = word.add<WorldText>();
        t.setFontSize(20);
        t.setColor(Color::black());
        t.setAlignment(HorizontalAlignment::Center, VerticalAlignment::Middle);
        t.setText("HH");
    });
    ASSERT_TRUE(te.load("GlScene"));
    te.frames(1);

    auto px = [&](glm::vec2 world) {
        glm::ivec2 p = toPixel(world);
        auto b = device->readPixels(p.x, p.y, 1, 1);
        return Color32(b[0], b[1], b[2], 255);
    };
    auto near = [](Color32 a, Color32 b) {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    };
    EXPECT_TRUE(near(px({-6, 0}), {255, 0, 0})) << "sprite";
    EXPECT_TRUE(near(px({-8, 0}), {255, 255, 255})) << "background beside it";
    EXPECT_TRUE(near(px({4, 0}), {0, 255, 0})) << "inside the mask";
    EXPECT_TRUE(near(px({4.5f, 0.5f}), {0, 255, 0})) << "inside the mask";
    EXPECT_TRUE(near(px({6.5f, 0}), {255, 255, 255})) << "outside the mask: hidden";
    EXPECT_TRUE(near(px({1.5f, 0}), {255, 255, 255})) << "outside the mask: hidden";
    EXPECT_TRUE(near(px({0, -3}), {0, 0, 255})) << "a card seen from behind is drawn";

    // The text's rendered bounds hold dark pixels.
    Bounds tb = GameObject::findByName("Word")->get<WorldText>()->bounds();
    glm::ivec2 lo = toPixel(glm::vec2(tb.min())), hi = toPixel(glm::vec2(tb.max()));
    auto block = device->readPixels(lo.x, lo.y, hi.x - lo.x + 1, hi.y - lo.y + 1);
    int dark = 0;
    for (std::size_t i = 0; i < block.size(); i += 4) dark += block[i] < 80;
    EXPECT_GT(dark, 20) << "glyphs drawn inside the text's bounds";

    // A still frame is skipped, and the screenshot still shows the last drawn one.
    te.frames(1);
    EXPECT_FALSE(RenderSystem::lastFrameDrawn());
    const std::string path = std::string(LUMORA_BINARY_DIR) + "/gl_scene_test.png";
    ASSERT_TRUE(RenderSystem::screenshot(path));
    auto shot = Texture::fromFile(path);
    ASSERT_TRUE(shot);
    glm::ivec2 redPx = toPixel({-6, 0});
    EXPECT_TRUE(near(shot->getPixel32(redPx.x, redPx.y), {255, 0, 0}));
    std::filesystem::remove(path);

    RenderSystem::uninstall();
}

}  // namespace
