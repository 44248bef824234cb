/*
 * Checks the easing curves, then tweens and sequences driven by the engine's frames at 1/60 s
 * each. Tweens are held in one place shared by the whole program, so the fixture clears them
 * before and after each test. A test typically starts a tween on an object of its small scene,
 * steps a number of frames and compares the position with a value worked out by hand. Callbacks
 * write to counters or frame numbers, which pins the order of events as well as the values. The
 * last test carries this over to interface and sprite colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/Tween.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

// One row of the table: a curve and its value at half time. Start and end are not listed, as they
// must be 0 and 1 for each curve.
struct EaseCase {
    Ease ease;
    float atHalf;
};

TEST(Ease, EveryCurveAtStartMiddleAndEnd) {
    // The rows check each other: at half time an Out curve is 1 minus its In partner, such as
    // 0.875 and 0.125 for cubic, and each InOut curve is at 0.5. Back and Elastic leave the range
    // from 0 to 1 on purpose.
    const std::vector<EaseCase> cases = {
        {Ease::Linear, 0.5f},          {Ease::InQuad, 0.25f},        {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},       {Ease::InCubic, 0.125f},      {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},      {Ease::InQuart, 0.0625f},     {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},      {Ease::InQuint, 0.03125f},    {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},      {Ease::InSine, 0.2928932f},   {Ease::OutSine, 0.7071068f},
        {Ease::InOutSine, 0.5f},       {Ease::InExpo, 0.03125f},     {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},       {Ease::InCirc, 0.1339746f},   {Ease::OutCirc, 0.8660254f},
        {Ease::InOutCirc, 0.5f},       {Ease::InBack, -0.0876975f},  {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},       {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f},    {Ease::InBounce, 0.234375f},  {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},
    };
    // Counts only the rows above, so a new curve needs a row of its own and a higher number here.
    ASSERT_EQ(cases.size(), 31u);  // every curve of the enumeration
    for (const auto& c : cases) {
        SCOPED_TRACE(easeName(c.ease));
        EXPECT_FLOAT_EQ(evaluateEase(c.ease, 0.0f), 0.0f);
        EXPECT_NEAR(evaluateEase(c.ease, 0.5f), c.atHalf, 1e-5f);
        EXPECT_FLOAT_EQ(evaluateEase(c.ease, 1.0f), 1.0f);
        Ease back;
        // The name must lead back to the same curve. Fatal, because back has no value if the
        // lookup fails.
        ASSERT_TRUE(easeFromName(easeName(c.ease), back));
        EXPECT_EQ(back, c.ease);
    }
    // Tests that set no ease work their expected values out from this one.
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tweens left by another test would upset the checks of activeCount().
        tween::killAll();
        SceneManager::registerScene("TweenScene", [](Scene& s) {
            s.create("Jorvo");
            s.create("Tile");
        });
        ASSERT_TRUE(te.load("TweenScene"));
        jorvo = te.find("Jorvo");
        tile = te.find("Tile");
        ASSERT_TRUE(jorvo && tile);
    }
    // Many callbacks capture locals of the test body by reference, so no tween may be left to run
    // once the body has returned.
    void TearDown() override { tween::killAll(); }

    testkit::TestEngine te;
    GameObject* jorvo = nullptr;
    GameObject* tile = nullptr;
};

TEST_F(TweenTest, AOneSecondMoveEndsInTheSixtiethFrameOnItsEndValue) {
    jorvo->transform().setPosition({0, 4, 0});
    int completions = 0;
    long completedIn = 0;
    long made = Time::frameCount();
    tween::moveY(jorvo->transform(), -2.0f, 1.0f).onComplete([&] {
        ++completions;
        completedIn = Time::frameCount();
    });
    // From 4 to -2 is a fall of 6, so after half the time y should be at -0.5.
    te.frames(30);
    // Out-quad by default: three quarters of the way at half time.
    EXPECT_NEAR(jorvo->transform().position().y, 4.0f - 6.0f * 0.75f, 1e-4f);
    // Frame 59 of 60: the completion must not come early.
    te.frames(29);
    EXPECT_EQ(completions, 0);
    te.frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedIn, made + 60);
    EXPECT_FLOAT_EQ(jorvo->transform().position().y, -2.0f);
    te.frames(10);
    // Further frames must not call it again, and the finished tween is no longer counted as
    // active.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tween::activeCount(), 0);
}

TEST_F(TweenTest, SequenceWithJoinAndCallbacksFiresInTheRightFrames) {
    Transform& t = jorvo->transform();
    t.setPosition({0, 5, 0});
    long made = Time::frameCount();
    std::vector<std::pair<std::string, long>> fired;
    // The text pointer is copied, since the parameter is gone once mark() returns, while the list
    // itself is captured by reference.
    auto mark = [&](const char* what) { return [&, what] { fired.emplace_back(what, Time::frameCount()); }; };
    Sequence s = tween::sequence();
    // The join starts together with the first move and outlasts it, running to 0.6 s. The next
    // append waits for the longer of the two and so runs from 0.6 to 1.1 s, which is 66 frames.
    s.append(tween::moveX(t, 3.0f, 0.5f).setEase(Ease::OutQuad))
        .join(tween::moveY(t, 1.0f, 0.6f).setEase(Ease::InQuad))
        .append(tween::moveY(t, -10.0f, 0.5f).setEase(Ease::Linear))
        .insertCallback(0.25f, mark("quarter"))
        .appendCallback(mark("end"))
        .onComplete(mark("complete"));

    te.frames(30);  // 0.5 s: x has arrived, y is on its way down
    EXPECT_FLOAT_EQ(t.position().x, 3.0f);
    // In-quad squares the elapsed share: (0.5 / 0.6)² is about 0.694, so y is near 2.22.
    EXPECT_NEAR(t.position().y, 5.0f - 4.0f * (0.5f / 0.6f) * (0.5f / 0.6f), 1e-4f);
    te.frames(6);  // 0.6 s: the joined fall is over; the last move starts from where it ended
    EXPECT_NEAR(t.position().y, 1.0f, 1e-4f);
    te.frames(15);  // 0.85 s
    // Half of the last move, which covers the 11 from 1 down to -10.
    EXPECT_NEAR(t.position().y, 1.0f - 11.0f * 0.5f, 1e-3f);
    te.frames(14);  // 1.083 s
    // Frame 65: only the callback at 0.25 s has come so far.
    EXPECT_EQ(fired.size(), 1u);
    te.frames(1);  // 1.1 s
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(std::string("quarter"), made + 15));
    EXPECT_EQ(fired[1], std::make_pair(std::string("end"), made + 66));
    // Falls in the same frame as "end", and its place in the list shows that it is called after
    // it.
    EXPECT_EQ(fired[2], std::make_pair(std::string("complete"), made + 66));
    EXPECT_FLOAT_EQ(t.position().y, -10.0f);
    EXPECT_FALSE(s.isActive());
}

TEST_F(TweenTest, KilledTweensAndSequencesCallNothingMore) {
    Transform& t = jorvo->transform();
    int calls = 0;
    Sequence s = tween::sequence();
    s.append(tween::moveX(t, 10.0f, 1.0f)).insertCallback(0.5f, [&] { ++calls; }).onComplete([&] { ++calls; });
    Tween delayed = tween::delayedCall(0.5f, [&] { ++calls; });
    // Stops at 0.25 s, before any of the callbacks is due.
    te.frames(15);
    float x = t.position().x;
    s.kill();
    delayed.kill();
    te.frames(120);
    EXPECT_EQ(calls, 0);
    // Killing leaves the value where it was, neither finishing the move nor taking it back.
    EXPECT_FLOAT_EQ(t.position().x, x);

    // kill(target) finds a component's tweens by the component and by its object.
    tween::scale(t, 2.0f, 1.0f).onComplete([&] { ++calls; });
    tween::moveY(t, 2.0f, 1.0f).onComplete([&] { ++calls; });
    EXPECT_TRUE(tween::isTweening(t));
    // The tweens were made on the Transform but are killed through its object, and the result is
    // the number killed.
    EXPECT_EQ(tween::kill(*jorvo), 2);
    te.frames(120);
    EXPECT_EQ(calls, 0);

    // A tween outlives nothing: its object destroyed, it ends quietly.
    tween::moveX(tile->transform(), 5.0f, 1.0f).onComplete([&] { ++calls; }).onUpdate([&] { ++calls; });
    // One frame lets the tween begin and call onUpdate. The counter is then set back to 0, so that
    // only calls after the destruction count.
    te.frames(1);
    calls = 0;
    destroy(tile);
    te.frames(120);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tween::activeCount(), 0);
}

TEST_F(TweenTest, ShakeWandersWithinItsStrengthAndReturnsToTheStartScale) {
    Random::seed(7);
    Transform& t = tile->transform();
    // A start other than 1 shows that the shake works around the object's own scale and returns to
    // it.
    t.setLocalScale({1.5f, 1.5f, 1.0f});
    tween::shakeScale(t, 0.3f, {0.07f, 0.1f, 0.0f}, {.vibrato = 30, .randomness = 75.0f, .fadeOut = false});
    bool moved = false;
    // 17 frames, one short of the 18 that 0.3 s take, so the shake is still running at each check.
    for (int i = 0; i < 17; ++i) {
        te.frames(1);
        glm::vec3 s = t.localScale();
        EXPECT_LE(std::abs(s.x - 1.5f), 0.07f + 1e-5f);
        EXPECT_LE(std::abs(s.y - 1.5f), 0.1f + 1e-5f);
        // No strength on this axis, so it must not move at all.
        EXPECT_FLOAT_EQ(s.z, 1.0f);
        // The limits above would also hold for a scale that never changed, so one clear movement
        // is required.
        moved = moved || std::abs(s.x - 1.5f) > 0.01f;
    }
    EXPECT_TRUE(moved);
    te.frames(1);  // 0.3 s
    // Compared exactly, because the end must restore the start value and not just come close.
    EXPECT_EQ(t.localScale(), glm::vec3(1.5f, 1.5f, 1.0f));

    tween::punchScale(t, {0.5f, 0.5f, 0.0f}, 0.4f, 6, 0.5f);
    te.frames(3);
    // The punch goes in its given direction first. Its 0.4 s are 24 frames, 3 here and 21 below.
    EXPECT_GT(t.localScale().x, 1.5f);
    te.frames(21);
    EXPECT_EQ(t.localScale(), glm::vec3(1.5f, 1.5f, 1.0f));
}

TEST_F(TweenTest, ScaledTweensStandStillAtTimeScaleZeroRealTimeOnesMove) {
    Transform& a = jorvo->transform();
    Transform& b = tile->transform();
    tween::moveX(a, 1.0f, 1.0f).setEase(Ease::Linear);
    tween::moveX(b, 1.0f, 1.0f).setEase(Ease::Linear).setRealTime();
    // Stops the scaled clock only. 30 frames later the real-time tween has done its half second
    // and the other has not begun to move.
    Time::setTimeScale(0.0f);
    te.frames(30);
    EXPECT_FLOAT_EQ(a.position().x, 0.0f);
    EXPECT_NEAR(b.position().x, 0.5f, 1e-4f);
    Time::setTimeScale(0.5f);
    te.frames(30);
    // At half speed, 30 frames are worth 0.25 s to the scaled tween.
    EXPECT_NEAR(a.position().x, 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(b.position().x, 1.0f);
    // The time scale is global, so it is put back for whatever runs next.
    Time::setTimeScale(1.0f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    // A way of looping, and the value on which two loops of 0 to 2 must end with it.
    struct Case {
        LoopType type;
        float atEnd;
    };
    for (Case c : {Case{LoopType::Restart, 2.0f}, Case{LoopType::Yoyo, 0.0f}, Case{LoopType::Incremental, 4.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        float v = 0.0f;
        int steps = 0;
        // The tween reads and writes a local of this loop pass. Its two loops last 60 frames,
        // exactly what is stepped below, so it is over before v goes away.
        tween::to([&] { return v; }, [&](float x) { v = x; }, 2.0f, 0.5f)
            .setEase(Ease::Linear)
            .setLoops(2, c.type)
            .onStepComplete([&] { ++steps; });
        te.frames(45);  // half way through the second loop
        // Restart goes up from 0 again and is at 1, yoyo comes down from 2 and is also at 1, and
        // incremental goes on from 2 to 4 and is at 3.
        float expected = c.type == LoopType::Restart ? 1.0f : c.type == LoopType::Yoyo ? 1.0f : 3.0f;
        EXPECT_NEAR(v, expected, 1e-4f);
        te.frames(15);
        EXPECT_FLOAT_EQ(v, c.atEnd);
        // A step is counted at the end of each loop, the last one included.
        EXPECT_EQ(steps, 2);
    }
}

TEST_F(TweenTest, EndlessSpinKeepsTurningAndFromStartsAtTheGivenValue) {
    Transform& t = jorvo->transform();
    // -1 repeats without end, and incremental looping starts each turn where the last one stopped.
    Tween spin = tween::spinZ(t, 360.0f, 1.0f).setEase(Ease::Linear).setLoops(-1, LoopType::Incremental);
    te.frames(75);  // one and a quarter turns
    // 450 degrees leave a quarter turn, which takes the x axis onto the y axis.
    glm::vec3 up = t.rotation() * glm::vec3(1, 0, 0);
    EXPECT_NEAR(up.x, 0.0f, 1e-3f);
    EXPECT_NEAR(up.y, 1.0f, 1e-3f);
    EXPECT_TRUE(spin.isPlaying());
    // Has to be killed by hand, since it would never finish.
    spin.kill();

    Transform& s = tile->transform();
    s.setLocalScale(glm::vec3(1.0f));
    // from() swaps the roles: 0 becomes the start, and the scale the object has now becomes the
    // end.
    tween::scale(s, 0.0f, 0.5f).from().setEase(Ease::OutBounce);
    te.frames(1);
    EXPECT_LT(s.localScale().x, 0.1f);
    te.frames(29);
    EXPECT_EQ(s.localScale(), glm::vec3(1.0f));
}

TEST_F(TweenTest, RestartingSequenceReplaysFromTheOriginalValues) {
    Transform& t = jorvo->transform();
    t.setPosition({0, 5, 0});
    int callbacksAtZero = 0;
    Sequence s = tween::sequence();
    s.append(tween::moveY(t, 1.0f, 0.5f).setEase(Ease::Linear))
        .append(tween::moveY(t, -3.0f, 0.5f).setEase(Ease::Linear))
        .insertCallback(0.0f, [&] { ++callbacksAtZero; })
        .setLoops(2);
    // One loop is 1 s, so this is the point where the first ends and the second begins. y must be
    // back at 5, not carry on from -3.
    te.frames(60);
    EXPECT_NEAR(t.position().y, 5.0f, 1e-4f);  // the second loop has just begun again at the top
    te.frames(15);
    // A quarter second into the fall from 5 to 1, which is half of it.
    EXPECT_NEAR(t.position().y, 3.0f, 1e-4f);
    te.frames(45);
    EXPECT_FLOAT_EQ(t.position().y, -3.0f);
    // A callback at time 0 fires once in each loop.
    EXPECT_EQ(callbacksAtZero, 2);

    // Yoyo plays the timeline back, the earlier tween's start winning at the end.
    Sequence y = tween::sequence();
    // One second forward and one back, so after 120 frames both axes are where the sequence found
    // them, y at -3 and x at 0.
    y.append(tween::moveY(t, 0.0f, 0.5f)).append(tween::moveX(t, 2.0f, 0.5f)).setLoops(2, LoopType::Yoyo);
    te.frames(120);
    EXPECT_NEAR(t.position().y, -3.0f, 1e-4f);
    EXPECT_NEAR(t.position().x, 0.0f, 1e-4f);
}

TEST_F(TweenTest, NestedSequencesRunOnTheirParentsClockAndCompleteJumpsToTheEnd) {
    Transform& t = jorvo->transform();
    int inner = 0, outer = 0;
    Sequence in = tween::sequence();
    in.append(tween::moveX(t, 2.0f, 0.5f).setEase(Ease::Linear)).appendCallback([&] { ++inner; });
    Sequence out = tween::sequence();
    // The outer timeline waits until 0.25 s, runs the inner sequence until 0.75 s and the last
    // move until 1.25 s.
    out.appendInterval(0.25f).append(in).append(tween::moveY(t, 3.0f, 0.5f)).onComplete([&] { ++outer; });
    te.frames(30);  // 0.5 s: a quarter second into the inner one
    EXPECT_NEAR(t.position().x, 1.0f, 1e-4f);
    EXPECT_EQ(inner, 0);
    // Frame 45 is 0.75 s, where the inner sequence ends and its callback fires.
    te.frames(15);
    EXPECT_EQ(inner, 1);
    // Finishes within the call: the last move jumps to its end and onComplete runs before any
    // further frame.
    out.complete();
    EXPECT_EQ(outer, 1);
    EXPECT_FLOAT_EQ(t.position().y, 3.0f);
    EXPECT_FALSE(out.isActive());
    te.frames(60);
    // The jump to the end must not repeat the inner callback, which had already fired.
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 1);
}

// A script whose routine sleeps until its tween is over. The tween is a member, so it outlives the
// suspension, and it has to be set before run() is started.
struct Waiter : Behaviour {
    Tween tw;
    bool done = false;
    Routine run() {
        co_await tw.waitForCompletion();
        done = true;
    }
};

TEST_F(TweenTest, RoutinesCanWaitForATween) {
    auto& w = jorvo->add<Waiter>();
    w.tw = tween::moveX(jorvo->transform(), 1.0f, 0.5f);
    w.startCoroutine(w.run());
    // One frame short of the 30 that the tween takes. The two frames after it leave room for the
    // routine to resume after the completion.
    te.frames(29);
    EXPECT_FALSE(w.done);
    te.frames(2);
    EXPECT_TRUE(w.done);
}

}  // namespace

#include "engine/anim/Animation.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace {

TEST_F(TweenTest, FadesAndColoursOfImagesSpritesAndGroupsAndAnchoredMoves) {
    Scene& scene = *SceneManager::activeScene();
    auto& canvas = UiFactory::canvas(scene, "Canvas");
    Image& image = UiFactory::image(canvas.gameObject(), "Icon", {0, 0}, {100, 100});
    // The group sits on the canvas object and the image on its child, which is why the clip below
    // reaches them by an empty path and by "Icon".
    auto& group = canvas.gameObject().add<CanvasGroup>();
    auto& sprite = jorvo->add<SpriteRenderer>();

    tween::fade(image, 0.0f, 0.5f).setEase(Ease::Linear);
    tween::fade(group, 0.25f, 0.5f).setEase(Ease::Linear);
    tween::color(sprite, Color::red(), 0.5f).setEase(Ease::Linear);
    tween::anchorMoveX(image.rectTransform(), 300.0f, 0.5f).setEase(Ease::Linear);
    te.frames(15);
    EXPECT_NEAR(image.color().a, 0.5f, 1e-4f);
    // Half way from a full alpha of 1 down to 0.25.
    EXPECT_NEAR(group.alpha(), 0.625f, 1e-4f);
    // White to red takes green from 1 to 0, so green shows the progress while red would not
    // change.
    EXPECT_NEAR(sprite.color().g, 0.5f, 1e-4f);
    EXPECT_NEAR(image.rectTransform().anchoredPosition().x, 150.0f, 1e-3f);
    te.frames(15);
    EXPECT_FLOAT_EQ(image.color().a, 0.0f);
    EXPECT_FLOAT_EQ(group.alpha(), 0.25f);
    EXPECT_EQ(sprite.color(), Color::red());

    // Clips drive the same colours by type name.
    auto blink = AnimationClip::create("Blink");
    blink->setCurve("Icon", "Image", "color.a", AnimationCurve::linear(0.0f, 1.0f, 1.0f, 0.5f));
    blink->setCurve("", "CanvasGroup", "alpha", AnimationCurve::constant(0.0f, 1.0f, 1.0f));
    // The tweens have finished by now, so nothing else writes these values. At 1 s the image's
    // curve is on its last key, 0.5.
    blink->sampleAnimation(canvas.gameObject(), 1.0f);
    EXPECT_FLOAT_EQ(image.color().a, 0.5f);
    EXPECT_FLOAT_EQ(group.alpha(), 1.0f);
}

}  // namespace
