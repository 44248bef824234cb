#include "services/ToastTemplate.h"

#include "engine/core/Scene.h"
#include "services/ToastMessageController.h"

void registerToastTemplate() {
    if (!engine::Templates::has(TOAST_TEMPLATE)) engine::Templates::add(TOAST_TEMPLATE, buildToastTemplate);
}

void buildToastTemplate(engine::GameObject& root) {
    root.createChild("Text");
    root.add<ToastMessageController>();
}
