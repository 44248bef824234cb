#pragma once
// The pieces the start-up, login and class-choice screens share, on top of the shell's look:
// the sky-and-hills screen, text fields and drop-downs on rounded white boxes, the agreement's
// tick box, pictures from assets/Login, and a row of buttons that stays centred when one hides.
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Color.h"
#include "engine/ui/InputField.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class Image;
class Scene;
class Text;
class Toggle;
}  // namespace engine

namespace loginlook {

inline constexpr float kFieldHeight = 130.0f;
inline constexpr float kFieldTextSize = 52.0f;

// The event system, the overlay canvas named "Canvas" and the background picture; the canvas.
engine::GameObject& screen(engine::Scene& scene);

// A picture of assets/Login ("logo", "icon_phone" ...), aspect kept; a plain box when missing.
engine::Image& picture(engine::GameObject& parent, const std::string& name, const std::string& file,
                       glm::vec2 position, glm::vec2 size);

engine::InputField& field(engine::GameObject& parent, const std::string& name, const std::string& placeholder,
                          glm::vec2 position, glm::vec2 size,
                          engine::InputField::ContentType type = engine::InputField::ContentType::Standard);

engine::Dropdown& dropdown(engine::GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size);

engine::Toggle& tickBox(engine::GameObject& parent, const std::string& name, const std::string& label,
                        glm::vec2 position, glm::vec2 size);

// A button that looks like a link: ink-blue text, no face, still a full-size touch target.
engine::Button& textButton(engine::GameObject& parent, const std::string& name, const std::string& label,
                           glm::vec2 position, glm::vec2 size);

// A big choice button: a picture above its label.
engine::Button& pictureButton(engine::GameObject& parent, const std::string& name, const std::string& label,
                              const std::string& file, glm::vec2 position, glm::vec2 size, const engine::Color& color);

// An empty object that lays its active children out in a centred row.
engine::GameObject& buttonRow(engine::GameObject& parent, const std::string& name, glm::vec2 position,
                              glm::vec2 size, float spacing);

// A full-screen panel (a scene's state: options, a form, a prompt).
engine::GameObject& layer(engine::GameObject& canvas, const std::string& name);

// A round back button in the upper left corner of a card (wired by the scene).
engine::Button& cardBackButton(engine::GameObject& card, const std::string& name);

// Tints the characters of a text's links, so a reader sees what can be tapped.
void tintLinks(engine::Text& text, const engine::Color& color);

}  // namespace loginlook
