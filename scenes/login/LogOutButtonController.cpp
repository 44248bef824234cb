/*
 * Wires the button at start() to a handler that logs out, when a user service exists, and loads
 * the start-up scene either way.
 */
#include "scenes/login/LogOutButtonController.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "services/UserService.h"

void LogOutButtonController::start() {
    if (auto* b = logOutButton.get())
        b->onClick.add([self = this->self<LogOutButtonController>()] {
            if (auto* s = self.get()) s->logOutPressed();
        });
}

void LogOutButtonController::logOutPressed() {
    if (auto* users = UserService::Instance()) users->logout();
    engine::SceneManager::loadScene("StartUp Scene");
}
