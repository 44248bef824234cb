// Stand-ins for the scenes the course menus lead to, registered only while nobody else has
// registered them: each says plainly what it is and offers the way back.
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/menus/MenuCommon.h"
#include "scenes/menus/MenuLook.h"
#include "scenes/menus/MenuScenes.h"
#include "scenes/shell/SceneButtons.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellWidgets.h"
#include "services/GameService.h"

using engine::GameObject;
namespace palette = shell::palette;

namespace {

GameObject& standInCard(engine::Scene& scene, const std::string& title, const std::string& body) {
    auto& canvas = menus::look::screen(scene);
    auto& card = shell::cardImage(canvas, "Placeholder Card", {0, -20}, {1400, 760}).gameObject();
    shell::label(card, "PlaceholderTitle", title, {0, 250}, {1200, 120}, 84.0f);
    shell::label(card, "PlaceholderText", body, {0, 40}, {1200, 260}, 46.0f).setLineSpacing(10.0f);
    return card;
}

void backTo(GameObject& card, const std::string& scene, const std::string& label) {
    auto& b = shell::roundButton(card, "PlaceholderBackButton", label, {0, -220}, {520, 150}, palette::grass);
    // No click handler is bound here; the component gets the button and the target scene and is
    // left to do the change.
    auto& go = b.gameObject().add<ButtonFunctionsController>();
    go.button = b.ref<engine::Button>();
    go.goToScene = scene;
}

// Reads the name of the node last stored in the hand-over. An empty result means no service or no
// name, and the builders then leave out the sentence about it.
std::string chosenNodeName() {
    auto* gs = GameService::Instance();
    if (!gs) return {};
    return menus::valueText(engine::jsonMember(gs->current_game_object, "name"));
}

void buildReaderStandIn(engine::Scene& scene) {
    std::string back = kUnitMenuScene;
    // A stored last_scene wins over the default, so a book opened with "Main Menu" kept there
    // leads back to that menu.
    if (auto* gs = GameService::Instance(); gs && !gs->last_scene.empty()) back = gs->last_scene;
    std::string book = chosenNodeName();
    auto& card = standInCard(scene, "Storybook",
                             "This is a stand-in for the storybook reader, which is not built yet." +
                                 (book.empty() ? std::string() : "\nThe book \"" + book + "\" is ready on this device."));
    backTo(card, back, "Go back");
}

// Unlike the reader, this goes back to the unit menu whatever last_scene holds.
void buildPreLoadingStandIn(engine::Scene& scene) {
    std::string activity = chosenNodeName();
    auto& card = standInCard(scene, "Getting ready",
                             "This is a stand-in for the scene that prepares an activity, which is not built yet." +
                                 (activity.empty() ? std::string() : "\nActivity: " + activity));
    backTo(card, kUnitMenuScene, "Go back");
}

void buildStorybooksStandIn(engine::Scene& scene) {
    // Adds up both rows of the list. A row that is missing or not an array counts as nothing, so 3
    // books in list1 and no list2 give 3.
    int books = 0;
    if (auto* gs = GameService::Instance())
        for (const char* row : {"list1", "list2"})
            if (const engine::Json* list = engine::jsonMember(gs->eReader_List_Res, row); list && list->is_array())
                books += static_cast<int>(list->size());
    // Only exactly one book takes the singular; an empty list reads "0 books are".
    auto& card = standInCard(scene, "Storybooks",
                             "This is a stand-in for the storybook shelf, which is not built yet.\n" +
                                 std::to_string(books) + (books == 1 ? " book is" : " books are") + " on the list.");
    backTo(card, kMainMenuScene, "Go back");
}

}  // namespace

void registerMenuStandIns() {
    if (!engine::SceneManager::hasScene(kFreeStorybooksMenuScene))
        engine::SceneManager::registerScene(kFreeStorybooksMenuScene, buildStorybooksStandIn);
    if (!engine::SceneManager::hasScene(kReaderScene))
        engine::SceneManager::registerScene(kReaderScene, buildReaderStandIn);
    if (!engine::SceneManager::hasScene(kPreLoadingScene))
        engine::SceneManager::registerScene(kPreLoadingScene, buildPreLoadingStandIn);
}

void registerMenuScenes() {
    registerMainMenuScene();
    registerLevelSelectionMenuScene();
    registerSubMenuScene();
    registerUnitMenuScene();
    registerMenuStandIns();
}
