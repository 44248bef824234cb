#pragma once
// Flips scene objects on and off (a panel opened and closed by one button).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class MyToggle : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> ObjectToToggle;
    engine::Ref<engine::GameObject> ObjectToToggle2;

    void awake() override;
    // On when it does not show (its own flag or a parent's is off), off otherwise: an object
    // under a switched-off parent is switched on itself.
    void Toggle();
    void ToggleBoth();
};
