#pragma once
// The course menus' shared look: the screen with its background, the horizontal strip of tiles,
// the small package-state text, the menus' pictures, and the loading overlay that also shows how
// far a package download has come.
#include <string>

#include <glm/glm.hpp>

#include "engine/render/Sprite.h"

namespace engine {
class GameObject;
class Image;
class RectTransform;
class Scene;
class Text;
}  // namespace engine

namespace menus::look {

// A picture of the menus' built-in art ("Menus/<name>"); none when the file is missing.
engine::SpritePtr sprite(const std::string& name);
// An image of it that does not take taps (a plain tint when the file is missing).
engine::Image& picture(engine::GameObject& parent, const std::string& name, const std::string& art, glm::vec2 position,
                       glm::vec2 size);

// The event system and the screen canvas ("Canvas") with the menus' background.
engine::GameObject& screen(engine::Scene& scene);

// A horizontal scroll view across the whole screen at height y, whose content (the strip) starts
// at the view's left edge with its pivot there, so a tile at local x = half the view's width sits
// in the middle when the strip is at 0. With sizeAddsToView the strip stretches with the view and
// its size delta is what it is longer than the view; otherwise its size delta is its whole size.
engine::RectTransform& strip(engine::GameObject& canvas, const std::string& name, float y, float height,
                             bool sizeAddsToView);

// The package state the version check leaves in GameService.debugText, small in a corner.
engine::Text& debugText(engine::GameObject& canvas);

// The shell's loading overlay with a download bar that shows while a package comes in.
engine::GameObject& loadingOverlay(engine::GameObject& canvas);

}  // namespace menus::look
