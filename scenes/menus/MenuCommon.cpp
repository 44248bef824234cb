/*
 * Small helpers the menu controllers share for overlays, toasts, the retry dialog, tiles and JSON
 * values. The interface helpers do nothing, or return null, when an object they need is gone, so
 * callers can use them without checking first.
 */
#include "scenes/menus/MenuCommon.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "services/ToastMessageTool.h"

namespace menus {

void showObject(const engine::Ref<engine::GameObject>& g, bool on) {
    if (auto* o = g.get()) o->setActive(on);
}

void toastInfo(const engine::Ref<engine::GameObject>& canvas, const std::string& message) {
    auto* can = canvas.get();
    auto* toasts = ToastMessageTool::Instance();
    if (can && toasts) toasts->showInfo(can, message, ToastMessageTool::TYPE::INFO);
}

void removeToast() {
    if (auto* toasts = ToastMessageTool::Instance()) toasts->hideToast();
}

void openRetryDialog(const engine::Ref<engine::GameObject>& dialog, const engine::Ref<engine::Button>& retryButton,
                     std::function<void()> retry) {
    if (auto* b = retryButton.get()) {
        // Uses set and not add, since one button serves different failures and must run the latest
        // action.
        b->onClick.set([dialog, retry = std::move(retry)] {
            // Hidden before the retry runs, so a retry that fails at once can open the dialog
            // again without it being closed afterwards.
            showObject(dialog, false);
            if (retry) retry();
        });
    }
    showObject(dialog, true);
}

engine::GameObject* copyTile(const engine::Ref<engine::GameObject>& tileTemplate, engine::GameObject& parent,
                             const std::string& name) {
    auto* original = tileTemplate.get();
    if (!original) {
        engine::error("Menu tile template is missing; no tile \"" + name + "\"");
        return nullptr;
    }
    auto* copy = engine::Templates::instantiate(*original, &parent);
    if (!copy) return nullptr;
    copy->setName(name);
    // The copy comes from a switched-off template.
    copy->setActive(true);
    return copy;
}

std::string valueText(const engine::Json* value) {
    if (!value || value->is_null()) return "";
    if (value->is_boolean()) return value->get<bool>() ? "true" : "false";
    return engine::jsonText(*value).value_or(engine::jsonDump(*value));
}

std::optional<bool> readsAsBool(const engine::Json* value) {
    // Accepts the JSON value true as well as text such as "True"; null, a missing value or 1 gives
    // no answer.
    std::string t = valueText(value);
    // The unsigned char matters: tolower is undefined for negative char values.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (t == "true") return true;
    if (t == "false") return false;
    return std::nullopt;
}

}  // namespace menus
