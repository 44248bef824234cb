#pragma once
// A retry dialog's two buttons, wired when the component starts; neither does anything yet: the
// scenes that show a retry dialog bind their own steps to it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class RetryDownloadController : public engine::Behaviour {
public:
    engine::Ref<engine::Button> cancelButton;
    engine::Ref<engine::Button> retryButton;

    void start() override;
    void OnCancelButtonClicked() {}
    void OnRetryButtonClicked() {}
};
