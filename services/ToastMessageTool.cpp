/*
 * Swaps the toast on show for one built from the template and hands its controller the message and
 * the kind's style.
 */
#include "services/ToastMessageTool.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "services/ToastMessageController.h"
#include "services/ToastTemplate.h"
#include "services/ToastStyle.h"

void ToastMessageTool::showInfo(engine::GameObject* can, const std::string& message, int type) {
    // Returning here leaves the old toast on show, since it has not been touched yet.
    if (!can || can->isDestroyed()) {
        engine::error("Toast \"" + message + "\" has no canvas to show on");
        return;
    }
    registerToastTemplate();
    if (auto* old = toast.get()) engine::destroy(old);
    toast.reset();

    engine::GameObject* made = engine::Templates::instantiate(TOAST_TEMPLATE, can);
    auto* controller = made ? made->get<ToastMessageController>() : nullptr;
    if (!controller) {
        engine::error("Toast template \"" + std::string(TOAST_TEMPLATE) + "\" has no ToastMessageController");
        if (made) engine::destroy(made);
        return;
    }
    // Kept only once the controller is found, so hideToast and the next showInfo never meet a
    // half-built toast.
    toast = made->ref();
    ToastStyle style = toastStyleFor(type);
    controller->setUp(style.color, message, style.dismiss_time, style.allow_user_dismiss);
}

void ToastMessageTool::hideToast() {
    if (auto* t = toast.get()) engine::destroy(t);
    toast.reset();
}
