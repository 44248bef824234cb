/*
 * Registers the pre-loading scene and fills the gaps among the game's scene names with simple
 * placeholder scenes. Registration stores only builder functions; a canvas is made when its
 * builder runs. The unit menu placeholder also ends the failure path: it reads the game service's
 * two not-ready flags, shows their messages and clears them.
 */
#include "services/ServiceScenes.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "services/GameService.h"
#include "services/PreLoadingController.h"

namespace {

constexpr const char* kUnitMenu = "Unit Menu";

using engine::UiFactory;

// The stand-in unit menu tells why it was opened again, as the course menu will, and clears the
// flags that said so.
class UnitMenuStandIn : public engine::Behaviour {
public:
    engine::Ref<engine::Text> message;

    void start() override {
        auto* game = GameService::Instance();
        if (!game) return;
        std::string text;
        if (game->game_Not_Ready) text += "Game not ready yet.\n";
        if (game->file_Not_Ready) text += "Error in loading asset\n";
        // Cleared once the text is built, so the next visit to the menu does not repeat an old
        // message.
        game->game_Not_Ready = false;
        game->file_Not_Ready = false;
        // Each message ends in a newline, and the log drops the last one: with both flags set it
        // prints two lines without a trailing break.
        if (!text.empty()) engine::log("Unit Menu: " + text.substr(0, text.size() - 1));
        // Runs with an empty text too, which leaves the message blank when neither flag was set.
        if (auto* m = message.get()) m->setText(text);
    }
};

// Shared layout of both placeholders; the returned canvas lets each builder add its own element
// below the title and body.
engine::GameObject& standInCanvas(engine::Scene& scene, const std::string& title, const std::string& body) {
    UiFactory::eventSystem(scene);
    auto& canvas = UiFactory::canvas(scene, "Canvas").gameObject();
    UiFactory::text(canvas, "Title", title, {0, 260}, {1600, 140}, 80.0f);
    UiFactory::text(canvas, "Body", body, {0, 100}, {1600, 160}, 44.0f);
    return canvas;
}

void buildUnitMenuStandIn(engine::Scene& scene) {
    engine::log("Stand-in scene: Unit Menu");
    auto& canvas = standInCanvas(scene, kUnitMenu, "A stand-in: the course menus are not built yet.");
    auto& message = UiFactory::text(canvas, "Message", "", {0, -80}, {1600, 160}, 48.0f);
    canvas.add<UnitMenuStandIn>().message = message.ref<engine::Text>();
}

void buildActivityStandIn(engine::Scene& scene, const std::string& name) {
    engine::log("Stand-in scene: " + name);
    auto& canvas = standInCanvas(scene, name, "A stand-in: this activity is not built yet.");
    auto& back = UiFactory::button(canvas, "Back Button", "Back", {0, -220}, {360, 120});
    back.onClick.add([] { engine::SceneManager::loadScene(kUnitMenu); });
}

}  // namespace

void registerServiceScenes() {
    engine::SceneManager::registerScene(PreLoadingController::kSceneName, buildPreLoadingScene);
    for (const auto& name : GameService::gameSceneNames()) {
        // Protects scenes registered earlier, so real scenes must be registered before this call
        // or replace the placeholder afterwards.
        if (engine::SceneManager::hasScene(name)) continue;
        if (name == kUnitMenu) engine::SceneManager::registerScene(name, buildUnitMenuStandIn);
        else engine::SceneManager::registerScene(name, [name](engine::Scene& s) { buildActivityStandIn(s, name); });
    }
}
