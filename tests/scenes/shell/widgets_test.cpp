/*
 * Builds small canvases with the shell's widget builders, taps them through the UI driver and
 * checks the scene, texts, sound and active flags that follow. The tests work on a ShellScene,
 * whose callback adds widgets before frames are stepped. An empty string from the driver's click
 * is the passing result, and a frame is run before a scene change or a destruction is checked. The
 * button and win tests also watch the win flag in GameService, which outlives the scene that set
 * it. The prompt tests share PromptScene, which opens the prompt and records the actions its
 * buttons run.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/shell/MyToggle.h"
#include "scenes/shell/PopOverController.h"
#include "scenes/shell/SceneButtons.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/WinCanvasController.h"
#include "services/GameService.h"

using engine::GameObject;


// Each scene button opens the scene it was given when tapped; the win button also clears the
// win flag so the next game does not start frozen.
TEST(SceneButtonsTest, ATapOpensTheButtonsScene) {
    // One way to make a scene button. Each build must yield an object named "Back Button" that
    // leads to "Target Scene", because the loop taps and checks by those two names.
    struct Case {
        const char* what;
        std::function<void(GameObject& canvas)> build;
        bool clearsWin;
    };
    const Case cases[] = {
        {"back button template", [](GameObject& c) { shell::addBackButton(c, "Target Scene"); }, false},
        {"go-to button",
         [](GameObject& c) {
             auto& b = shell::roundButton(c, "Back Button", "Go", {0, 0}, {300, 140}, shell::palette::sky);
             auto& f = c.add<ButtonFunctionsController>();
             // The component sits on the canvas, not on the button, so it has to be handed the
             // button it serves.
             f.button = b.ref<engine::Button>();
             f.goToScene = "Target Scene";
         },
         false},
        {"win button",
         [](GameObject& c) {
             auto& b = shell::roundButton(c, "Back Button", "Go", {0, 0}, {300, 140}, shell::palette::grass);
             auto& w = c.add<WinButtonController>();
             w.winButton = b.ref<engine::Button>();
             w.backToScene = "Target Scene";
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shelltest::registerEmptyScene("Target Scene");
        // Built anew for each case: the case before ended in "Target Scene", so on a kept scene
        // the check below would pass without a tap.
        shelltest::ShellScene ui([&](GameObject& canvas, engine::Scene&) { c.build(canvas); });
        auto* game = GameService::Instance();
        ASSERT_TRUE(game);
        // Set before each tap so that both outcomes can be seen: the win button must turn it
        // false, and the other two must leave it true.
        game->game_win = true;
        EXPECT_EQ(ui.driver.click("Back Button"), "");
        ui.te.frames(1);
        EXPECT_EQ(ui.scene(), "Target Scene");
        auto* after = GameService::Instance();  // a service lives across scene loads
        ASSERT_EQ(after, game);
        EXPECT_EQ(after->game_win, !c.clearsWin);
    }
}

TEST(SceneButtonsTest, TheBackButtonIsInTheUpperLeftCornerAndBigEnough) {
    shelltest::ShellScene ui([](GameObject& canvas, engine::Scene&) { shell::addBackButton(canvas, "Main Menu"); });
    auto point = ui.driver.screenPointOf(*ui.find("Back Button"));
    ASSERT_TRUE(point);
    EXPECT_LT(point->x, 300.0f);
    // Screen y grows upward, so on a screen 1080 high the button's point must lie above 780 to be
    // near the top.
    EXPECT_GT(point->y, 1080.0f - 300.0f);
    auto& rt = static_cast<engine::RectTransform&>(ui.find("Back Button")->transform());
    EXPECT_GE(rt.width(), shell::kMinTouch);
    EXPECT_GE(rt.height(), shell::kMinTouch);
}

// The win screen waits hidden; a win shows it with its sound, and its tap clears the flag and
// goes back to the unit menu.
TEST(WinScreenTest, ShowsOnAWinAndLeavesForTheUnitMenu) {
    // The scene that the last tap loads must be registered under the name the win screen uses.
    shelltest::registerEmptyScene("Unit Menu");
    shelltest::ShellScene ui([](GameObject&, engine::Scene& scene) { shell::addWinScreen(scene); });
    auto* screen = ui.find(WinCanvasController::kObjectName);
    ASSERT_TRUE(screen);
    auto* controller = screen->get<WinCanvasController>();
    ASSERT_TRUE(controller && controller->win_button && controller->win_aud);
    EXPECT_FALSE(ui.driver.isActive("WinButton"));
    EXPECT_TRUE(controller->win_aud->clip()) << "the win sound is a built-in resource";

    // Capturing starts before gameWin() so that its log line is caught.
    engine::LogCapture log;
    auto* game = GameService::Instance();
    ASSERT_TRUE(game);
    game->gameWin();  // what a finished game calls
    EXPECT_TRUE(game->game_win);
    EXPECT_TRUE(log.containsExact("Game Win Called"));
    // The win screen is checked a frame after the flag is set, not straight after the call.
    ui.te.frames(1);
    EXPECT_TRUE(ui.driver.isActive("WinButton"));
    EXPECT_TRUE(controller->win_aud->isPlaying());

    ui.te.seconds(0.5f);  // the card has popped in
    EXPECT_EQ(ui.driver.click("Card"), "") << "a tap anywhere on the screen goes on";
    ui.te.frames(1);
    EXPECT_EQ(ui.scene(), "Unit Menu");
    EXPECT_FALSE(game->game_win) << "the next game must not start frozen";
}

namespace {
// An open prompt on an otherwise empty canvas, with a list of what its buttons ran. The scene is a
// member initialiser, so the canvas exists when the constructor body opens the prompt. The actions
// from say() keep a pointer to this object, so it must stay in place while the prompt can run
// them.
struct PromptScene {
    shelltest::ShellScene ui{[](GameObject&, engine::Scene&) {}};
    PopOverController* prompt = nullptr;
    std::vector<std::string> heard;
    PromptScene() {
        prompt = shell::openPopOver(*ui.canvas);
        ui.te.frames(1);
    }
    std::function<void()> say(const std::string& what) {
        return [this, what] { heard.push_back(what); };
    }
    std::string textUnder(const std::string& name) {
        auto* g = shell::findDescendant(prompt->gameObject(), name);
        auto* t = g ? g->getInChildren<engine::Text>(true) : nullptr;
        return t ? t->text() : "<none>";
    }
};
}  // namespace

TEST(PopOverTest, ShowsTheTextsAndRunsEachButtonsAction) {
    PromptScene s;
    ASSERT_TRUE(s.prompt);
    // A copy at the canvas, as its last child, covering it.
    EXPECT_EQ(s.prompt->gameObject().parent(), s.ui.canvas);
    EXPECT_EQ(s.prompt->gameObject().name(), "PopOver(Clone)");
    s.prompt->init("Are you sure you want to erase all ?", s.say("left"), s.say("right"), "No", "Yes");
    s.ui.te.frames(1);
    EXPECT_EQ(s.ui.driver.textOf("PopOverText"), "Are you sure you want to erase all ?");
    EXPECT_EQ(s.textUnder("Left_Button"), "No");
    EXPECT_EQ(s.textUnder("Right_Button"), "Yes");

    // Tapping right before left makes swapped actions show up as a wrong order. The second tap
    // also proves that a button does not close the prompt by itself.
    EXPECT_EQ(s.ui.driver.click("Right_Button"), "");
    EXPECT_EQ(s.ui.driver.click("Left_Button"), "");
    EXPECT_EQ(s.heard, (std::vector<std::string>{"right", "left"}));

    // A second init replaces the texts and the actions.
    s.prompt->init("Try again?", s.say("left 2"), s.say("right 2"), "Not now", "Again");
    s.ui.te.frames(1);
    EXPECT_EQ(s.ui.driver.textOf("PopOverText"), "Try again?");
    EXPECT_EQ(s.textUnder("Right_Button"), "Again");
    EXPECT_EQ(s.ui.driver.click("Right_Button"), "");
    // Only the last entry is compared, as the list still holds "right" and "left" from the first
    // round.
    EXPECT_EQ(s.heard.back(), "right 2");
}

TEST(PopOverTest, WithoutARightActionOneButtonSitsInTheMiddle) {
    PromptScene s;
    auto* left = shell::findDescendant(s.prompt->gameObject(), "Left_Button");
    // Read before init(), which moves the button: its x must change to the middle while its y
    // stays as it was.
    float yBefore = static_cast<engine::RectTransform&>(left->transform()).anchoredPosition().y;
    // The null right action is what selects the single-button form.
    s.prompt->init("The page was sent.", s.say("ok"), nullptr, "OK", "");
    s.ui.te.frames(1);
    EXPECT_FALSE(s.ui.driver.isActive("Right_Button"));
    auto point = s.ui.driver.screenPointOf(*left);
    ASSERT_TRUE(point);
    // 960 is the middle of a screen 1920 wide.
    EXPECT_NEAR(point->x, 960.0f, 0.5f);
    EXPECT_FLOAT_EQ(static_cast<engine::RectTransform&>(left->transform()).anchoredPosition().y, yBefore);
    EXPECT_EQ(s.ui.driver.click("Left_Button"), "");
    EXPECT_EQ(s.heard, std::vector<std::string>{"ok"});
}

TEST(PopOverTest, AnActionThatClosesThePromptDestroysIt) {
    PromptScene s;
    // A handle that turns false once the component is destroyed. The action captures it in place
    // of a raw pointer, and the test reads it afterwards to see that the prompt has gone.
    auto self = s.prompt->ref<PopOverController>();
    s.prompt->init(
        "Shall we go?", [self] { if (auto* p = self.get()) p->destory(); }, nullptr, "Yes", "");
    s.ui.te.frames(1);
    EXPECT_EQ(s.ui.driver.click("Left_Button"), "");
    s.ui.te.frames(1);
    EXPECT_FALSE(self);
    EXPECT_EQ(s.ui.canvas->find("PopOver(Clone)"), nullptr);
}

TEST(MyToggleTest, FlipsByWhatShowsOnScreen) {
    struct Case {
        bool parentOn, selfOn, selfAfter;
    };
    // Under a switched-off parent nothing shows, so the object itself is switched on.
    const Case cases[] = {{true, true, false}, {true, false, true}, {false, true, true}, {false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("parent ") + (c.parentOn ? "on" : "off") + ", self " + (c.selfOn ? "on" : "off"));
        shelltest::ShellScene ui([](GameObject&, engine::Scene&) {});
        auto& parent = ui.canvas->createChild("Parent");
        auto& panel = parent.createChild("Panel");
        // Hangs directly on the canvas, so the parent's state never hides it and each ToggleBoth()
        // simply flips it.
        auto& other = ui.canvas->createChild("Other");
        auto& toggle = ui.canvas->add<MyToggle>();
        toggle.ObjectToToggle = panel.ref();
        toggle.ObjectToToggle2 = other.ref();
        parent.setActive(c.parentOn);
        panel.setActive(c.selfOn);
        // With the parent off and the panel on, a plain flip of the panel's own flag would give
        // off. Nothing is showing, though, so the panel must end on.
        toggle.Toggle();
        EXPECT_EQ(panel.activeSelf(), c.selfAfter);
        EXPECT_TRUE(other.activeSelf());
        // The second object starts on and Toggle() leaves it so; this call turns it off, and the
        // one sent by name turns it on again.
        toggle.ToggleBoth();
        EXPECT_FALSE(other.activeSelf());
        EXPECT_TRUE(ui.canvas->sendMessage("ToggleBoth"));  // bound by name from controls
        EXPECT_TRUE(other.activeSelf());
    }
}
