#pragma once
// The controls every word game scene has: picture buttons on the overlay canvas and in the world,
// and the way back to the unit menu.
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Sprite.h"

namespace engine {
class Button;
class GameObject;
class Scene;
}  // namespace engine

namespace wordgames {

// The scene a word game goes back to.
inline constexpr const char* kBackScene = "Unit Menu";

// A button that is one picture (no label), at an anchored position under a UI parent.
engine::Button& pictureButton(engine::GameObject& parent, const std::string& name, const engine::SpritePtr& sprite,
                              glm::vec2 position, glm::vec2 size);
// A root world-space canvas of `size` world units at `position` holding one picture button named
// `buttonName` offset by `buttonOffset` (world units); the canvas is what the game moves and shows.
engine::GameObject& worldPictureButton(engine::Scene& scene, const std::string& holderName,
                                       const std::string& buttonName, const engine::SpritePtr& sprite,
                                       glm::vec2 size, glm::vec2 buttonOffset);
// The shell's back button in the upper left corner, leading to the unit menu.
engine::GameObject& addBackButton(engine::GameObject& canvas);
// A built-in picture of the word games ("SpotTheWord/pipe"); none, with a log line, when missing.
engine::SpritePtr gameSprite(const std::string& path);

}  // namespace wordgames
