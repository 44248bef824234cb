#include "services/ToastMessageController.h"

#include "engine/core/GameObject.h"

void ToastMessageController::setUp(ToastColor color, const std::string& message, float dismiss_time,
                                   bool allow_user_dismiss_) {
    life_ = toastLifeSeconds(message, dismiss_time);
    allow_user_dismiss = allow_user_dismiss_;
    color_ = color;
    message_ = message;
    applyLook();
    engine::destroy(&gameObject(), life_);
}

void ToastMessageController::onClick() {
    if (allow_user_dismiss) engine::destroy(&gameObject());
}

void ToastMessageController::applyLook() {}
