#pragma once
// Short messages ("toasts") over a canvas, one at a time: a new one replaces the one on show.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "services/Singleton.h"

class ToastMessageTool : public Singleton<ToastMessageTool> {
public:
    struct TYPE {
        enum Type : int { INFO = 0, ERROR = 1, SUCCESS = 2, LOADING = 3 };
    };

    // The toast on show (its button object), or none.
    engine::Ref<engine::GameObject> toast;

    // Shows message on the canvas can as a toast of the given kind (any number; unknown kinds are
    // white), replacing the toast on show.
    void showInfo(engine::GameObject* can, const std::string& message, int type = TYPE::INFO);
    void showErr(engine::GameObject* can, const std::string& message) { showInfo(can, message, TYPE::ERROR); }
    void showSuccess(engine::GameObject* can, const std::string& message) { showInfo(can, message, TYPE::SUCCESS); }
    void showLoading(engine::GameObject* can, const std::string& message) { showInfo(can, message, TYPE::LOADING); }
    void hideToast();
    void hideLoading() { hideToast(); }
};
