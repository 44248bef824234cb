#pragma once
// The scene the render benchmarks draw at 1920 x 1080, like a busy menu screen: a camera, a
// full-screen background, images of 64 by 64 screen pixels (500 of them cover about one screen)
// and short texts.
#include <cstdio>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace benchscene {

enum class Layout {
    Grid,      // a UI-like screen: items in cells, a label under each of the first ones
    Scattered  // everything thrown over everything: the worst case for merging draw calls
};

inline void build(engine::Scene& s, int images, int texts, Layout layout = Layout::Grid) {
    using namespace engine;
    auto& cam = s.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    cam.add<Camera>().setBackgroundColor(Color(0.9f, 0.95f, 1.0f, 1.0f));

    // A few shared pictures, as a real screen reuses its button and tile art.
    SpritePtr sprites[8];
    for (int k = 0; k < 8; ++k) {
        auto t = Texture::create(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                float d = std::hypot(x - 64.0f, y - 64.0f) / 64.0f;
                t->setPixel(x, y, Color(0.2f + 0.1f * k, 0.5f, 1.0f - 0.1f * k, d < 1.0f ? 1.0f : 0.0f));
            }
        t->apply();
        // 128 texture pixels shown as 64 screen pixels (108 screen pixels per world unit).
        sprites[k] = Sprite::create(t, 216.0f);
    }
    auto bgTex = Texture::create(64, 36);
    bgTex->fill(Color(0.95f, 0.9f, 0.8f, 1.0f));
    bgTex->apply();
    auto& bg = s.create("Background");
    bg.add<SpriteRenderer>().setSprite(Sprite::create(bgTex, 3.6f));  // 17.8 x 10 units: the screen
    bg.get<SpriteRenderer>()->setSortingOrder(-100);
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    // The grid: 25 x 20 cells of 76.8 x 54 pixels over the screen.
    const float cellW = 16.0f / 9.0f * 10.0f / 25.0f, cellH = 10.0f / 20.0f;
    auto cell = [&](int i, float dy) {
        int col = i % 25, row = (i / 25) % 20;
        return glm::vec3(-8.8889f + (col + 0.5f) * cellW, 5.0f - (row + 0.5f) * cellH + dy, 0.0f);
    };
    for (int i = 0; i < images; ++i) {
        auto& g = s.create("Image" + std::to_string(i));
        auto& r = g.add<SpriteRenderer>();
        if (layout == Layout::Grid) {
            g.transform().setPosition(cell(i, 0.06f));
            g.transform().setLocalScale(glm::vec3(0.6f));  // 38 pixels
        } else {
            g.transform().setPosition({(next() - 0.5f) * 16.0f, (next() - 0.5f) * 9.0f, 0});
            r.setSortingOrder(i % 5);
        }
        r.setSprite(sprites[i % 8]);
    }
    const char* words[] = {"cat", "Spot the word", "Listen and spell", "Play Again", "Next", "sh", "Flash cards"};
    for (int i = 0; i < texts; ++i) {
        auto& g = s.create("Text" + std::to_string(i));
        auto& t = g.add<WorldText>();
        if (layout == Layout::Grid) {
            g.transform().setPosition(cell(i, -0.17f));
            t.setFontSize(1.3f);  // 14 pixels high
        } else {
            g.transform().setPosition({(next() - 0.5f) * 16.0f, (next() - 0.5f) * 9.0f, 0});
            t.setFontSize(3.0f + next() * 3.0f);
        }
        t.setColor(Color::black());
        t.setAlignment(HorizontalAlignment::Center, VerticalAlignment::Middle);
        t.setText(layout == Layout::Grid ? "Item " + std::to_string(i) : std::string(words[i % 7]) + " " + std::to_string(i));
        t.setSortingOrder(10);
    }
}

}  // namespace benchscene
