#pragma once
// Builds the usual UI objects with their parts wired, for scene builders and tests. Positions are
// anchored positions (from the parent's centre unless anchors are changed afterwards), sizes in
// canvas units (design pixels on an overlay canvas).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Sprite.h"

namespace engine {

class Button;
class Canvas;
class Dropdown;
class GameObject;
class Image;
class InputField;
class RawImage;
class Scene;
class ScrollRect;
class Text;
class Toggle;

class UiFactory {
public:
    // A root object with an overlay canvas (1920 x 1080 design, scaled to the screen).
    static Canvas& canvas(Scene& scene, const std::string& name = "Canvas", int sortingOrder = 0);
    static Canvas& canvas(GameObject& parent, const std::string& name = "Canvas", int sortingOrder = 0);
    // A world-space canvas of a size in canvas units, scaled to world units.
    static Canvas& worldCanvas(Scene& scene, const std::string& name, glm::vec2 size, float unitsPerWorldUnit = 100.0f);
    static GameObject& eventSystem(Scene& scene);

    // An empty UI object.
    static GameObject& panel(GameObject& parent, const std::string& name, glm::vec2 position = {0, 0},
                             glm::vec2 size = {100, 100});
    static Image& image(GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                        const SpritePtr& sprite = nullptr);
    static RawImage& rawImage(GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size);
    static Text& text(GameObject& parent, const std::string& name, const std::string& value, glm::vec2 position,
                      glm::vec2 size, float fontSize = 36.0f);
    // A button with an image and a child "Text" label.
    static Button& button(GameObject& parent, const std::string& name, const std::string& label, glm::vec2 position,
                          glm::vec2 size = {240, 80});
    // A tick box: "Background" with "Checkmark", and a "Label".
    static Toggle& toggle(GameObject& parent, const std::string& name, const std::string& label, glm::vec2 position,
                          glm::vec2 size = {300, 60});
    // A field with "Placeholder" and "Text" children.
    static InputField& inputField(GameObject& parent, const std::string& name, const std::string& placeholder,
                                  glm::vec2 position, glm::vec2 size = {500, 80});
    // A drop-down with a "Label" caption.
    static Dropdown& dropdown(GameObject& parent, const std::string& name, const std::vector<std::string>& options,
                              glm::vec2 position, glm::vec2 size = {400, 80});
    // "Viewport" (masked) holding "Content" (anchored to the top, stretched across).
    static ScrollRect& scrollView(GameObject& parent, const std::string& name, glm::vec2 position, glm::vec2 size,
                                  bool vertical = true, bool horizontal = false);
};

}  // namespace engine
