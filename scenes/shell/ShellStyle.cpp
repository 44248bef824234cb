/*
 * Creates and restyles the shell's buttons, cards and labels. roundButton, iconButton and
 * cardImage each make a panel and pass it to the matching style function, which can also be given
 * an existing object. The style functions reuse an Image that is already there, put the sprite on
 * it if one loads, and tint it. Those for buttons also create a "Text" or "Icon" child, so a
 * second call on the same object would add a second child.
 */
#include "scenes/shell/ShellStyle.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace shell {

namespace {
// Corner borders of the nine-sliced pictures, in their pixels (see scenes/shell/art).
constexpr float kRoundedBorder = 48.0f;
constexpr float kCardBorder = 60.0f;

// Returns early without a sprite, leaving the image a plain box that the caller still tints. One
// border value serves all four sides, so the corners keep their shape while the middle stretches.
void sliced(engine::Image& img, const engine::SpritePtr& sprite, float border) {
    if (!sprite) return;
    img.setSprite(sprite);
    img.setType(engine::Image::Type::Sliced);
    img.setSliceBorder({border, border, border, border});
}
}  // namespace

engine::SpritePtr roundedSprite() { return engine::Resources::loadSprite("Shell/rounded"); }
engine::SpritePtr cardSprite() { return engine::Resources::loadSprite("Shell/card"); }
engine::SpritePtr circleSprite() { return engine::Resources::loadSprite("Shell/circle"); }
engine::SpritePtr iconSprite(const std::string& name) { return engine::Resources::loadSprite("Shell/icon_" + name); }

engine::Button& styleRoundButton(engine::GameObject& g, const std::string& text, glm::vec2 size,
                                 const engine::Color& color) {
    // Raises each axis on its own: {80, 140} becomes {120, 140}. It is repeated here although
    // roundButton does it too, because this function can be called directly.
    size = glm::max(size, glm::vec2(kMinTouch));
    auto& rt = g.useTransform<engine::RectTransform>();
    rt.setSizeDelta(size);
    auto& face = g.get<engine::Image>() ? *g.get<engine::Image>() : g.add<engine::Image>();
    sliced(face, roundedSprite(), kRoundedBorder);
    face.setColor(color);
    auto& button = g.add<engine::Button>();
    button.setTargetGraphic(&face);
    auto& labelObject = g.createChild("Text");
    // Keep the label clear of the lip at the bottom.
    labelObject.useTransform<engine::RectTransform>().stretch({24.0f, 14.0f}, {24.0f, 6.0f});
    auto& t = labelObject.add<engine::Text>();
    t.setText(text);
    // Shrinks the text on low buttons: at a height of 120 the size is 120 * 0.42 = 50.4, while at
    // 140 the product is 58.8 and the cap of 56 applies.
    t.setFontSize(std::min(kButtonTextSize, size.y * 0.42f));
    t.setAlignment(engine::TextAnchor::MiddleCenter);
    t.setColor(engine::Color::white());
    // Darkens the face colour to 55% per channel and keeps its alpha: coral (1.00, 0.42, 0.42)
    // gives an outline of about (0.55, 0.23, 0.23).
    t.setOutlineColor(color * engine::Color(0.55f, 0.55f, 0.55f, 1.0f));
    t.setOutlineWidth(0.3f);
    t.setWrap(false);
    // The label lies over the face and would otherwise catch taps meant for the button.
    t.setRaycastTarget(false);
    return button;
}

engine::Button& roundButton(engine::GameObject& parent, const std::string& name, const std::string& text,
                            glm::vec2 position, glm::vec2 size, const engine::Color& color) {
    auto& g = engine::UiFactory::panel(parent, name, position, glm::max(size, glm::vec2(kMinTouch)));
    return styleRoundButton(g, text, size, color);
}

engine::Button& styleIconButton(engine::GameObject& g, const std::string& icon, float diameter,
                                const engine::Color& color) {
    diameter = std::max(diameter, kMinTouch);
    auto& rt = g.useTransform<engine::RectTransform>();
    rt.setSizeDelta({diameter, diameter});
    auto& face = g.get<engine::Image>() ? *g.get<engine::Image>() : g.add<engine::Image>();
    if (auto s = circleSprite()) face.setSprite(s);
    face.setColor(color);
    auto& button = g.add<engine::Button>();
    button.setTargetGraphic(&face);
    // A little above the middle: the lip at the bottom makes the face look lower than it is.
    auto& symbol = engine::UiFactory::image(g, "Icon", {0, 4.0f}, {diameter * 0.55f, diameter * 0.55f}, iconSprite(icon));
    symbol.setRaycastTarget(false);
    // The icon's box is a square of 55% of the diameter (66 for a button of 120), so a picture
    // that is not square is fitted inside it instead of being stretched.
    symbol.setPreserveAspect(true);
    return button;
}

engine::Button& iconButton(engine::GameObject& parent, const std::string& name, const std::string& icon,
                           glm::vec2 position, float diameter, const engine::Color& color) {
    // Raised before the panel is made, so the panel and the styled button start from the same
    // size.
    float d = std::max(diameter, kMinTouch);
    auto& g = engine::UiFactory::panel(parent, name, position, {d, d});
    return styleIconButton(g, icon, d, color);
}

engine::Image& styleCard(engine::GameObject& g, const engine::Color& color) {
    g.useTransform<engine::RectTransform>();
    auto& img = g.get<engine::Image>() ? *g.get<engine::Image>() : g.add<engine::Image>();
    sliced(img, cardSprite(), kCardBorder);
    img.setColor(color);
    return img;
}

engine::Image& cardImage(engine::GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                         const engine::Color& color) {
    return styleCard(engine::UiFactory::panel(parent, name, position, size), color);
}

engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& value,
                    glm::vec2 position, glm::vec2 size, float fontSize) {
    auto& t = engine::UiFactory::text(parent, name, value, position, size, fontSize);
    t.setColor(palette::ink);
    t.setAlignment(engine::TextAnchor::MiddleCenter);
    t.setWrap(true);
    return t;
}

// The image is not taken out of raycasts as the button labels are; that is how it stops taps from
// reaching what lies behind it.
engine::Image& dimBackdrop(engine::GameObject& parent, const std::string& name) {
    auto& g = parent.createChild(name);
    fillParent(g);
    auto& img = g.add<engine::Image>();
    img.setColor(palette::dim);
    return img;
}

void fillParent(engine::GameObject& g) { g.useTransform<engine::RectTransform>().stretch(); }

// Searches a child's whole subtree before moving to the next sibling, so a match deep under the
// first child wins over a second child with the same name. The root itself is not tested. Objects
// marked destroyed may still be in the list and are skipped together with everything below them.
engine::GameObject* findDescendant(const engine::GameObject& root, const std::string& name) {
    for (auto& c : root.children()) {
        if (c->isDestroyed()) continue;
        if (c->name() == name) return c.get();
        if (auto* deeper = findDescendant(*c, name)) return deeper;
    }
    return nullptr;
}

}  // namespace shell
