#pragma once
// The page the transport opens when the service reports an invalid or expired token: the user is
// logged out as soon as it opens, and its button leads back to "Login".
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class TokenExpiredSceneController : public engine::Behaviour {
public:
    engine::Ref<engine::Button> backToLoginButton;  // set in the scene

    void start() override;
    void onBackToLoginButtonClicked();
};
