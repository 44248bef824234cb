#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "scenes/shell/LoadingCircle.h"
#include "scenes/shell/LoadingController.h"
#include "scenes/shell/TransitionController.h"

using engine::GameObject;

namespace {
float sceneTime() { return engine::Time::time(); }
}  // namespace

// The scene changes once transition_time seconds of scene time have passed since the call, not
// before; by then the cover has slid over the whole screen.
TEST(TransitionTest, ChangesSceneAfterTheTransitionTime) {
    shelltest::registerEmptyScene("Next Scene");
    TransitionController* tc = nullptr;
    shelltest::ShellScene ui([&](GameObject& canvas, engine::Scene&) { tc = &shell::addTransition(canvas); });
    ASSERT_TRUE(tc);
    EXPECT_FLOAT_EQ(tc->transition_time, 0.6f);
    auto* cover = ui.find("Transition")->find("Cover");
    ASSERT_TRUE(cover);
    EXPECT_FALSE(cover->activeSelf());

    const float begun = sceneTime();
    tc->TransitionStart("Next Scene");
    ui.te.frames(1);
    EXPECT_TRUE(cover->activeSelf());
    while (sceneTime() - begun < 0.55f) ui.te.frames(1);
    EXPECT_EQ(ui.scene(), "Shell Test");
    EXPECT_NEAR(cover->transform().localPosition().y, 0.0f, 0.5f) << "covered before the change";
    while (ui.scene() == "Shell Test" && sceneTime() - begun < 2.0f) ui.te.frames(1);
    EXPECT_EQ(ui.scene(), "Next Scene");
    EXPECT_NEAR(sceneTime() - begun, 0.6f, 2.0f / 60.0f);
}

// The wait is scene time: a paused game (time scale 0) does not leave its scene.
TEST(TransitionTest, WaitsInSceneTimeWithoutAnAnimator) {
    shelltest::registerEmptyScene("Next Scene");
    TransitionController* tc = nullptr;
    shelltest::ShellScene ui([&](GameObject& canvas, engine::Scene&) {
        tc = &canvas.add<TransitionController>();
        tc->transition_time = 2.0f;
    });
    tc->TransitionStart("Next Scene");
    engine::Time::setTimeScale(0.0f);
    ui.te.seconds(3.0f);
    EXPECT_EQ(ui.scene(), "Shell Test");
    engine::Time::setTimeScale(1.0f);
    ui.te.seconds(1.9f);
    EXPECT_EQ(ui.scene(), "Shell Test");
    ui.te.seconds(0.2f);
    EXPECT_EQ(ui.scene(), "Next Scene");
}

namespace {
// The circle's turn in degrees, clockwise on the screen positive (it turns about the backward axis).
float clockwiseDegrees(const GameObject& g) {
    glm::quat q = g.transform().localRotation();
    return glm::degrees(2.0f * std::atan2(-q.z, q.w));
}
}  // namespace

TEST(LoadingCircleTest, TurnsInTenthsOfATurnAboutEveryFifthOfASecond) {
    GameObject* circle = nullptr;
    shelltest::ShellScene ui([&](GameObject& canvas, engine::Scene&) {
        auto& img = engine::UiFactory::image(canvas, "Circle", {0, 0}, {200, 200});
        canvas.add<LoadingCircle>().loadingCircle = img.ref<engine::Image>();
        circle = &img.gameObject();
    });
    // The first step comes as the component starts.
    EXPECT_NEAR(clockwiseDegrees(*circle), 36.0f, 0.01f);
    float last = 36.0f;
    int steps = 1;
    for (int frame = 0; frame < 120; ++frame) {  // two seconds
        ui.te.frames(1);
        float turned = clockwiseDegrees(*circle);
        float delta = std::fmod(turned - last + 720.0f, 360.0f);
        EXPECT_TRUE(std::abs(delta) < 0.01f || std::abs(delta - 36.0f) < 0.01f) << "a jump of " << delta;
        if (std::abs(delta - 36.0f) < 0.01f) ++steps;
        last = turned;
    }
    // One step, a frame, then 0.2 s: about nine steps in two seconds at 60 frames a second.
    EXPECT_GE(steps, 9);
    EXPECT_LE(steps, 11);
}

TEST(LoadingOverlayTest, FadesInWhenShownAndOutOnEnd) {
    GameObject* overlay = nullptr;
    shelltest::ShellScene ui([&](GameObject& canvas, engine::Scene&) { overlay = &shell::addLoadingOverlay(canvas); });
    EXPECT_FALSE(overlay->activeSelf());
    auto* group = overlay->get<engine::CanvasGroup>();
    auto* dim = overlay->find("Dim");
    ASSERT_TRUE(group && dim);

    overlay->setActive(true);
    ui.te.frames(2);
    EXPECT_LT(group->alpha(), 1.0f);
    ui.te.seconds(0.3f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(dim->activeSelf());

    overlay->get<LoadingController>()->EndLoading();
    ui.te.seconds(0.3f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(dim->activeSelf()) << "a hidden overlay must not take taps";

    overlay->get<LoadingController>()->StartLoading();
    ui.te.seconds(0.3f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(dim->activeSelf());
}
