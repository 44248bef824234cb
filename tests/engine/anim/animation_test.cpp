/*
 * Checks how curves, gradients and clips give values over time, and how Animator and Animation put
 * them on objects. The curve test needs no scene. The others share a fixture that loads a scene
 * holding a Hammer with a child Head, add components to the hammer and step the engine frame by
 * frame. A frame counts as 1/60 s, so 12 frames are 0.2 s. Clip events reach HammerScript through
 * the names it exposes, and its counters show how often and in which frame they fired.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Gradient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

TEST(AnimationCurve, KeysSlopesStepsAndWraps) {
    AnimationCurve lin = AnimationCurve::linear(0.0f, 0.0f, 2.0f, 10.0f);
    // A quarter of the way through 2 s gives a quarter of 10.
    EXPECT_FLOAT_EQ(lin.evaluate(0.5f), 2.5f);
    EXPECT_FLOAT_EQ(lin.evaluate(-1.0f), 0.0f);  // held before the first key
    EXPECT_FLOAT_EQ(lin.evaluate(3.0f), 10.0f);

    AnimationCurve ease = AnimationCurve::easeInOut(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(ease.evaluate(0.5f), 0.5f);
    // With t = 0.25 this is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(ease.evaluate(0.25f), 0.15625f, 1e-6f);  // slow to start: 3t² - 2t³

    // An arc: up and back down, through a smooth top.
    AnimationCurve arc;
    arc.addKey(0.0f, 0.0f);
    arc.addKey(1.0f, 0.0f);
    // The middle key is added last, so the curve has to order its keys by time and not by
    // insertion.
    arc.addKey(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(arc.evaluate(0.5f), 1.0f);
    // Loose bounds, as only the shape matters: between the keys the curve must rise without
    // already reaching the top.
    EXPECT_GT(arc.evaluate(0.25f), 0.3f);
    EXPECT_LT(arc.evaluate(0.25f), 1.0f);

    AnimationCurve on = AnimationCurve::steps({{0.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}});
    // A step holds its value right up to the next key and takes the new value exactly on it.
    EXPECT_FLOAT_EQ(on.evaluate(0.49f), 1.0f);
    EXPECT_FLOAT_EQ(on.evaluate(0.5f), 0.0f);
    EXPECT_FLOAT_EQ(on.evaluate(0.99f), 0.0f);

    lin.postWrap = ClipWrap::Loop;
    // 2.5 lies 0.5 past the end. Looping reads the curve at 0.5 and gives 2.5, while ping-pong
    // runs back from 2 to 1.5 and gives 7.5.
    EXPECT_FLOAT_EQ(lin.evaluate(2.5f), 2.5f);
    lin.postWrap = ClipWrap::PingPong;
    EXPECT_FLOAT_EQ(lin.evaluate(2.5f), 7.5f);

    Gradient g({1, 0, 0, 1}, {0, 0, 1, 0});
    Color mid = g.evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    // Alpha is blended along with the colour, here from 1 to 0.
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
}

// Receives the clip events and counts them. hitFrame keeps the frame of the latest hit, so a test
// can check when it came as well as that it came.
struct HammerScript : Behaviour {
    int hits = 0;
    long hitFrame = 0;
    int loops = 0;
    void awake() override {
        expose("HammerHitMole", &HammerScript::HammerHitMole);
        // Events look for the exposed text, not for the C++ name, so the two may differ as they do
        // here.
        expose("function_loop_counter", &HammerScript::countLoop);
    }
    void HammerHitMole() {
        ++hits;
        hitFrame = Time::frameCount();
    }
    void countLoop() { ++loops; }
};

// Builds a clip that moves local x from 0 to distance in length seconds. The empty path means the
// object that plays the clip; a child is given by its name, such as "Head".
AnimationClipPtr moveClip(const std::string& name, float length, float distance, ClipWrap wrap) {
    auto c = AnimationClip::create(name, wrap);
    c->setCurve("", "Transform", "localPosition.x", AnimationCurve::linear(0.0f, 0.0f, length, distance));
    return c;
}

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::registerScene("Anim", [](Scene& s) {
            auto& hammer = s.create("Hammer");
            hammer.createChild("Head");
        });
        ASSERT_TRUE(te.load("Anim"));
        // The scene owns the object, so the pointer is good only while this scene is loaded.
        hammer = te.find("Hammer");
    }
    testkit::TestEngine te;
    GameObject* hammer = nullptr;
};

TEST_F(AnimationTest, TriggerMovesToItsStateWhoseEventCallsTheOperationByName) {
    auto& script = hammer->add<HammerScript>();
    auto idle = AnimationClip::create("Idle", ClipWrap::Loop);
    idle->setCurve("", "Transform", "localEulerAngles.z", AnimationCurve::constant(0.0f, 1.0f, 0.0f));
    auto hit = AnimationClip::create("Hit");
    hit->setCurve("", "Transform", "localEulerAngles.z", AnimationCurve::linear(0.0f, 0.0f, 0.3f, -90.0f));
    hit->addEvent(0.2f, "HammerHitMole");
    auto c = AnimatorController::create();
    c->addTrigger("Hammer_Hit");
    c->addState("Idle", idle);
    c->addState("Hit", hit);
    c->addTransition("Idle", "Hit").when("Hammer_Hit");
    c->addTransition("Hit", "Idle").atEnd();
    auto& animator = hammer->add<Animator>(c);

    te.frames(10);
    EXPECT_TRUE(animator.currentState().isName("Idle"));
    animator.setTrigger("Hammer_Hit");
    // Frame number at the moment the trigger is set. One frame takes the transition and twelve
    // more bring the state to 0.2 s, so the hit is due in frame fired + 13.
    long fired = Time::frameCount();
    te.frames(1);  // the transition is taken
    EXPECT_TRUE(animator.currentState().isName("Hit"));
    // 11 frames are about 0.183 s, just short of the event.
    te.frames(11);
    EXPECT_EQ(script.hits, 0);
    te.frames(1);  // 0.2 s into the state
    EXPECT_EQ(script.hits, 1);
    EXPECT_EQ(script.hitFrame, fired + 13);
    // Two thirds of the way to -90 is -60, which is read back as 300.
    EXPECT_NEAR(hammer->transform().localEulerAngles().z, 360.0f - 60.0f, 1e-2f);
    // 19 frames in the state by now, one more than the 18 that its 0.3 s take, so the move back to
    // Idle has been made.
    te.frames(7);
    EXPECT_TRUE(animator.currentState().isName("Idle"));
    te.frames(60);
    EXPECT_EQ(script.hits, 1);  // the trigger was used up

    LogCapture log;
    animator.setTrigger("NoSuchTrigger");
    EXPECT_TRUE(log.contains("Animator on 'Hammer': no parameter 'NoSuchTrigger'"));
}

TEST_F(AnimationTest, EndOfLoopEventsCountLoopsAndAReenabledAnimatorStartsOver) {
    auto& script = hammer->add<HammerScript>();
    auto reward = moveClip("Reward", 0.5f, 1.0f, ClipWrap::Loop);
    // Placed exactly at the clip's length, so it has to fire as the loop wraps round.
    reward->addEvent(0.5f, "function_loop_counter");
    auto c = AnimatorController::create();
    c->addBool("Done");
    c->addState("Reward", reward);
    c->addState("Rest", nullptr);
    // Both conditions must hold: Done alone does not cut a loop short, and the end of a loop
    // without Done just begins the next.
    c->addTransition("Reward", "Rest").atEnd().when("Done");
    auto& animator = hammer->add<Animator>(c);

    te.frames(90);  // three loops
    EXPECT_EQ(script.loops, 3);
    animator.setEnabled(false);
    te.frames(60);
    EXPECT_EQ(script.loops, 3);
    // Set while the animator is disabled, so enabling it afterwards wipes the value again.
    animator.setBool("Done", true);
    animator.setEnabled(true);  // starts over: parameters back to their defaults
    EXPECT_FALSE(animator.getBool("Done"));
    te.frames(15);
    // 15 frames are 0.25 s, half of the clip, counted from zero again after the restart.
    EXPECT_NEAR(hammer->transform().localPosition().x, 0.5f, 1e-3f);

    // A bool waits for the end of the loop in which it is set.
    animator.setBool("Done", true);
    // 29 frames into the loop, one short of its end at 30.
    te.frames(14);
    EXPECT_TRUE(animator.currentState().isName("Reward"));
    te.frames(2);
    EXPECT_TRUE(animator.currentState().isName("Rest"));
    // The loop that ends in the transition still fires its closing event, which makes the fourth.
    EXPECT_EQ(script.loops, 4);
}

TEST_F(AnimationTest, ReverseClipSampledAtATimeAndLayersBlend) {
    auto slide = moveClip("Slide", 1.0f, 10.0f, ClipWrap::Once);
    // A clip can be applied straight to an object, with no animation component and no frame run.
    slide->sampleAnimation(*hammer, 0.4f);
    EXPECT_FLOAT_EQ(hammer->transform().localPosition().x, 4.0f);

    auto& anim = hammer->add<Animation>();
    anim.playAutomatically = false;
    anim.addClip(slide);
    AnimationState* s = anim.state("Slide");
    ASSERT_NE(s, nullptr);
    s->speed = -1.0f;
    // Played backwards, the clip has to begin at its end. Speed and time are set before play(),
    // which must leave them as they are.
    s->time = s->length();
    ASSERT_TRUE(anim.play("Slide"));
    te.frames(15);
    // After 0.25 s backwards from 1 s the clip stands at 0.75 s, hence 7.5.
    EXPECT_NEAR(hammer->transform().localPosition().x, 7.5f, 1e-3f);
    // Set and sampled by hand (screens animated while paused do this in real time).
    s->time = 0.3f;
    // Writes the pose for the new time at once, without a frame passing.
    anim.sample();
    EXPECT_NEAR(hammer->transform().localPosition().x, 3.0f, 1e-4f);
    te.frames(60);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_FLOAT_EQ(hammer->transform().localPosition().x, 0.0f);  // it ends on its first frame
    EXPECT_FALSE(anim.play("Missing"));

    // A clip on layer 1 at half weight blends over the one below.
    auto hold = AnimationClip::create("Hold", ClipWrap::Loop);
    hold->setCurve("", "Transform", "localPosition.x", AnimationCurve::constant(0.0f, 1.0f, 2.0f));
    auto coin = AnimationClip::create("Coin", ClipWrap::Loop);
    coin->setCurve("", "Transform", "localPosition.x", AnimationCurve::constant(0.0f, 1.0f, 6.0f));
    coin->setCurve("Head", "GameObject", "active", AnimationCurve::steps({{0.0f, 0.0f}}));
    anim.addClip(hold);
    anim.addClip(coin);
    anim.play("Hold");
    // The layer is set before play(), and the clip on the layer below is expected to go on
    // playing.
    anim.state("Coin")->layer = 1;
    anim.play("Coin");
    anim.state("Coin")->weight = 0.5f;
    te.frames(2);
    EXPECT_TRUE(anim.isPlaying("Hold"));
    // Half of 6 over half of 2 gives 4.
    EXPECT_NEAR(hammer->transform().localPosition().x, 4.0f, 1e-4f);
    // The child's active flag is driven by a number, and 0 switches it off.
    EXPECT_FALSE(hammer->find("Head")->activeSelf());
}

}  // namespace
