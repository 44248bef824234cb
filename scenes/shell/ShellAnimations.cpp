/*
 * Builds three animator controllers in code, each on the first call to its function, and hands the
 * same pointer to every later caller. A change made to a returned controller therefore reaches
 * every widget that uses it. The curves find their targets by child name, so a widget must name
 * its children "Cover", "Dim", "Circle" or "Card" to be animated.
 */
#include "scenes/shell/ShellAnimations.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"

namespace shell {

namespace {
engine::AnimationCurve switchedOn(float at) { return engine::AnimationCurve::steps({{0.0f, 0.0f}, {at, 1.0f}}); }
// Holds 1 until the given time, then drops to 0: with kOverlayFadeSeconds the object stays on
// during the 0.25 s fade and goes off at its end.
engine::AnimationCurve switchedOff(float at) { return engine::AnimationCurve::steps({{0.0f, 1.0f}, {at, 0.0f}}); }
}  // namespace

engine::AnimatorControllerPtr transitionAnimation() {
    static engine::AnimatorControllerPtr shared = [] {
        auto cover = engine::AnimationClip::create("Cover", engine::ClipWrap::Once);
        cover->setCurve("Cover", "GameObject", "active", switchedOn(0.0f));
        // From one screen height above to its place; the cover fills its parent, so 0 is home.
        cover->setCurve("Cover", "Transform", "localPosition.y",
                        engine::AnimationCurve::easeInOut(0.0f, 1080.0f, kCoverSeconds, 0.0f));
        auto c = engine::AnimatorController::create();
        c->addTrigger("Start");
        // Has no clip, so nothing moves until "Start" arrives. No transition leads back here from
        // "Cover", which is why the cover stays down.
        c->addState("Idle", nullptr);
        c->addState("Cover", cover);
        c->addTransition("Idle", "Cover").when("Start");
        return c;
    }();
    return shared;
}

engine::AnimatorControllerPtr loadingOverlayAnimation() {
    static engine::AnimatorControllerPtr shared = [] {
        auto show = engine::AnimationClip::create("Show", engine::ClipWrap::Once);
        show->setCurve("", "CanvasGroup", "alpha", engine::AnimationCurve::linear(0.0f, 0.0f, kOverlayFadeSeconds, 1.0f));
        // Keeps both children on for the whole clip, which undoes the off state that "Hide" leaves
        // behind.
        show->setCurve("Dim", "GameObject", "active", engine::AnimationCurve::constant(0.0f, kOverlayFadeSeconds, 1.0f));
        show->setCurve("Circle", "GameObject", "active", engine::AnimationCurve::constant(0.0f, kOverlayFadeSeconds, 1.0f));
        auto hide = engine::AnimationClip::create("Hide", engine::ClipWrap::Once);
        hide->setCurve("", "CanvasGroup", "alpha", engine::AnimationCurve::linear(0.0f, 1.0f, kOverlayFadeSeconds, 0.0f));
        hide->setCurve("Dim", "GameObject", "active", switchedOff(kOverlayFadeSeconds));
        hide->setCurve("Circle", "GameObject", "active", switchedOff(kOverlayFadeSeconds));
        auto c = engine::AnimatorController::create();
        c->addTrigger("Start");
        c->addTrigger("End");
        // Added ahead of "Hide" because the first state is the one that plays when the overlay is
        // switched on.
        c->addState("Show", show);
        c->addState("Hide", hide);
        c->addTransition("Hide", "Show").when("Start");
        c->addTransition("Show", "Hide").when("End");
        return c;
    }();
    return shared;
}

engine::AnimatorControllerPtr popInAnimation() {
    static engine::AnimatorControllerPtr shared = [] {
        auto pop = engine::AnimationClip::create("Pop", engine::ClipWrap::Once);
        engine::AnimationCurve scale;
        // Grows from 0.6 past full size to 1.08 at 0.22 s, then settles at 1.0 at 0.35 s. One
        // curve drives both x and y, so the card keeps its proportions.
        scale.addKey(0.0f, 0.6f);
        scale.addKey(0.22f, 1.08f);
        scale.addKey(0.35f, 1.0f);
        pop->setVectorCurves("Card", "localScale", &scale, &scale, nullptr);
        auto c = engine::AnimatorController::create();
        c->addState("Pop", pop);
        return c;
    }();
    return shared;
}

}  // namespace shell
