// Stand-ins for the scenes that login leads to, registered only while their own folders have not
// registered them: each says plainly what it is and offers a way back.
#include <functional>
#include <string>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/login/LogOutButtonController.h"
#include "scenes/login/LoginLook.h"
#include "scenes/login/LoginScenes.h"
#include "scenes/shell/SceneButtons.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellWidgets.h"
#include "services/GameService.h"

namespace {

using engine::GameObject;
namespace palette = shell::palette;

// The check is made at compile time: if Game has a selected_class_name that converts to a string,
// it is returned, otherwise the result is empty. It has to be a template so that the branch for a
// missing field is dropped rather than failing to compile.
template <class Game>
std::string chosenClassName(Game& game) {
    if constexpr (requires { std::string(game.selected_class_name); }) return game.selected_class_name;
    return {};
}

// The card every stand-in shows: its name and what it stands in for.
GameObject& standInCard(engine::Scene& scene, const std::string& title, const std::string& body) {
    auto& canvas = loginlook::screen(scene);
    auto& card = shell::cardImage(canvas, "Placeholder Card", {0, -20}, {1400, 760}).gameObject();
    shell::label(card, "PlaceholderTitle", title, {0, 250}, {1200, 120}, 84.0f);
    shell::label(card, "PlaceholderText", body, {0, 40}, {1200, 240}, 46.0f).setLineSpacing(10.0f);
    return card;
}

// The button gets no handler here. The added component receives the button and the scene name and
// has to connect the two itself.
void goButton(GameObject& parent, const std::string& name, const std::string& label, const std::string& scene,
              glm::vec2 position, const engine::Color& color) {
    auto& b = shell::roundButton(parent, name, label, position, {480, 150}, color);
    auto& go = b.gameObject().add<ButtonFunctionsController>();
    go.button = b.ref<engine::Button>();
    go.goToScene = scene;
}

void logOutButton(GameObject& parent, glm::vec2 position) {
    auto& b = shell::roundButton(parent, "LogOutButton", "Log out", position, {480, 150}, palette::coral);
    b.gameObject().add<LogOutButtonController>().logOutButton = b.ref<engine::Button>();
}

void buildMainMenu(engine::Scene& scene) {
    auto& card = standInCard(scene, "Main Menu",
                             "A stand-in: the main menu is not built yet.\n"
                             "You can log in from here.");
    goButton(card, "LoginButton", "Log in", kLoginScene, {0, -220}, palette::grass);
}

void buildSchoolZone(engine::Scene& scene) {
    auto& card = standInCard(scene, "School Zone",
                             "A stand-in: the school zone is not built yet.\n"
                             "You are logged in. Log out to start again.");
    logOutButton(card, {0, -220});
}

void buildAssignLesson(engine::Scene& scene) {
    std::string chosen;
    // Without a game service or a chosen class the text stays empty and the label below is blank;
    // with "3A" it reads "Class: 3A".
    if (auto* game = GameService::Instance()) chosen = chosenClassName(*game);
    auto& card = standInCard(scene, "Assign Lessons", "A stand-in: lesson assignment is not built yet.");
    shell::label(card, "ChosenClassText", chosen.empty() ? std::string() : "Class: " + chosen, {0, -80}, {1200, 80},
                 46.0f);
    // The back button belongs on the full-screen canvas rather than on the card, and standInCard
    // returns the card, so the canvas is reached as its parent.
    if (auto* canvas = card.parent()) shell::addBackButton(*canvas, kSelectClassScene);
    logOutButton(card, {0, -220});
}

struct StandIn {
    const char* scene;
    void (*build)(engine::Scene&);
};

}  // namespace

void registerLoginPlaceholders() {
    // The names must equal those used to open the scenes: "Main Menu" by the back button of the
    // login options, "School Zone" by LoginSceneController::sceneForUserType and
    // "AssignLessonScene" by SelectClassController::NEXT_SCENE.
    static const StandIn standIns[] = {
        {"Main Menu", buildMainMenu},
        {"School Zone", buildSchoolZone},
        {"AssignLessonScene", buildAssignLesson},
    };
    for (const auto& s : standIns)
        if (!engine::SceneManager::hasScene(s.scene)) engine::SceneManager::registerScene(s.scene, s.build);
}
