/*
 * Drives toasts through ToastMessageTool on a scene's canvas and checks their colour, life, tap
 * behaviour and replacement. The tool holds a handle to the toast on show; the handle turns false
 * when that object is destroyed, so tests keep a copy of it to follow one toast while the tool
 * moves on to the next. Time is moved on through the test engine's frames and seconds calls.
 */
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ToastMessageController.h"
#include "services/ToastMessageTool.h"

using engine::GameObject;
using engine::Scene;
using engine::SceneManager;
using TYPE = ToastMessageTool::TYPE;

namespace {

class ToastTest : public ServiceTest {
protected:
    void SetUp() override {
        auto withCanvas = [](Scene& s) { s.create("Canvas").add<engine::Canvas>(); };
        SceneManager::registerScene("Menu", withCanvas);
        SceneManager::registerScene("Other", withCanvas);
        ASSERT_TRUE(te.load("Menu"));
        tool = ToastMessageTool::Instance();
        ASSERT_NE(tool, nullptr);
    }
    GameObject* canvas() { return te.find("Canvas"); }
    ToastMessageController* controller() {
        // Null when no toast is on show.
        return tool->toast ? tool->toast->get<ToastMessageController>() : nullptr;
    }
    int toastsOnCanvas() {
        int n = 0;
        // A destroyed toast can still be among the children, so it is left out of the count.
        for (auto& c : canvas()->children())
            if (!c->isDestroyed() && c->get<ToastMessageController>()) ++n;
        return n;
    }

    ToastMessageTool* tool = nullptr;
};

struct KindCase {
    int type;
    int length;  // characters of the message
    ToastColor color;
    float life;
    bool tapDismisses;
};

TEST_F(ToastTest, EachKindHasItsColourLifeAndTapRule) {
    // In these rows the kinds other than LOADING live 5 s plus one second for each full five
    // characters: 4 give 5 + 0 = 5, 23 give 5 + 4 = 9 and 40 give 5 + 8 = 13. LOADING gets 60 s at
    // 40 characters. Kinds 7 and -1 match no named type and come out white, with the ordinary life
    // and tap rule.
    const KindCase cases[] = {
        {TYPE::INFO, 4, {102, 204, 255, 255}, 5.0f, true},
        {TYPE::INFO, 23, {102, 204, 255, 255}, 9.0f, true},
        {TYPE::ERROR, 40, {255, 0, 0, 255}, 13.0f, true},
        {TYPE::SUCCESS, 23, {46, 204, 113, 255}, 9.0f, true},
        {TYPE::LOADING, 40, {102, 204, 255, 255}, 60.0f, false},
        {7, 4, {255, 255, 255, 255}, 5.0f, true},
        {-1, 40, {255, 255, 255, 255}, 13.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.type) + ", " + std::to_string(c.length) + " characters");
        std::string message(c.length, 'x');

        // Left alone, it lives exactly its time.
        tool->showInfo(canvas(), message, c.type);
        ASSERT_NE(controller(), nullptr);
        EXPECT_EQ(controller()->color(), c.color);
        EXPECT_EQ(controller()->message(), message);
        // What shows: the panel in the kind's colour, the message in the toast's text.
        auto* panel = tool->toast->get<engine::Image>();
        auto* text = tool->toast->getInChildren<engine::Text>(true);
        ASSERT_TRUE(panel && text);
        EXPECT_EQ(panel->color().toColor32(), c.color);
        EXPECT_EQ(text->text(), message);
        EXPECT_FLOAT_EQ(controller()->lifeSeconds(), c.life);
        auto shown = tool->toast;
        // The two steps bracket the end of life: 0.1 s before it the toast must be there, 0.1 s
        // after it the toast must be gone.
        te.seconds(c.life - 0.1f);
        EXPECT_TRUE(shown) << "gone too early";
        te.seconds(0.2f);
        EXPECT_FALSE(shown) << "still there after its time";

        // Tapped.
        tool->showInfo(canvas(), message, c.type);
        shown = tool->toast;
        controller()->onClick();
        EXPECT_EQ(static_cast<bool>(shown), !c.tapDismisses);
        // Clears the LOADING toast that the tap left up; for the other kinds the toast is already
        // gone and there is nothing to remove.
        tool->hideToast();
        te.frames(1);
        EXPECT_EQ(toastsOnCanvas(), 0);
    }
}

// A real tap on the toast, through input and the event system, reaches its button.
TEST_F(ToastTest, ATapOnTheToastDismissesAllButLoading) {
    auto tapToast = [&] {
        te.frames(1);  // laid out and drawn once
        auto& rect = tool->toast->transform();
        // The rect's position is used unchanged as the pointer position, so the tap lands where
        // the toast is placed.
        glm::vec2 at(rect.position());
        engine::Input::injectMouseDown(at);
        // Press and release fall in separate frames, so the input system sees a down and then an
        // up.
        te.frames(1);
        engine::Input::injectMouseUp(at);
        te.frames(1);
    };
    tool->showErr(canvas(), "Failed to connect to server.");
    auto shown = tool->toast;
    tapToast();
    EXPECT_FALSE(shown);

    tool->showLoading(canvas(), "Downloading...");
    shown = tool->toast;
    tapToast();
    EXPECT_TRUE(shown);
}

TEST_F(ToastTest, LifeCountsCharactersNotBytes) {
    tool->showErr(canvas(), "请输入有效的手机号码请输入有效的手机号码");  // 20 characters, 60 bytes
    // 5 + 20 / 5 = 9; counting the 60 bytes would give 5 + 12 = 17.
    EXPECT_FLOAT_EQ(controller()->lifeSeconds(), 9.0f);
}

TEST_F(ToastTest, ShowingAgainReplacesTheToastOnShow) {
    tool->showInfo(canvas(), "first");
    auto first = tool->toast;
    tool->showSuccess(canvas(), "second");
    // Checked with no frame in between: the old toast ends within the call itself.
    EXPECT_FALSE(first);
    ASSERT_NE(controller(), nullptr);
    EXPECT_EQ(controller()->message(), "second");
    te.frames(1);
    EXPECT_EQ(toastsOnCanvas(), 1);

    // The first toast's 5 s timer must not take the second (6 s) one with it.
    te.seconds(5.5f);
    EXPECT_TRUE(tool->toast);
}

TEST_F(ToastTest, LoadingIgnoresTapsAndGoesWithHideLoading) {
    tool->showLoading(canvas(), "Downloading...");
    auto loading = tool->toast;
    controller()->onClick();
    // Well inside the 60 s life, so a toast missing here would be the tap's doing.
    te.seconds(30.0f);
    ASSERT_TRUE(loading);
    tool->hideLoading();
    EXPECT_FALSE(loading);
    EXPECT_FALSE(tool->toast);
    tool->hideLoading();  // nothing on show: no effect
}

TEST_F(ToastTest, ToastGoesWithItsCanvasScene) {
    tool->showInfo(canvas(), "Checking for updates");
    auto shown = tool->toast;
    ASSERT_TRUE(te.load("Other"));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(tool->toast);
    // canvas() now finds the new scene's canvas, and the tool must still work after its toast went
    // with the old one.
    tool->showInfo(canvas(), "Loading");
    EXPECT_TRUE(tool->toast);
}

TEST_F(ToastTest, NoCanvasIsAnErrorNotACrash) {
    engine::LogCapture logs;
    tool->showInfo(nullptr, "lost");
    EXPECT_FALSE(tool->toast);
    EXPECT_TRUE(logs.contains("no canvas")) << logs.text();
}

}  // namespace
