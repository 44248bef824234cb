#pragma once
// The UI screen the UI benchmarks draw at 1920 x 1080: an overlay canvas with a full-screen
// background image, a grid of 64 x 64 images (500 cover about one screen) from a few shared
// pictures, and short labels, the first under each of the first images.
#include <string>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace uibench {

inline engine::SpritePtr tile(int k) {
    using namespace engine;
    auto t = Texture::create(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            bool edge = x < 3 || y < 3 || x > 60 || y > 60;
            float shade = 0.5f + 0.06f * k;
            t->setPixel(x, y, edge ? Color(0.2f, 0.2f, 0.3f, 1) : Color(shade, 1.0f - shade * 0.5f, 0.6f, 1));
        }
    t->apply();
    return Sprite::create(t);
}

inline void build(engine::Scene& s, int images, int texts) {
    using namespace engine;
    auto& cam = s.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    cam.add<Camera>().setBackgroundColor(Color(0.9f, 0.95f, 1.0f, 1.0f));
    GameObject& canvas = UiFactory::canvas(s, "Canvas").gameObject();
    UiFactory::image(canvas, "Background", {0, 0}, {1920, 1080}).setColor(Color(0.95f, 0.97f, 1.0f, 1.0f));
    SpritePtr sprites[8];
    for (int k = 0; k < 8; ++k) sprites[k] = tile(k);
    const int cols = 30;
    for (int i = 0; i < images; ++i) {
        float x = -928.0f + (i % cols) * 64.0f, y = 508.0f - (i / cols) * 64.0f;
        UiFactory::image(canvas, "Image " + std::to_string(i), {x, y}, {60, 60}, sprites[i % 8]);
    }
    for (int i = 0; i < texts; ++i) {
        float x = -928.0f + (i % cols) * 64.0f, y = 490.0f - (i / cols) * 64.0f;
        auto& t = UiFactory::text(canvas, "Text " + std::to_string(i), "w" + std::to_string(i), {x, y}, {60, 24}, 18);
        t.setColor(Color(0.1f, 0.1f, 0.2f, 1.0f));
    }
}

}  // namespace uibench
