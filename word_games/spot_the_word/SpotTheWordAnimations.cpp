/*
 * Builds the clips and state machines that move Jorvo and light up the manholes. Two public
 * functions each assemble a controller on their first call and return that same pointer on later
 * calls. A clip reaches its targets by child path and property name, so the paths here have to
 * match the children the scene creates. States change only through triggers, and each state writes
 * the properties that the other states of its controller could leave visibly altered.
 */
#include "word_games/spot_the_word/SpotTheWordAnimations.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationCurve.h"

using namespace engine;

namespace spot_the_word {

namespace {
// Every Jorvo clip sets the whole pose, so a clip never inherits a lean or a stretch from the last.
AnimationClipPtr jorvoPose(const std::string& name, bool jumping, float lean, float stretch) {
    auto clip = AnimationClip::create(name, ClipWrap::Once);
    // The two pose objects get opposite constants, so one of them shows at a time: jumping gives 0
    // for IdlePose and 1 for JumpPose.
    clip->setCurve("Poses/IdlePose", "GameObject", "active", AnimationCurve::constant(0, 0.25f, jumping ? 0.0f : 1.0f));
    clip->setCurve("Poses/JumpPose", "GameObject", "active", AnimationCurve::constant(0, 0.25f, jumping ? 1.0f : 0.0f));
    // The eases start from no lean and unit scale because a jump is entered from Idle, which holds
    // exactly those values.
    clip->setCurve("Poses", "Transform", "localEulerAngles.z", AnimationCurve::easeInOut(0, 0, 0.2f, lean));
    // Width is the inverse of height, which keeps the drawn area constant: a stretch of 1.12
    // narrows him to about 0.89. A stretch of zero would divide by zero.
    clip->setCurve("Poses", "Transform", "localScale.x", AnimationCurve::easeInOut(0, 1, 0.2f, 1.0f / stretch));
    clip->setCurve("Poses", "Transform", "localScale.y", AnimationCurve::easeInOut(0, 1, 0.2f, stretch));
    // Clears whatever height the idle bob had reached, up to 0.1.
    clip->setCurve("Poses", "Transform", "localPosition.y", AnimationCurve::constant(0, 0.25f, 0.0f));
    return clip;
}

AnimationClipPtr jorvoIdle() {
    auto clip = AnimationClip::create("Idle", ClipWrap::Loop);
    clip->setCurve("Poses/IdlePose", "GameObject", "active", AnimationCurve::constant(0, 1.2f, 1.0f));
    clip->setCurve("Poses/JumpPose", "GameObject", "active", AnimationCurve::constant(0, 1.2f, 0.0f));
    // Lean and scale are held neutral for the whole loop, which undoes the end pose of a jump.
    clip->setCurve("Poses", "Transform", "localEulerAngles.z", AnimationCurve::constant(0, 1.2f, 0.0f));
    clip->setCurve("Poses", "Transform", "localScale.x", AnimationCurve::constant(0, 1.2f, 1.0f));
    clip->setCurve("Poses", "Transform", "localScale.y", AnimationCurve::constant(0, 1.2f, 1.0f));
    // First and last keys are equal, so the loop wraps without a visible step.
    AnimationCurve bob;
    bob.addKey(0.0f, 0.0f);
    bob.addKey(0.6f, 0.1f);
    bob.addKey(1.2f, 0.0f);
    clip->setCurve("Poses", "Transform", "localPosition.y", bob);
    return clip;
}
}  // namespace

AnimatorControllerPtr jorvoAnimator() {
    static AnimatorControllerPtr c = [] {
        auto a = AnimatorController::create();
        for (const char* t : {"JumpLeft", "JumpFront", "JumpRight", "BackToIdle"}) a->addTrigger(t);
        a->addState("Idle", jorvoIdle());
        a->addState("JumpLeft", jorvoPose("JumpLeft", true, 14.0f, 1.05f));
        a->addState("JumpFront", jorvoPose("JumpFront", true, 0.0f, 1.12f));
        a->addState("JumpRight", jorvoPose("JumpRight", true, -14.0f, 1.05f));
        // Each jump's trigger and state share one name, so one string serves both. Jumps leave
        // only from Idle, so a second jump needs BackToIdle first.
        for (const char* jump : {"JumpLeft", "JumpFront", "JumpRight"}) a->addTransition("Idle", jump).when(jump);
        a->addAnyStateTransition("Idle").when("BackToIdle");
        return a;
    }();
    return c;
}

AnimatorControllerPtr manholeAnimator() {
    static AnimatorControllerPtr c = [] {
        auto a = AnimatorController::create();
        a->addTrigger("manHoleCorrect");
        a->addTrigger("manHoleReset");

        auto closed = AnimationClip::create("Closed", ClipWrap::Once);
        closed->setCurve("Glow", "GameObject", "active", AnimationCurve::constant(0, 0.1f, 0.0f));
        closed->setCurve("Sparkle", "GameObject", "active", AnimationCurve::constant(0, 0.1f, 0.0f));

        auto correct = AnimationClip::create("Correct", ClipWrap::Loop);
        correct->setCurve("Glow", "GameObject", "active", AnimationCurve::constant(0, 0.8f, 1.0f));
        correct->setCurve("Sparkle", "GameObject", "active", AnimationCurve::constant(0, 0.8f, 1.0f));
        // Used for both x and y, so the glow swells evenly to 1.08 at 0.4 seconds and is back at 1
        // when the loop restarts.
        AnimationCurve pulse;
        pulse.addKey(0.0f, 1.0f);
        pulse.addKey(0.4f, 1.08f);
        pulse.addKey(0.8f, 1.0f);
        correct->setCurve("Glow", "Transform", "localScale.x", pulse);
        correct->setCurve("Glow", "Transform", "localScale.y", pulse);
        AnimationCurve rise;
        rise.addKey(0.0f, 0.4f);
        rise.addKey(0.4f, 0.7f);
        rise.addKey(0.8f, 0.4f);
        correct->setCurve("Sparkle", "Transform", "localPosition.y", rise);

        a->addState("Closed", closed);
        a->addState("Correct", correct);
        a->addAnyStateTransition("Correct").when("manHoleCorrect");
        a->addAnyStateTransition("Closed").when("manHoleReset");
        return a;
    }();
    return c;
}

}  // namespace spot_the_word
