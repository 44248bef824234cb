/*
 * Builds widgets in two steps: a UiFactory or shell call makes the object, then the code here
 * finds its parts by type or child name and restyles them. Parts that may be absent are checked
 * and skipped, so a renamed child in the factory loses its styling without an error. art()
 * supplies the pictures, and several pieces fall back to a plain colour when one does not load.
 * Fields, drop-downs, tick boxes and text buttons raise their height to shell::kMinTouch, so they
 * can end up taller than the caller asked.
 */
#include "scenes/login/LoginLook.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiFactory.h"
#include "scenes/shell/ShellStyle.h"

namespace loginlook {

namespace {

constexpr float kBoxBorder = 36.0f;  // field.png's rounded corners, in its pixels
constexpr engine::Color kLinkColor{0.15f, 0.45f, 0.90f};

engine::SpritePtr art(const std::string& file) { return engine::Resources::loadSprite("Login/" + file); }

// Nine-slicing keeps the corners in shape while the middle stretches to any field size. White is
// set in both cases: it shows the sprite untinted, or leaves a plain white box without one.
void boxLook(engine::Image& img) {
    if (auto s = art("field")) {
        img.setSprite(s);
        img.setType(engine::Image::Type::Sliced);
        img.setSliceBorder({kBoxBorder, kBoxBorder, kBoxBorder, kBoxBorder});
    }
    img.setColor(engine::Color::white());
}

void textLook(engine::Text* t, float size) {
    if (!t) return;
    t->setFontSize(size);
    // The colour the factory gave tells the two kinds of text apart: anything translucent counts
    // as a hint and gets ink at 0.45, while opaque text gets full ink. Set a part's alpha before
    // calling this, not after.
    t->setColor(t->color().a < 1.0f ? shell::palette::ink.withAlpha(0.45f) : shell::palette::ink);
}

}  // namespace

engine::GameObject& screen(engine::Scene& scene) {
    engine::UiFactory::eventSystem(scene);
    auto& canvas = engine::UiFactory::canvas(scene, "Canvas").gameObject();
    auto& bg = engine::UiFactory::image(canvas, "Background", {0, 0}, {1920, 1080}, art("background"));
    // Stretching replaces the 1920 by 1080 size, so the picture covers canvases of other shapes
    // too.
    bg.rectTransform().stretch();
    if (!bg.sprite()) bg.setColor(shell::palette::sky);
    // The background must not catch touches meant for the screen.
    bg.setRaycastTarget(false);
    return canvas;
}

engine::Image& picture(engine::GameObject& parent, const std::string& name, const std::string& file,
                       glm::vec2 position, glm::vec2 size) {
    auto& img = engine::UiFactory::image(parent, name, position, size, art(file));
    img.setPreserveAspect(true);
    img.setRaycastTarget(false);
    if (!img.sprite()) img.setColor(shell::palette::cream);
    return img;
}

engine::InputField& field(engine::GameObject& parent, const std::string& name, const std::string& placeholder,
                          glm::vec2 position, glm::vec2 size, engine::InputField::ContentType type) {
    size.y = std::max(size.y, shell::kMinTouch);
    auto& f = engine::UiFactory::inputField(parent, name, placeholder, position, size);
    if (auto* img = f.gameObject().get<engine::Image>()) boxLook(*img);
    f.setContentType(type);
    f.setCaretColor(shell::palette::ink);
    for (const char* part : {"Placeholder", "Text"}) {
        auto* g = f.gameObject().find(part);
        if (!g) continue;
        // The side margin of 36 equals kBoxBorder, which keeps the text clear of the rounded
        // corners. Change both together.
        g->get<engine::RectTransform>()->stretch({36, 10}, {36, 10});
        textLook(g->get<engine::Text>(), kFieldTextSize);
    }
    return f;
}

engine::Dropdown& dropdown(engine::GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
    size.y = std::max(size.y, shell::kMinTouch);
    auto& d = engine::UiFactory::dropdown(parent, name, {}, position, size);
    if (auto* img = d.gameObject().get<engine::Image>()) boxLook(*img);
    if (auto* caption = d.captionText()) {
        // The right margin is wider than the left to leave room for the arrow.
        caption->rectTransform().stretch({40, 8}, {110, 8});
        textLook(caption, kFieldTextSize);
    }
    if (auto* arrow = d.gameObject().find("Arrow")) {
        auto* img = arrow->get<engine::Image>();
        arrow->get<engine::RectTransform>()->place({1, 0.5f}, {-60, 0}, {64, 64});
        if (img) {
            img->setSprite(shell::iconSprite("next"));
            img->setPreserveAspect(true);
            img->setColor(shell::palette::ink);
            // A quarter turn lets the shell's "next" icon serve as the drop-down arrow. It happens
            // only where the icon is set.
            arrow->transform().setLocalEulerAngles({0, 0, -90});
        }
    }
    d.setItemHeight(shell::kMinTouch);
    d.setItemFontSize(kFieldTextSize);
    d.setItemTextColor(shell::palette::ink);
    // Together with the item height this limits the open list to four touch-sized rows.
    d.setMaxVisibleItems(4);
    return d;
}

engine::Toggle& tickBox(engine::GameObject& parent, const std::string& name, const std::string& label,
                        glm::vec2 position, glm::vec2 size) {
    size.y = std::max(size.y, shell::kMinTouch);
    auto& t = engine::UiFactory::toggle(parent, name, label, position, size);
    // Starts unticked without firing the change handlers.
    t.setIsOnWithoutNotify(false);
    if (auto* bg = t.gameObject().find("Background"))
        if (auto* img = bg->get<engine::Image>()) img->setSprite(art("checkbox"));
    if (auto* check = t.gameObject().find("Background/Checkmark"))
        if (auto* img = check->get<engine::Image>()) {
            img->setSprite(art("tick"));
            img->setColor(engine::Color::white());
            // The tick follows the raised height, not the one passed in: a final height of 150
            // gives a tick of 120.
            check->get<engine::RectTransform>()->setSizeDelta({size.y * 0.8f, size.y * 0.8f});
        }
    if (auto* l = t.gameObject().find("Label"))
        if (auto* text = l->get<engine::Text>()) {
            text->setColor(shell::palette::ink);
            text->setFontSize(46.0f);
            text->setWrap(true);
        }
    return t;
}

engine::Button& textButton(engine::GameObject& parent, const std::string& name, const std::string& label,
                           glm::vec2 position, glm::vec2 size) {
    size.y = std::max(size.y, shell::kMinTouch);
    auto& b = engine::UiFactory::button(parent, name, label, position, size);
    // Alpha 0 hides the face but keeps the Image, which still takes touches over the whole size.
    if (auto* face = b.gameObject().get<engine::Image>()) face->setColor({1, 1, 1, 0});
    if (auto* l = b.gameObject().find("Text"))
        if (auto* t = l->get<engine::Text>()) {
            t->setColor(kLinkColor);
            t->setFontSize(44.0f);
            t->setWrap(false);
        }
    return b;
}

engine::Button& pictureButton(engine::GameObject& parent, const std::string& name, const std::string& label,
                              const std::string& file, glm::vec2 position, glm::vec2 size, const engine::Color& color) {
    auto& b = shell::roundButton(parent, name, label, position, size, color);
    auto& g = b.gameObject();
    if (auto* l = g.find("Text")) {
        auto* rt = l->get<engine::RectTransform>();
        // Anchored along the bottom edge with its pivot there, the label follows the button's
        // width: 48 narrower than the button, 110 high and raised by 40, so it fills the band from
        // 40 to 150.
        rt->setAnchors({0, 0}, {1, 0});
        rt->setPivot({0.5f, 0});
        rt->setAnchoredPosition({0, 40});
        rt->setSizeDelta({-48, 110});
        if (auto* t = l->get<engine::Text>()) t->setFontSize(shell::kButtonTextSize);
    }
    // The icon is the largest square that leaves room for the label. A 400 by 500 button gives
    // min(320, 300) = 300; centred 60 above the middle, it spans 160 to 460 and clears the label's
    // top at 150. The size must exceed 80 by 200 for the side to be positive.
    float side = std::min(size.x - 80.0f, size.y - 200.0f);
    picture(g, "Icon", file, {0, 60}, {side, side});
    return b;
}

engine::GameObject& buttonRow(engine::GameObject& parent, const std::string& name, glm::vec2 position,
                              glm::vec2 size, float spacing) {
    auto& row = engine::UiFactory::panel(parent, name, position, size);
    auto& group = row.add<engine::HorizontalLayoutGroup>();
    group.setSpacing(spacing);
    group.setChildAlignment(engine::TextAnchor::MiddleCenter);
    // Without forced expansion or size control the children keep their own sizes and sit together
    // in the middle, rather than being spread across the row.
    group.setChildForceExpand(false, false);
    group.setChildControlSize(false, false);
    return row;
}

engine::GameObject& layer(engine::GameObject& canvas, const std::string& name) {
    auto& g = canvas.createChild(name);
    shell::fillParent(g);
    return g;
}

engine::Button& cardBackButton(engine::GameObject& card, const std::string& name) {
    auto& b = shell::iconButton(card, name, "back", {0, 0}, shell::kMinTouch, shell::palette::orange);
    // Replaces the position given above: the anchor is the card's upper left corner, with the
    // button moved 95 right and 95 down.
    b.gameObject().get<engine::RectTransform>()->place({0, 1}, {95, -95}, {shell::kMinTouch, shell::kMinTouch});
    return b;
}

void tintLinks(engine::Text& text, const engine::Color& color) {
    // The links come from the laid-out text, so the layout must be current before they are read.
    text.forceMeshUpdate();
    const auto links = text.layout().links();
    // Each link covers a half-open range: first character 10 with length 4 tints 10 to 13.
    for (const auto& link : links)
        for (int i = link.firstCharacter; i < link.firstCharacter + link.length; ++i)
            text.setCharacterColor(i, color.toColor32());
}

}  // namespace loginlook
