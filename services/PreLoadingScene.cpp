// "PreLoadingScene": a plain loading text while the controller loads the activity's words.
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "services/PreLoadingController.h"
#include "services/ServiceScenes.h"

// Builds the loading text, the object that carries the controller and its audio source, and a
// hidden debug canvas, then stores references to the debug parts in the controller. The controller
// and its source share one object, so they live and die together.
void buildPreLoadingScene(engine::Scene& scene) {
    auto& canvas = engine::UiFactory::canvas(scene, "Canvas").gameObject();
    engine::UiFactory::text(canvas, "Loading Text", "Loading...", {0, 0}, {900, 140}, 64.0f);

    auto& controllerObject = scene.create("PreLoadingController");
    auto& controller = controllerObject.add<PreLoadingController>();
    auto& aud = controllerObject.add<engine::AudioSource>();
    // The source has no clip of its own; PlaySound hands it one for each play.
    aud.playOnAwake = false;
    controller.debugAud = aud.ref<engine::AudioSource>();

    // For checking the loaded sounds by hand; hidden.
    auto& debugCan = engine::UiFactory::canvas(scene, "Debug Canvas", 10).gameObject();
    auto& debugPanel = engine::UiFactory::panel(debugCan, "Debug Panel", {0, 0}, {1600, 900});
    auto& debugButton = engine::UiFactory::button(debugPanel, "Debug Button", "Play", {0, -380});
    // Deactivating the canvas object hides the panel and button under it too, so neither needs
    // switching off separately.
    debugCan.setActive(false);
    controller.debugCan = debugCan.ref();
    controller.debugPanel = debugPanel.ref();
    controller.debugButton = debugButton.ref<engine::Button>();
}
