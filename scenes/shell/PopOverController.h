#pragma once
// The two-button prompt ("eWorksheet/PopOver"): a message and a left and a right button, each
// running the action given to init. Without a right action it is a one-button notice, the left
// button moved to the middle. The actions call destory() when they are done with the prompt.
#include <functional>
#include <string>

#include "engine/core/Component.h"

class PopOverController : public engine::Behaviour {
public:
    static constexpr const char* kTemplatePath = "eWorksheet/PopOver";
    using Action = std::function<void()>;

    Action _onLeftButtonClick;
    Action _onRightButtonClick;

    void awake() override;
    // A second init replaces the texts and actions.
    void init(const std::string& pop_over_text, Action onLeftButtonClick, Action onRightButtonClick,
              const std::string& left_button_text, const std::string& right_button_text);
    // The buttons' taps.
    void onLeftButtonClick();
    void onRightButtonClick();
    // Destroys the prompt object.
    void destory();
};
