/*
 * Runs the win screen from hidden button to scene change: start hides it, gameWin shows it with
 * the sound, and a tap ends in gameWinClicked. awake exposes the methods by name for callers that
 * do not know this type.
 */
#include "scenes/shell/WinCanvasController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "scenes/shell/ShellState.h"

void WinCanvasController::awake() {
    expose("gameWin", &WinCanvasController::gameWin);
    expose("gameWinClicked", &WinCanvasController::gameWinClicked);
    expose("playWinSound", &WinCanvasController::playWinSound);
}

void WinCanvasController::start() {
    auto* b = win_button.get();
    if (!b) return;
    // Switches off the button's whole object, so whatever hangs below it, such as the card, stays
    // hidden too.
    b->gameObject().setActive(false);
    b->onClick.add([me = ref<WinCanvasController>()] {
        if (auto* c = me.get()) c->gameWinClicked();
    });
}

void WinCanvasController::gameWin() {
    engine::log("Game Win Called");
    if (auto* b = win_button.get()) b->gameObject().setActive(true);
    if (auto* a = win_aud.get()) a->play();
}

void WinCanvasController::gameWinClicked() {
    // The flag holds the game still under the win screen; the next game must not start frozen.
    clearGameWinFlag();
    engine::SceneManager::loadScene("Unit Menu");
}

// Lasts 3 seconds after the sound starts, so a coroutine awaiting it resumes only then; it does
// not show the button.
engine::Routine WinCanvasController::playWinSound() {
    if (auto* a = win_aud.get()) a->play();
    co_await engine::seconds(3.0f);
}
