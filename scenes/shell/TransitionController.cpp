/*
 * Plays the cover animation, waits and then changes the scene; TransitionStart runs
 * StartTransition as a coroutine, and awake exposes both by name.
 */
#include "scenes/shell/TransitionController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"

void TransitionController::awake() {
    expose("TransitionStart", &TransitionController::TransitionStart);
    expose("StartTransition", &TransitionController::StartTransition);
}

void TransitionController::TransitionStart(std::string scene_Name) { startCoroutine(StartTransition(std::move(scene_Name))); }

engine::Routine TransitionController::StartTransition(std::string scene_Name) {
    // Without an animator only the animation is skipped; the wait and the scene change still
    // happen.
    if (auto* a = transition.get()) a->setTrigger("Start");
    co_await engine::seconds(transition_time);
    engine::SceneManager::loadScene(scene_Name);
}
