#pragma once
// The shell's templates and the calls that place them in a scene. Every widget is a template
// (a registered builder) so that all scenes share one look; the add... calls copy one under a
// canvas and set what a scene would set.
//
//   auto& canvas = engine::UiFactory::canvas(scene).gameObject();
//   shell::addBackButton(canvas, "Main Menu");
//   auto& loading = shell::addLoadingOverlay(canvas);    // switched off; setActive(true) shows it
//   auto& retry = shell::addRetryDialog(canvas);         // switched off
//   auto buttons = shell::retryDialogButtons(retry);     // found by position, as the menus do
//   auto* prompt = shell::openPopOver(canvas);           // then prompt->init(...)
#include <string>

#include "engine/render/Color.h"

namespace engine {
class Button;
class GameObject;
class Scene;
}  // namespace engine

class PopOverController;
class TransitionController;

namespace shell {

// Template paths.
inline constexpr const char* kPopOver = "eWorksheet/PopOver";
inline constexpr const char* kTransition = "Shell/Transition";
inline constexpr const char* kLoadingOverlay = "Shell/LoadingOverlay";
inline constexpr const char* kLoadingCircle = "Shell/LoadingCircle";
inline constexpr const char* kBackButton = "Shell/BackButton";
inline constexpr const char* kRetryDialog = "Shell/RetryDialog";
inline constexpr const char* kSceneTitle = "Shell/SceneTitle";
inline constexpr const char* kTile = "Shell/Tile";
inline constexpr const char* kWinScreen = "Shell/WinScreen";

// Registers every template above (idempotent).
void registerShellWidgetTemplates();

// A full-screen cover with a TransitionController, named "Transition".
TransitionController& addTransition(engine::GameObject& canvas);
// The dimmed overlay with a turning circle, named "Loading Overlay", switched off.
engine::GameObject& addLoadingOverlay(engine::GameObject& canvas);
// A round back button in the upper left corner, named "Back Button", that opens backToScene.
engine::GameObject& addBackButton(engine::GameObject& canvas, const std::string& backToScene);
// The retry dialog, named "Retry Dialog", switched off.
engine::GameObject& addRetryDialog(engine::GameObject& canvas, const std::string& message = "");
// The ribbon at the top, named "Scene Title"; its first text shows the title.
engine::GameObject& addSceneTitle(engine::GameObject& canvas, const std::string& title);
// A tile (card, "Image", "Text") named name, tinted.
engine::GameObject& addTile(engine::GameObject& parent, const std::string& name, const std::string& text,
                            const engine::Color& color);
// The win screen: a root canvas named "Canvas - WinScreen" with its WinCanvasController.
engine::GameObject& addWinScreen(engine::Scene& scene);
// A copy of "eWorksheet/PopOver" at the canvas's position and rotation, as its child (as the
// worksheet scenes open it); none when the template is missing.
PopOverController* openPopOver(engine::GameObject& canvas);

// The retry dialog's Cancel and Retry, found by position: under the dialog's first child's first
// child, the children at positions 2 and 3, each holding its button as its first child. None where
// the dialog has another shape.
struct RetryDialogButtons {
    engine::Button* cancel = nullptr;
    engine::Button* retry = nullptr;
};
RetryDialogButtons retryDialogButtons(engine::GameObject& dialog);

}  // namespace shell
