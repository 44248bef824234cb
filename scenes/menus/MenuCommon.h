#pragma once
// Small steps every course menu takes: the loading overlay on and off, the INFO toasts of its
// waits, the retry dialog with its Retry bound to the step that failed, copies of the tile
// templates, and the texts of node records.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/io/Json.h"

namespace engine {
class Button;
}

namespace menus {

// Toast texts.
inline constexpr const char* kCheckingForUpdates = "Checking for updates";
inline constexpr const char* kLoading = "Loading";
inline constexpr const char* kDownloading = "Downloading...";

void showObject(const engine::Ref<engine::GameObject>& g, bool on);
// An INFO toast on the canvas (nothing when the canvas has gone).
void toastInfo(const engine::Ref<engine::GameObject>& canvas, const std::string& message);
void removeToast();

// Replaces every action of Retry by `retry` (the step that failed) and opens the dialog. Retry
// closes the dialog before it runs the step.
void openRetryDialog(const engine::Ref<engine::GameObject>& dialog, const engine::Ref<engine::Button>& retryButton,
                     std::function<void()> retry);

// A switched-on copy of a tile template under parent, named name.
engine::GameObject* copyTile(const engine::Ref<engine::GameObject>& tileTemplate, engine::GameObject& parent,
                             const std::string& name);

// The text of a value ("" for none): a string as it is, a number in decimal, a truth value as
// "true" or "false".
std::string valueText(const engine::Json* value);
// A truth value as the service writes it (true/false, or their texts in any letter case); none
// for anything else.
std::optional<bool> readsAsBool(const engine::Json* value);

}  // namespace menus
