#pragma once
// An animated scene change: the cover animation starts ("Start"), and once it has covered the
// screen (transition_time seconds of scene time) the named scene replaces the current one.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
}

class TransitionController : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> transition;  // the cover's animator
    float transition_time = 0.6f;

    void awake() override;
    // Starts StartTransition on this component.
    void TransitionStart(std::string scene_Name);
    engine::Routine StartTransition(std::string scene_Name);
};
