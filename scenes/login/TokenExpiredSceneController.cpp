/*
 * Calls logout() before the button is hooked up, so the way back to "Login" opens after the
 * session is dropped.
 */
#include "scenes/login/TokenExpiredSceneController.h"

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "services/UserService.h"

void TokenExpiredSceneController::start() {
    if (auto* users = UserService::Instance()) users->logout();
    if (auto* b = backToLoginButton.get())
        b->onClick.add([self = this->self<TokenExpiredSceneController>()] {
            // The controller is looked up again at the click and skipped if gone.
            if (auto* s = self.get()) s->onBackToLoginButtonClicked();
        });
}

void TokenExpiredSceneController::onBackToLoginButtonClicked() { engine::SceneManager::loadScene("Login"); }
