#pragma once
// Buttons that open a named scene in place of the current one: the back button, a plain
// "go to" button, and the win screen's button, which also clears the win flag. Each wires its
// button when it starts; the scene sets the button and the scene name.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

class BackButtonController : public engine::Behaviour {
public:
    engine::Ref<engine::Button> backButton;
    std::string backToScene;

    void awake() override;
    void start() override;
    void OnBackButtonClicked(std::string scene_name);
};

class ButtonFunctionsController : public engine::Behaviour {
public:
    engine::Ref<engine::Button> button;
    std::string goToScene;

    void awake() override;
    void start() override;
    // Named like the back button's handler: it does the same.
    void OnBackButtonClicked(std::string scene_name);
};

class WinButtonController : public engine::Behaviour {
public:
    engine::Ref<engine::Button> winButton;
    std::string backToScene;

    void awake() override;
    void start() override;
    void OnBackButtonClicked(std::string scene_name);
};
