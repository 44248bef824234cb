#include "services/ToastStyle.h"

#include "services/ToastMessageTool.h"

ToastStyle toastStyleFor(int type) {
    switch (type) {
        case ToastMessageTool::TYPE::INFO: return {{102, 204, 255, 255}, 5.0f, true};
        case ToastMessageTool::TYPE::ERROR: return {{255, 0, 0, 255}, 5.0f, true};
        case ToastMessageTool::TYPE::SUCCESS: return {{46, 204, 113, 255}, 5.0f, true};
        // A loading toast stays until the wait it shows is over, and a tap must not hide that.
        case ToastMessageTool::TYPE::LOADING: return {{102, 204, 255, 255}, 60.0f, false};
        default: return {{255, 255, 255, 255}, 5.0f, true};
    }
}

int utf8Length(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

float toastLifeSeconds(const std::string& message, float dismiss_time) {
    if (dismiss_time == 5.0f) return static_cast<float>(utf8Length(message) / 5 + 5);
    return dismiss_time;
}
