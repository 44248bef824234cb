/*
 * Loads a named scene when a button is tapped. In each component start() hangs a listener on the
 * button through wire(), and the tap ends in that component's OnBackButtonClicked, which awake()
 * also exposes by name.
 */
#include "scenes/shell/SceneButtons.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "scenes/shell/ShellState.h"

namespace {
// Wires a tap to a handler on the component, through a handle, so a tap that lands while the
// scene goes finds nothing to call.
template <class C>
void wire(const engine::Ref<engine::Button>& button, C& self, std::string C::*sceneField) {
    auto* b = button.get();
    if (!b) return;
    // Captures a pointer to the member, not the string itself, so the scene name is read at the
    // tap and a change made after start() still counts.
    b->onClick.add([me = self.template ref<C>(), sceneField] {
        if (auto* c = me.get()) c->OnBackButtonClicked(c->*sceneField);
    });
}
}  // namespace

void BackButtonController::awake() { expose("OnBackButtonClicked", &BackButtonController::OnBackButtonClicked); }
void BackButtonController::start() { wire(backButton, *this, &BackButtonController::backToScene); }
void BackButtonController::OnBackButtonClicked(std::string scene_name) { engine::SceneManager::loadScene(scene_name); }

void ButtonFunctionsController::awake() {
    expose("OnBackButtonClicked", &ButtonFunctionsController::OnBackButtonClicked);
}
void ButtonFunctionsController::start() { wire(button, *this, &ButtonFunctionsController::goToScene); }
void ButtonFunctionsController::OnBackButtonClicked(std::string scene_name) {
    engine::SceneManager::loadScene(scene_name);
}

void WinButtonController::awake() { expose("OnBackButtonClicked", &WinButtonController::OnBackButtonClicked); }
void WinButtonController::start() { wire(winButton, *this, &WinButtonController::backToScene); }
void WinButtonController::OnBackButtonClicked(std::string scene_name) {
    // Comes before the load, so the flag is already down when the next scene first reads it.
    clearGameWinFlag();
    engine::SceneManager::loadScene(scene_name);
}
