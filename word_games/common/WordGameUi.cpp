/*
 * Builds the picture buttons, back button and built-in sprites that the word games' scenes use.
 * worldPictureButton sets up a canvas in the world and puts a pictureButton on it, while
 * addBackButton takes either the shell's widget or a plain button, as LUMORA_WORD_GAMES_SHELL
 * decides at compile time.
 */
#include "word_games/common/WordGameUi.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#if LUMORA_WORD_GAMES_SHELL
#include "scenes/shell/ShellWidgets.h"
#endif

namespace wordgames {

engine::Button& pictureButton(engine::GameObject& parent, const std::string& name, const engine::SpritePtr& sprite,
                              glm::vec2 position, glm::vec2 size) {
    auto& image = engine::UiFactory::image(parent, name, position, size, sprite);
    image.setPreserveAspect(true);
    auto& button = image.gameObject().add<engine::Button>();
    button.setTargetGraphic(&image);
    return button;
}

// Size and offset come in world units and are multiplied by 100 for the canvas: a 2 by 1 button
// gets a canvas of 200 by 100. The canvas object is returned, with the button as its child, so
// moving or hiding the result affects both.
engine::GameObject& worldPictureButton(engine::Scene& scene, const std::string& holderName,
                                       const std::string& buttonName, const engine::SpritePtr& sprite,
                                       glm::vec2 size, glm::vec2 buttonOffset) {
    constexpr float unitsPerWorldUnit = 100.0f;
    auto& canvas = engine::UiFactory::worldCanvas(scene, holderName, size * unitsPerWorldUnit, unitsPerWorldUnit);
    pictureButton(canvas.gameObject(), buttonName, sprite, buttonOffset * unitsPerWorldUnit, size * unitsPerWorldUnit);
    return canvas.gameObject();
}

engine::GameObject& addBackButton(engine::GameObject& canvas) {
#if LUMORA_WORD_GAMES_SHELL
    // The templates are registered before the shell is asked for its button.
    shell::registerShellWidgetTemplates();
    return shell::addBackButton(canvas, kBackScene);
#else
    auto& b = engine::UiFactory::button(canvas, "Back Button", "Back", {-800, 440}, {240, 140});
    b.onClick.add([] { engine::SceneManager::loadScene(kBackScene); });
    return b.gameObject();
#endif
}

// The path is relative to "WordGames/". A missing picture is logged and null is returned, so the
// caller has to allow for it.
engine::SpritePtr gameSprite(const std::string& path) {
    auto sprite = engine::Resources::loadSprite("WordGames/" + path);
    if (!sprite) engine::error("Word games: no built-in picture WordGames/" + path);
    return sprite;
}

}  // namespace wordgames
