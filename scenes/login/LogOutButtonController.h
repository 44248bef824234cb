#pragma once
// A log-out button that any scene may carry: logs the user out and opens "StartUp Scene".
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class LogOutButtonController : public engine::Behaviour {
public:
    engine::Ref<engine::Button> logOutButton;  // set in the scene

    void start() override;
    void logOutPressed();
};
