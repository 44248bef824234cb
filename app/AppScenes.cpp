#include "app/AppScenes.h"

#include "app/DemoScene.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

#if LUMORA_HAS_SERVICES && __has_include("services/ServiceScenes.h")
#include "services/ServiceScenes.h"
#define LUMORA_SERVICE_SCENES 1
#endif

void installAppSystems() { engine::UiSystem::install(); }

void registerAppScenes() {
    registerDemoScene();
#if LUMORA_SERVICE_SCENES
    registerServiceScenes();
#endif
}

const char* firstSceneName() {
    if (engine::SceneManager::hasScene("StartUp Scene")) return "StartUp Scene";
    return "Engine Demo";
}
