/*
 * Builds a sample scene entirely in code: a camera, a drawn sun, a column of controls and a
 * scrolling word list. registerDemoScene hands buildDemo to the scene manager under a name, and
 * the building happens when that scene is loaded. The one piece of live behaviour is the Play
 * button, whose click goes to a ClickCounter on the canvas, which rewrites the text under the
 * button.
 */
#include "app/DemoScene.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

using namespace engine;

namespace {
// A soft-edged disc, drawn once in code so the demo needs no files.
SpritePtr discSprite(int size, Color color) {
    auto tex = Texture::create(size, size);
    float r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance is taken from the pixel's centre, hence the half, which keeps the disc
            // symmetric about the middle of the texture.
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            // Alpha falls from 1 to 0 over the last pixel inside the radius. With size 160 the
            // radius is 80, so a centre 79.25 away gets 0.75, one at 79 or nearer is solid and one
            // at 80 or beyond is clear.
            float a = std::clamp(r - d, 0.0f, 1.0f);
            tex->setPixel(x, y, color.withAlpha(a));
        }
    tex->apply();
    return Sprite::create(tex);
}

class ClickCounter : public Behaviour {
public:
    Ref<Text> label;
    int clicks = 0;
    void onClicked() {
        ++clicks;
        // The label is looked up at each click, so the count still goes up when there is no text
        // left to show it.
        if (auto* t = label.get()) t->setText("Clicked " + std::to_string(clicks) + (clicks == 1 ? " time" : " times"));
    }
};

void buildDemo(Scene& scene) {
    auto& camObj = scene.create("Main Camera");
    camObj.setTag("MainCamera");
    auto& cam = camObj.add<Camera>();
    cam.setOrthographic(true);
    cam.setOrthographicSize(5.4f);
    cam.setBackgroundColor(Color(0.53f, 0.81f, 0.98f));
    camObj.transform().setLocalPosition({0, 0, -10});

    auto& sun = scene.create("Sun");
    sun.transform().setLocalPosition({-7.0f, 3.2f, 0});
    sun.add<SpriteRenderer>().setSprite(discSprite(160, Color(1.0f, 0.84f, 0.1f)));

    UiFactory::eventSystem(scene);
    auto& canvas = UiFactory::canvas(scene, "Canvas");
    auto& root = canvas.gameObject();

    auto& title = UiFactory::text(root, "Title", "Hello, little reader!", {0, 430}, {1400, 120}, 80);
    title.setAlignment(TextAnchor::MiddleCenter);
    // Brings the text's mesh up to date before the loop below asks for the character count and
    // colours letters by index.
    title.forceMeshUpdate();
    const Color32 rainbow[] = {{230, 57, 70, 255}, {244, 162, 97, 255}, {233, 196, 106, 255},
                               {42, 157, 143, 255}, {38, 70, 83, 255},  {123, 44, 191, 255}};
    // The 6 is the number of colours in the array, so index 6 starts again at the first one. The
    // two must change together.
    for (int i = 0; i < title.characterCount(); ++i) title.setCharacterColor(i, rainbow[i % 6]);

    auto& play = UiFactory::button(root, "PlayButton", "Play", {-500, 150}, {320, 140});
    auto& counterText = UiFactory::text(root, "ClickCount", "Not clicked yet", {-500, -10}, {500, 80}, 40);
    counterText.setAlignment(TextAnchor::MiddleCenter);
    auto& counter = root.add<ClickCounter>();
    counter.label = counterText.ref<Text>();
    // The handler holds a Ref instead of a plain reference and tests it on each click, so a click
    // after the counter is gone does nothing.
    play.onClick.add([c = counter.ref<ClickCounter>()] {
        if (auto* p = c.get()) p->onClicked();
    });

    UiFactory::toggle(root, "SoundToggle", "Sound on", {-500, -140});
    UiFactory::inputField(root, "NameField", "Your name", {-500, -260});
    UiFactory::dropdown(root, "LevelDropdown", {"Level 1", "Level 2", "Level 3"}, {-500, -380});

    auto& scroll = UiFactory::scrollView(root, "Word List", {450, -100}, {520, 560});
    auto* content = scroll.content();
    auto& list = content->gameObject().add<VerticalLayoutGroup>();
    list.setSpacing(12);
    list.setChildForceExpand(true, false);
    // Width is the layout's to set, while height stays with each row, which is created 90 high
    // below.
    list.setChildControlSize(true, false);
    auto& fit = content->gameObject().add<ContentSizeFitter>();
    // The content grows to fit its rows. Twenty rows of 90 and nineteen gaps of 12 come to 2028,
    // before any padding, against a view 560 high, so there is something to scroll.
    fit.setVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    const char* words[] = {"cat", "dog", "sun", "hat", "bat", "map", "pig", "fox", "bus", "cup",
                           "bed", "egg", "jam", "kit", "log", "mug", "net", "pen", "rat", "web"};
    for (const char* w : words) {
        auto& row = UiFactory::image(content->gameObject(), std::string("Row_") + w, {0, 0}, {480, 90});
        row.setColor(Color(1.0f, 0.97f, 0.86f));
        auto& label = UiFactory::text(row.gameObject(), "Text", w, {0, 0}, {440, 80}, 48);
        label.setAlignment(TextAnchor::MiddleCenter);
        label.setColor(Color(0.15f, 0.2f, 0.35f));
    }
}
}  // namespace

void registerDemoScene() { SceneManager::registerScene("Engine Demo", buildDemo); }
