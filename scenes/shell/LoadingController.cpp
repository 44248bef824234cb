#include "scenes/shell/LoadingController.h"

#include "engine/anim/Animator.h"

void LoadingController::awake() {
    expose("StartLoading", &LoadingController::StartLoading);
    expose("EndLoading", &LoadingController::EndLoading);
}

void LoadingController::StartLoading() {
    // A pending opposite trigger would undo this one as soon as it lands.
    if (auto* a = transition.get()) {
        a->resetTrigger("End");
        a->setTrigger("Start");
    }
}

void LoadingController::EndLoading() {
    if (auto* a = transition.get()) {
        a->resetTrigger("Start");
        a->setTrigger("End");
    }
}
