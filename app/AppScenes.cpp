/*
 * Connects the engine to whichever optional scene modules are present in the build. A module joins
 * in when its build flag is on and its header can be found; the macro defined beside the include
 * then switches on the matching call further down. installAppSystems hooks up the UI and pointer
 * handling, and registerAppScenes fills the scene table. firstSceneName looks names up in that
 * table, so it must be called after registration.
 */
#include "app/AppScenes.h"

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsInput.h"
#include "engine/physics/PhysicsRaycaster2D.h"
#include "engine/ui/DemoScene.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"

#if LUMORA_HAS_SERVICES && __has_include("services/ServiceScenes.h")
#include "services/ServiceScenes.h"
// An #if on a macro that was never defined reads it as 0, so a module left out here also drops its
// registration call below.
#define LUMORA_SERVICE_SCENES 1
#endif
#if LUMORA_HAS_SCENES && __has_include("scenes/shell/ShellTemplates.h")
#include "scenes/shell/ShellTemplates.h"
#define LUMORA_SHELL_TEMPLATES 1
#endif
#if LUMORA_HAS_WORD_GAMES && __has_include("word_games/common/WordGameScenes.h")
#include "word_games/common/WordGameScenes.h"
#define LUMORA_WORD_GAME_SCENES 1
#endif
#if LUMORA_HAS_SCENES && __has_include("scenes/menus/MenuScenes.h")
#include "scenes/menus/MenuScenes.h"
#define LUMORA_MENU_SCENES 1
#endif
#if LUMORA_HAS_SCENES && __has_include("scenes/login/LoginScenes.h")
#include "scenes/login/LoginScenes.h"
#define LUMORA_LOGIN_SCENES 1
#endif

void installAppSystems() {
    engine::UiSystem::install();
    // Pointer events reach world objects with 2D colliders too (stickers, answer options).
    engine::EventSystem::addRaycaster(std::make_shared<engine::PhysicsRaycaster2D>());
    engine::installColliderMouse();
}

void registerAppScenes() {
    engine::registerEngineDemoScene();
#if LUMORA_MENU_SCENES
    // Before the services' and the login scenes' stand-ins, which fill only the names nobody
    // registered.
    registerMenuScenes();
#endif
#if LUMORA_SERVICE_SCENES
    registerServiceScenes();
#endif
#if LUMORA_SHELL_TEMPLATES
    registerShellTemplates();
#endif
#if LUMORA_LOGIN_SCENES
    registerStartupAndLoginScenes();
#endif
#if LUMORA_WORD_GAME_SCENES
    registerWordGames();
#endif
}

const char* firstSceneName() {
    // A build without this scene falls back to the engine's demo scene, which registerAppScenes
    // registers under no condition.
    if (engine::SceneManager::hasScene("StartUp Scene")) return "StartUp Scene";
    return engine::kEngineDemoScene;
}
