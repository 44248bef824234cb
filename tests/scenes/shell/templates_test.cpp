/*
 * Builds the shell's widgets from their templates in a headless scene and checks what the menus
 * rely on: where buttons and texts sit, how they react to clicks, and how large they are. Each
 * test first makes a ShellScene, whose constructor resets the shared state, registers the widget
 * templates, runs the builder and lets one frame pass. Pointers set inside a builder are therefore
 * ready on the next line. The gallery test registers its own templates after that and then loads
 * its scene over the empty one.
 */
#include <string>

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellTemplates.h"

using engine::GameObject;

// The menus find the retry dialog's buttons by position; the template must have that shape.
TEST(ShellTemplatesTest, RetryDialogButtonsAreWhereTheMenusLook) {
    // Declared before the scene because the builder, which fills it in, runs inside the scene's
    // constructor.
    GameObject* dialog = nullptr;
    shelltest::ShellScene ui([&](GameObject& canvas, engine::Scene&) { dialog = &shell::addRetryDialog(canvas); });
    EXPECT_FALSE(dialog->activeSelf());
    auto buttons = shell::retryDialogButtons(*dialog);
    ASSERT_TRUE(buttons.cancel && buttons.retry);
    EXPECT_EQ(buttons.cancel->gameObject().name(), "CancelButton");
    EXPECT_EQ(buttons.retry->gameObject().name(), "RetryButton");

    // Retry's action is replaced each time the dialog opens; Cancel is bound once.
    int cancels = 0, retries = 0;
    buttons.cancel->onClick.add([&] { ++cancels; });
    // The second set must drop the first: one click then gives 1, where keeping both would give
    // 11.
    buttons.retry->onClick.set([&] { retries += 10; });
    buttons.retry->onClick.set([&] { ++retries; });
    // The dialog starts switched off, so it is shown and given a frame before the driver can click
    // in it.
    dialog->setActive(true);
    ui.te.frames(1);
    EXPECT_EQ(ui.driver.click("RetryButton"), "");
    EXPECT_EQ(ui.driver.click("CancelButton"), "");
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(cancels, 1);

    // An object with too few children gives two null buttons, not a crash or half a pair.
    GameObject& other = ui.canvas->createChild("Not a dialog");
    other.createChild("Only child");
    auto none = shell::retryDialogButtons(other);
    EXPECT_EQ(none.cancel, nullptr);
    EXPECT_EQ(none.retry, nullptr);
}

TEST(ShellTemplatesTest, SceneTitleShowsItsTitleInItsFirstText) {
    shelltest::ShellScene ui([](GameObject& canvas, engine::Scene&) { shell::addSceneTitle(canvas, "eReaders"); });
    auto* title = ui.find("Scene Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getInChildren<engine::Text>()->text(), "eReaders");
    // A scene writes its own title the same way.
    title->getInChildren<engine::Text>()->setText("School Lessons");
    EXPECT_EQ(ui.driver.textOf("Scene Title/Text"), "School Lessons");
}

// One look: every control of every widget is big enough for a child's finger, and every text is
// in the app font at a readable size.
TEST(ShellTemplatesTest, EveryControlIsALargeTouchTarget) {
    const char* paths[] = {shell::kPopOver,     shell::kTransition,  shell::kLoadingOverlay,
                           shell::kLoadingCircle, shell::kBackButton, shell::kRetryDialog,
                           shell::kSceneTitle,  shell::kTile,        shell::kWinScreen};
    shelltest::ShellScene ui([](GameObject&, engine::Scene&) {});
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        auto* copy = engine::Templates::instantiate(path, ui.canvas);
        ASSERT_TRUE(copy);
        ui.te.frames(1);
        for (auto* button : copy->getAllInChildren<engine::Button>(true)) {
            auto& rt = static_cast<engine::RectTransform&>(button->gameObject().transform());
            EXPECT_GE(rt.width(), shell::kMinTouch) << button->gameObject().name();
            EXPECT_GE(rt.height(), shell::kMinTouch) << button->gameObject().name();
        }
        for (auto* text : copy->getAllInChildren<engine::Text>(true)) {
            EXPECT_EQ(text->font(), nullptr) << "the app font, " << text->gameObject().name();
            // Only fixed sizes are really tested: a text that sizes itself is counted as 24 and
            // passes, while a fixed 20 would fail.
            EXPECT_GE(text->autoSize() ? 24.0f : text->fontSize(), 24.0f) << text->gameObject().name();
        }
        // Removed, with a frame to go by, so the next widget is measured on an empty canvas.
        engine::destroy(copy);
        ui.te.frames(1);
    }
}

TEST(ShellTemplatesTest, TilesTakeTheirCellFromTheGrid) {
    GameObject* tile = nullptr;
    shelltest::ShellScene ui([&](GameObject& canvas, engine::Scene&) {
        tile = &shell::addTile(canvas, "Tile_cat", "cat", shell::palette::coral);
    });
    EXPECT_EQ(ui.driver.textOf("Tile_cat/Text"), "cat");
    EXPECT_EQ(tile->get<engine::Image>()->color(), shell::palette::coral);
    auto& rt = static_cast<engine::RectTransform&>(tile->transform());
    // Stands in for a grid giving the tile its cell: at 500 wide the text should be 500 * 0.84 =
    // 420.
    rt.setSizeDelta({500, 400});
    ui.te.frames(1);
    auto& text = static_cast<engine::RectTransform&>(tile->find("Text")->transform());
    EXPECT_NEAR(text.width(), 500 * 0.84f, 0.01f);  // parts sit by fractions of the tile
}

TEST(ShellGalleryTest, OpensWithAPromptOverTheGrid) {
    shelltest::ShellScene ui([](GameObject&, engine::Scene&) {});
    registerShellTemplates();
    ASSERT_TRUE(ui.te.load(kShellGalleryScene));
    ui.te.frames(2);
    EXPECT_EQ(ui.driver.textOf("PopOverText"), "Shall we play with letters today?");
    EXPECT_EQ(ui.find("Grid")->childCount(), 12);
    EXPECT_EQ(ui.driver.click("Left_Button"), "");
    ui.te.frames(1);
    // The tile lies under the prompt, so the click reaches it only if the answer above closed the
    // prompt.
    EXPECT_EQ(ui.driver.click("Tile_sun"), "") << "the prompt has gone";
}
