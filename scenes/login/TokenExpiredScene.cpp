// "TokenExpiredScene": the session has ended; the way back to "Login".
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "scenes/login/LoginLook.h"
#include "scenes/login/LoginScenes.h"
#include "scenes/login/TokenExpiredSceneController.h"
#include "scenes/shell/ShellStyle.h"

namespace {

// Icon, text and button are stacked on the card at heights 210, -10 and -240. The controller is
// given just the button, as it reaches the user service and the scene manager by itself.
void buildTokenExpired(engine::Scene& scene) {
    auto& canvas = loginlook::screen(scene);
    auto& controller = canvas.add<TokenExpiredSceneController>();
    auto& card = shell::cardImage(canvas, "Expired Card", {0, 0}, {1200, 800}).gameObject();
    loginlook::picture(card, "ExpiredIcon", "icon_clock", {0, 210}, {250, 250});
    shell::label(card, "ExpiredText", "Time to log in again!\nYour session has ended.", {0, -10}, {1000, 200},
                 shell::kTitleSize)
        .setLineSpacing(10.0f);
    auto& back = shell::roundButton(card, "BackToLoginButton", "Back to Login", {0, -240}, {560, 150},
                                    shell::palette::sky);
    // start() attaches the click handler through this reference; left unset, the page would open
    // and log the user out, but its button would do nothing.
    controller.backToLoginButton = back.ref<engine::Button>();
}

}  // namespace

void registerTokenExpiredScene() { engine::SceneManager::registerScene(kTokenExpiredScene, buildTokenExpired); }
