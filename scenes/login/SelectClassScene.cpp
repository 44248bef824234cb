// "Select Class": a staff member's classes in a drop-down and the go button.
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "scenes/login/LogOutButtonController.h"
#include "scenes/login/LoginLook.h"
#include "scenes/login/LoginScenes.h"
#include "scenes/login/SelectClassController.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellWidgets.h"
#include "scenes/shell/TransitionController.h"

namespace {

namespace palette = shell::palette;

// The controller goes onto the canvas first, but its references are filled in at the end, once the
// widgets they point to exist.
void buildSelectClass(engine::Scene& scene) {
    auto& canvas = loginlook::screen(scene);
    auto& controller = canvas.add<SelectClassController>();
    shell::addSceneTitle(canvas, "Choose your class");

    auto& card = shell::cardImage(canvas, "Class Card", {0, -60}, {1200, 760}).gameObject();
    loginlook::picture(card, "ClassIcon", "icon_class", {0, 210}, {240, 240});
    auto& selection = engine::UiFactory::panel(card, "ClassSelection", {0, -10}, {900, 130});
    loginlook::dropdown(selection, "ClassDropdown", {0, 0}, {900, 130});

    // The templates are registered before the next line asks for the loading circle by name. If no
    // circle comes back, loadingIndicator stays unset and the rest of the page is still built.
    shell::registerShellWidgetTemplates();
    if (auto* circle = engine::Templates::instantiate(shell::kLoadingCircle, &card)) {
        circle->setName("Class Loading");
        // Nearly the same spot as the go button at -230, which starts switched off, so the two do
        // not overlap at first.
        circle->get<engine::RectTransform>()->setAnchoredPosition({0, -200});
        controller.loadingIndicator = circle->ref();
    }
    auto& go = shell::roundButton(card, "GoButton", "Go!", {0, -230}, {480, 150}, palette::grass);
    go.gameObject().setActive(false);

    auto& logout = shell::roundButton(canvas, "LogOutButton", "Log out", {0, 0}, {300, 130}, palette::coral);
    // Replaces the {0, 0} given above: the button hangs from the canvas's {1, 1} corner, moved
    // back 40 units along both axes.
    logout.gameObject().get<engine::RectTransform>()->place({1, 1}, {-40, -40}, {300, 130}, {1, 1});
    logout.gameObject().add<LogOutButtonController>().logOutButton = logout.ref<engine::Button>();

    // Hands over the panel around the drop-down, not the drop-down itself.
    controller.classSelection = selection.ref();
    controller.goToClassBtn = go.ref<engine::Button>();
    controller.transitions = shell::addTransition(canvas).ref<TransitionController>();
}

}  // namespace

void registerSelectClassScene() { engine::SceneManager::registerScene(kSelectClassScene, buildSelectClass); }
