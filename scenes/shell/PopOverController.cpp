#include "scenes/shell/PopOverController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/shell/ShellStyle.h"

namespace {
void setTextUnder(engine::GameObject* g, const std::string& value) {
    if (!g) return;
    if (auto* t = g->getInChildren<engine::Text>(true)) t->setText(value);
}
}  // namespace

void PopOverController::awake() {
    expose("onLeftButtonClick", &PopOverController::onLeftButtonClick);
    expose("onRightButtonClick", &PopOverController::onRightButtonClick);
    expose("destory", &PopOverController::destory);
}

void PopOverController::init(const std::string& pop_over_text, Action onLeftButtonClick, Action onRightButtonClick,
                             const std::string& left_button_text, const std::string& right_button_text) {
    auto& root = gameObject();
    auto* message = shell::findDescendant(root, "PopOverText");
    auto* left = shell::findDescendant(root, "Left_Button");
    auto* right = shell::findDescendant(root, "Right_Button");
    if (message)
        if (auto* t = message->get<engine::Text>()) t->setText(pop_over_text);
    _onLeftButtonClick = std::move(onLeftButtonClick);
    if (onRightButtonClick) {
        _onRightButtonClick = std::move(onRightButtonClick);
    } else if (left) {
        // One button: it moves to the middle of the prompt (x = 0 of the prompt, which sits in
        // the middle of its canvas), keeping its height.
        if (auto* rt = dynamic_cast<engine::RectTransform*>(&left->transform())) {
            glm::vec2 p = rt->anchoredPosition();
            p.x = 0.0f;
            rt->setAnchoredPosition(p);
        }
        if (right) right->setActive(false);
    }
    setTextUnder(left, left_button_text);
    setTextUnder(right, right_button_text);
}

// The actions run from copies: an action may call init again, which replaces the stored ones.
void PopOverController::onLeftButtonClick() {
    if (auto action = _onLeftButtonClick) action();
}

void PopOverController::onRightButtonClick() {
    if (auto action = _onRightButtonClick) action();
}

void PopOverController::destory() { engine::destroy(&gameObject()); }
