/*
 * Fills in a toast, and ends it by destroying its game object. The values are stored before
 * applyLook reads them, and the timed destroy comes last. A permitted tap only brings that end
 * forward.
 */
#include "services/ToastMessageController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void ToastMessageController::setUp(ToastColor color, const std::string& message, float dismiss_time,
                                   bool allow_user_dismiss_) {
    // With a dismiss_time of 5, an 11-character message gets 11 / 5 + 5 = 7 seconds; 60 stays 60.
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

namespace {
// Dark text on light panels, white on dark ones (the error red), so every kind reads well.
engine::Color textColorOn(const engine::Color& panel) {
    auto lin = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    // Pure red comes to 0.2126 and gets white text; 102, 204, 255 comes to about 0.53 and gets
    // dark text.
    float luminance = 0.2126f * lin(panel.r) + 0.7152f * lin(panel.g) + 0.0722f * lin(panel.b);
    return luminance < 0.3f ? engine::Color::white() : engine::Color(0.13f, 0.13f, 0.16f, 1.0f);
}
}  // namespace

void ToastMessageController::applyLook() {
    engine::Color panel = color_.toColor();
    if (auto* image = gameObject().get<engine::Image>()) image->setColor(panel);
    if (auto* text = gameObject().getInChildren<engine::Text>(true)) {
        text->setText(message_);
        text->setColor(textColorOn(panel));
    }
}
