/*
 * Turns a click position into a link id and, if it equals LINK_ID, calls loginAgain() on the
 * LoginSceneController found through game_controller; a missing text, object or controller ends
 * the chain quietly.
 */
#include "scenes/login/TryAgainClickableTextController.h"

#include "engine/ui/Text.h"
#include "scenes/login/LoginSceneController.h"

void TryAgainClickableTextController::onPointerClick(engine::PointerEventData& e) {
    auto* text = gameObject().get<engine::Text>();
    if (!text) return;
    const std::string link = text->linkAt(e.position);
    if (!link.empty()) linkClicked(link);
}

void TryAgainClickableTextController::linkClicked(const std::string& link_id) {
    if (link_id != LINK_ID) return;
    auto* holder = game_controller.get();
    if (auto* login = holder ? holder->get<LoginSceneController>() : nullptr) login->loginAgain();
}
