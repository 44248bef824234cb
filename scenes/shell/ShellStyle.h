#pragma once
// One look for every screen: the palette, the rounded pictures, and builders for the buttons,
// cards and labels the scenes are made of. Buttons are at least 120 design pixels tall so a
// small finger finds them; texts use the app font (Andika) at sizes a beginning reader can read.
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Color.h"
#include "engine/render/Sprite.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace shell {

// The palette. Sky and grass are the info and success toasts' colours, so a screen and its
// messages agree.
namespace palette {
inline constexpr engine::Color sky{0.40f, 0.80f, 1.00f};      // #66CCFF
inline constexpr engine::Color sun{1.00f, 0.82f, 0.25f};      // #FFD23F
inline constexpr engine::Color grass{0.18f, 0.80f, 0.44f};    // #2ECC71
inline constexpr engine::Color coral{1.00f, 0.42f, 0.42f};    // #FF6B6B
inline constexpr engine::Color grape{0.61f, 0.36f, 0.90f};    // #9B5DE5
inline constexpr engine::Color orange{1.00f, 0.62f, 0.11f};   // #FF9F1C
inline constexpr engine::Color ink{0.11f, 0.21f, 0.34f};      // #1D3557, every text on a light card
inline constexpr engine::Color cream{1.00f, 0.97f, 0.91f};    // #FFF8E7, screen backgrounds
inline constexpr engine::Color card{1.00f, 1.00f, 1.00f};
inline constexpr engine::Color dim{0.05f, 0.10f, 0.20f, 0.55f};  // behind prompts and overlays
}  // namespace palette

// Sizes in design pixels.
inline constexpr float kMinTouch = 120.0f;
inline constexpr float kButtonHeight = 140.0f;
inline constexpr float kTitleSize = 64.0f;
inline constexpr float kBodySize = 52.0f;
inline constexpr float kButtonTextSize = 56.0f;

// The shell's pictures (white, so a colour tints them), from the built-in resources; none when a
// file is missing, and the callers then draw plain boxes.
engine::SpritePtr roundedSprite();  // a pill/box with a darker lip at the bottom, nine-sliced
engine::SpritePtr cardSprite();     // a card with a soft shadow, nine-sliced
engine::SpritePtr circleSprite();   // a round button face with its lip
engine::SpritePtr iconSprite(const std::string& name);  // "back", "tick", "cross", "star", "loading"

// A rounded, tinted button with a "Text" label; its height is raised to kMinTouch when smaller.
engine::Button& roundButton(engine::GameObject& parent, const std::string& name, const std::string& label,
                            glm::vec2 position, glm::vec2 size, const engine::Color& color);
// The same, made of an existing object (a template's root).
engine::Button& styleRoundButton(engine::GameObject& g, const std::string& label, glm::vec2 size,
                                 const engine::Color& color);
// A round button with a white icon in the middle (back, close).
engine::Button& iconButton(engine::GameObject& parent, const std::string& name, const std::string& icon,
                           glm::vec2 position, float diameter, const engine::Color& color);
engine::Button& styleIconButton(engine::GameObject& g, const std::string& icon, float diameter,
                                const engine::Color& color);
// A white card (a panel behind texts and buttons).
engine::Image& cardImage(engine::GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                         const engine::Color& color = palette::card);
// Makes an existing object such a card.
engine::Image& styleCard(engine::GameObject& g, const engine::Color& color = palette::card);
// A text in ink, centred, wrapped.
engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& value,
                    glm::vec2 position, glm::vec2 size, float fontSize = kBodySize);
// A full-size image in the dim colour that takes every tap behind a prompt or an overlay.
engine::Image& dimBackdrop(engine::GameObject& parent, const std::string& name = "Dim");

// Makes the object's transform a rect transform that fills its parent.
void fillParent(engine::GameObject& g);

// The first descendant of that name, depth first (inactive ones too); none when there is none.
engine::GameObject* findDescendant(const engine::GameObject& root, const std::string& name);

}  // namespace shell
