/*
 * Builds the demo scene in code and registers that builder under a fixed name. The builder places
 * the camera and a disc sprite in the world, then an event system and a canvas that parents the
 * controls. The button's click listener runs long after the builder has returned, so it holds refs
 * and a shared counter instead of references to local variables. The scroll list's height is left
 * to the layout components on its content.
 */
#include "engine/ui/DemoScene.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"

namespace engine {

namespace {

// A soft-edged disc drawn in code, so the demo needs no picture files.
SpritePtr discSprite(int size, const Color& c) {
    auto t = Texture::create(size, size);
    float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            // Measured from the pixel's centre, alpha is full up to one pixel inside the radius
            // and falls to 0 at the radius. With size 256, r is 128, so a distance of 127.5 gives
            // 0.5.
            float a = std::clamp(r - d, 0.0f, 1.0f);
            t->setPixel(x, y, c.withAlpha(a * c.a));
        }
    t->apply();
    return Sprite::create(t);
}

const Color kRainbow[] = {{0.91f, 0.30f, 0.24f}, {0.95f, 0.61f, 0.07f}, {0.96f, 0.82f, 0.25f},
                          {0.18f, 0.80f, 0.44f}, {0.20f, 0.60f, 0.86f}, {0.61f, 0.35f, 0.71f}};

void build(Scene& s) {
    auto& cam = s.create("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    cam.add<Camera>().setBackgroundColor({0.93f, 0.96f, 1.0f, 1.0f});

    auto& sun = s.create("Sun");
    sun.transform().setPosition({6.5f, 2.5f, 0});
    sun.add<SpriteRenderer>().setSprite(discSprite(256, {1.0f, 0.78f, 0.2f, 1.0f}));

    UiFactory::eventSystem(s);
    GameObject& canvas = UiFactory::canvas(s, "Canvas").gameObject();

    auto& title = UiFactory::text(canvas, "Title", "Lumora engine", {0, 430}, {1200, 120}, 96);
    title.setOutlineWidth(0.5f);
    title.setOutlineColor({0.1f, 0.1f, 0.2f, 1.0f});
    const auto& chars = title.layout().characters();
    // The 6 is the length of kRainbow and must follow it; the seventh character takes the first
    // colour again.
    for (std::size_t i = 0; i < chars.size(); ++i) title.setCharacterColor(static_cast<int>(i), kRainbow[i % 6].toColor32());

    auto& counter = UiFactory::text(canvas, "Count", "Taps: 0", {-600, 250}, {400, 60}, 44);
    auto& play = UiFactory::button(canvas, "Play", "Tap me", {-600, 160}, {320, 100});
    play.image()->setColor({0.55f, 0.85f, 0.55f, 1.0f});
    // A ref can be tested before use, so a tap after the label is gone still counts but touches no
    // dead object.
    auto countRef = counter.ref<Text>();
    // Owned by the listener that captures it, so the count lives on after this function returns.
    auto taps = std::make_shared<int>(0);
    auto& pie = UiFactory::image(canvas, "Progress", {-600, -60}, {220, 220});
    pie.setType(Image::Type::Filled);
    pie.setFillMethod(Image::FillMethod::Radial360);
    pie.setFillOrigin(2);
    pie.setFillAmount(0.65f);
    pie.setColor({0.35f, 0.55f, 0.95f, 1.0f});
    auto pieRef = pie.ref<Image>();
    play.onClick.add([countRef, pieRef, taps] {
        ++*taps;
        if (countRef) countRef->setText("Taps: " + std::to_string(*taps));
        // Adds a tenth and wraps: 0.65 goes to 0.75, 0.85, 0.95, then 1.05 wraps to about 0.05.
        // The divisor is slightly above 1 so that an exactly full pie would stay full instead of
        // turning into 0.
        if (pieRef) pieRef->setFillAmount(std::fmod(pieRef->fillAmount() + 0.1f, 1.0001f));
    });

    UiFactory::toggle(canvas, "Sound", "Sound on", {-600, -270}, {320, 60});
    UiFactory::inputField(canvas, "Name", "Your name", {0, 160}, {500, 90});
    UiFactory::dropdown(canvas, "Level", {"Level 1", "Level 2", "Level 3"}, {0, 20}, {500, 90});

    auto& list = UiFactory::scrollView(canvas, "List", {560, -160}, {520, 600});
    GameObject& content = list.content()->gameObject();
    auto& column = content.add<VerticalLayoutGroup>();
    column.setPadding({10, 10, 10, 10});
    column.setSpacing(8);
    column.setChildForceExpand(true, false);
    // The content takes the height its rows ask for: 20 rows of 70, 19 gaps of 8 and 10 of padding
    // at each end make 1572 units. That is more than the view's 600, so the list scrolls.
    content.add<ContentSizeFitter>().setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 1; i <= 20; ++i) {
        auto& row = UiFactory::image(content, "Row " + std::to_string(i), {0, 0}, {0, 70});
        // Odd rows are white and even rows pale blue.
        row.setColor(i % 2 ? Color(1, 1, 1, 1) : Color(0.88f, 0.93f, 1.0f, 1.0f));
        row.gameObject().add<LayoutElement>().setPreferredSize(-1, 70);
        auto& label = UiFactory::text(row.gameObject(), "Text", "Word " + std::to_string(i), {0, 0}, {0, 0}, 36);
        label.rectTransform().stretch({20, 0}, {20, 0});
        label.setAlignment(TextAnchor::MiddleLeft);
    }
}

}  // namespace

void registerEngineDemoScene() {
    // The check lets this be called repeatedly without registering the name twice.
    if (!SceneManager::hasScene(kEngineDemoScene)) SceneManager::registerScene(kEngineDemoScene, build);
}

}  // namespace engine
