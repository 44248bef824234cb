#pragma once
// The component on each toast object: colours it, shows its message, and removes it when its time
// is up or, where allowed, when it is tapped.
#include <string>

#include "engine/core/Component.h"
#include "services/ToastStyle.h"

class ToastMessageController : public engine::Behaviour {
public:
    LUMORA_CLONEABLE(ToastMessageController)
    ToastMessageController() = default;
    ToastMessageController(const ToastMessageController&) = default;

    bool allow_user_dismiss = true;

    void setUp(ToastColor color, const std::string& message, float dismiss_time, bool allow_user_dismiss);
    // The handler of the toast's own button.
    void onClick();

    const ToastColor& color() const { return color_; }
    const std::string& message() const { return message_; }
    // Seconds from setUp until the toast goes by itself.
    float lifeSeconds() const { return life_; }

private:
    void applyLook();

    ToastColor color_;
    std::string message_;
    float life_ = 0.0f;
};
