#pragma once
// The access-limit prompt's text: a tap on its link "try_again" repeats the login (without asking
// the service to reset the limit); taps elsewhere on the text do nothing.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventData.h"

class TryAgainClickableTextController : public engine::Behaviour, public engine::IPointerClickHandler {
public:
    static inline const std::string LINK_ID = "try_again";

    // The object that carries the scene's LoginSceneController (set in the scene).
    engine::Ref<engine::GameObject> game_controller;

    void onPointerClick(engine::PointerEventData& e) override;
    // What a tap on the link does.
    void linkClicked(const std::string& link_id);
};
