#pragma once
// The loading overlay's animation: "Start" brings it in, "End" takes it away. Scenes bind these
// to their waits; an overlay that is simply switched on plays its way in by itself.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
}

class LoadingController : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> transition;  // the overlay's animator

    void awake() override;
    void StartLoading();
    void EndLoading();
};
