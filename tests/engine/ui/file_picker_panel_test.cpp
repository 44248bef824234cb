// The in-app file picker driven as a user would: rows tapped by name, confirm, cancel, on a
// folder made for each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/FilePickerPanel.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// gtest builds a fresh object of this class for each test and runs TearDown before its destructor.
// The folder is therefore already deleted when the members go, in reverse order of declaration:
// picker first, then the scene in ui.
class FilePickerPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testkit::makeTempFolder("picker");
        fs::create_directories(fs::path(root) / "animals");
        fs::create_directories(fs::path(root) / "Zoo");
        // Names are picked so that one rule decides each case: ".hidden.png" has the right
        // extension and can be left out only for being hidden, "dog.PNG" differs only in case, and
        // "Zoo" would sort before "animals" by plain byte order.
        for (const char* f : {"bird.png", "song.mp3", ".hidden.png", "readme.txt", "animals/cat.png",
                              "animals/dog.PNG", "animals/notes.txt"})
            std::ofstream(fs::path(root) / f) << "x";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed delete through ec instead of throwing, so
        // leftovers on disk do not fail a test.
        fs::remove_all(root, ec);
    }

    // Results are compared as strings, so expected paths are joined and spelled by fs::path rather
    // than by hand.
    std::string at(const std::string& rel) const { return (fs::path(root) / rel).string(); }

    FilePickerRequest pngs(bool multiple = false) const {
        FilePickerRequest r;
        r.multiple = multiple;
        r.startFolder = root;
        r.extensions = {".png"};
        return r;
    }

    // Looks the panel up anew on each call, so no pointer outlives a closed panel; gives null when
    // no object of that name exists.
    FilePickerPanelView* view() const {
        auto* g = GameObject::findByName("FilePicker");
        return g ? g->get<FilePickerPanelView>() : nullptr;
    }

    // Dereferences view() unchecked: call it only while the panel is showing.
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (const auto& e : view()->entries()) names.push_back(e.name);
        return names;
    }

    std::string root;
    uitest::UiScene ui{[](GameObject&, Scene&) {}};
    FilePickerPanel picker;
};

// Counts the calls of the done callback and keeps the last result, so a test can tell one answer
// from two. The callback holds a plain this pointer, so the Answers object must stay in place
// until the operation has answered.
struct Answers {
    int calls = 0;
    FilePickerResult last;
    FilePickOperation::Done record() {
        return [this](const FilePickerResult& r) {
            ++calls;
            last = r;
        };
    }
};

}  // namespace

TEST_F(FilePickerPanelTest, ShowsTitleFolderFoldersFirstAndOnlyMatchingVisibleFiles) {
    auto op = picker.open(pngs());
    ui.te.frames(1);
    // ASSERT leaves the test here on null; the lines below dereference view() without a check.
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(ui.driver.textOf("FilePicker/Panel/Title"), "Load");
    EXPECT_EQ(ui.driver.textOf("Confirm/Text"), "Select");
    EXPECT_EQ(view()->folder(), fs::path(root).lexically_normal().string());
    // Folders first, case-insensitive order; hidden files and other kinds left out.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"animals", "Zoo", "bird.png"}));

    EXPECT_EQ(ui.driver.click("animals"), "");
    // Tapping a folder row goes into it and does not count as a choice. The operation stays open
    // through the moves down and up, as the last check of this test shows.
    EXPECT_EQ(view()->folder(), at("animals"));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"cat.png", "dog.PNG"}));  // the extension ignores case
    EXPECT_FALSE(ui.driver.isActive("bird.png"));
    EXPECT_EQ(ui.driver.click("Up"), "");
    // Back to the three rows of the start: animals, Zoo and bird.png.
    EXPECT_EQ(rowNames().size(), 3u);
    EXPECT_FALSE(op->isDone());
}

TEST_F(FilePickerPanelTest, SingleChoiceKeepsTheLastFileAndAnswersOnceOnConfirm) {
    Answers a;
    auto op = picker.open(pngs(), a.record());
    ui.te.frames(1);
    // Held across several taps, which works because the panel stays open until Confirm; it is not
    // used after that.
    auto* confirm = GameObject::findByName("Confirm")->get<Button>();
    EXPECT_FALSE(confirm->interactable()) << "nothing chosen yet";
    EXPECT_EQ(ui.driver.click("bird.png"), "");
    EXPECT_EQ(ui.driver.click("animals"), "");
    EXPECT_EQ(ui.driver.click("cat.png"), "");
    // bird.png was chosen first, in another folder. With multiple off, the later tap replaces it
    // instead of adding to it.
    EXPECT_EQ(view()->chosen(), std::vector<std::string>{at("animals/cat.png")});
    EXPECT_EQ(ui.driver.textOf("Status"), "cat.png");
    EXPECT_TRUE(confirm->interactable());

    EXPECT_EQ(ui.driver.click("Confirm"), "");
    // The answer is expected right after the tap, with no further frames run by the test; the
    // panel's objects are looked for only after two more frames.
    ASSERT_TRUE(op->isDone());
    EXPECT_TRUE(op->result().success);
    EXPECT_EQ(op->result().paths, std::vector<std::string>{at("animals/cat.png")});
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.last.paths, op->result().paths);
    ui.te.frames(2);
    EXPECT_EQ(GameObject::findByName("FilePicker"), nullptr);
    EXPECT_FALSE(picker.isOpen());
    // The next picker without a start folder opens where this one was confirmed.
    EXPECT_EQ(picker.lastFolder(), at("animals"));
}

TEST_F(FilePickerPanelTest, MultipleChoiceKeepsTheOrderChosenAcrossFoldersAndLetsFilesGo) {
    auto op = picker.open(pngs(true));
    ui.te.frames(1);
    EXPECT_EQ(ui.driver.click("animals"), "");
    EXPECT_EQ(ui.driver.click("dog.PNG"), "");
    EXPECT_EQ(ui.driver.click("cat.png"), "");
    // dog.PNG was tapped first and gets 1, although cat.png stands above it in the list: the badge
    // follows the order of tapping, not the order of rows.
    EXPECT_EQ(ui.driver.textOf("dog.PNG/Order"), "1");
    EXPECT_EQ(ui.driver.textOf("cat.png/Order"), "2");
    EXPECT_EQ(ui.driver.click("Up"), "");
    EXPECT_EQ(ui.driver.click("bird.png"), "");
    // Two files from animals and one from its parent: going to another folder keeps what was
    // chosen before.
    EXPECT_EQ(ui.driver.textOf("Status"), "3 files chosen");
    EXPECT_EQ(ui.driver.click("animals"), "");
    EXPECT_EQ(ui.driver.textOf("cat.png/Order"), "2") << "a folder shown again shows its chosen files";
    // A second tap on a chosen file removes it. The order dog, cat, bird becomes cat, bird, so
    // cat.png drops from 2 to 1, and the confirmed paths come out in that order.
    EXPECT_EQ(ui.driver.click("dog.PNG"), "");  // let go: the others move up
    EXPECT_FALSE(ui.driver.isActive("dog.PNG/Order"));
    EXPECT_EQ(ui.driver.textOf("cat.png/Order"), "1");

    EXPECT_EQ(ui.driver.click("Confirm"), "");
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(op->result().paths, (std::vector<std::string>{at("animals/cat.png"), at("bird.png")}));
}

TEST_F(FilePickerPanelTest, CancelEscapeAndALeftSceneAllAnswerNothingChosenOnce) {
    struct Case {
        const char* how;
    };
    for (Case c : {Case{"cancel"}, Case{"escape"}, Case{"scene"}}) {
        SCOPED_TRACE(c.how);
        Answers a;
        auto op = picker.open(pngs(true), a.record());
        ui.te.frames(1);
        // A file is chosen before each way out, so the empty paths checked below show that the
        // choice is dropped and not merely that none was made.
        EXPECT_EQ(ui.driver.click("bird.png"), "");
        if (std::string(c.how) == "cancel") {
            EXPECT_EQ(ui.driver.click("Cancel"), "");
        } else if (std::string(c.how) == "escape") {
            EXPECT_EQ(ui.driver.key("Escape"), "");
        } else {
            // Here nobody touches the dialog: loading another scene has to end the operation by
            // itself.
            SceneManager::registerScene("Elsewhere", [](Scene& s) { s.create("Other"); });
            ui.te.load("Elsewhere");
        }
        ui.te.frames(2);
        ASSERT_TRUE(op->isDone());
        EXPECT_FALSE(op->result().success);
        EXPECT_TRUE(op->result().paths.empty());
        // Checked after two more frames, so a late second call of the callback would be counted
        // too.
        EXPECT_EQ(a.calls, 1);
        EXPECT_FALSE(picker.isOpen());
        EXPECT_EQ(GameObject::findByName("FilePicker"), nullptr);
        // Only this case left the starting scene, so only it has to load "UiTest" again.
        if (std::string(c.how) == "scene") ui.te.load("UiTest");
    }
}

TEST_F(FilePickerPanelTest, ASecondOpenWhileOneShowsFailsAtOnceAndARoutineAwaitsTheAnswer) {
    Answers first, second;
    auto op1 = picker.open(pngs(), first.record());
    // The refusal comes before any frame runs: op2 is done and its callback has been called by the
    // time open returns, while op1 goes on waiting.
    auto op2 = picker.open(pngs(), second.record());
    EXPECT_TRUE(op2->isDone());
    EXPECT_FALSE(op2->result().success);
    EXPECT_EQ(second.calls, 1);
    EXPECT_FALSE(op1->isDone());

    // A routine waits for the dialog as for any operation.
    auto waited = std::make_shared<std::vector<std::string>>();
    GameObject* host = GameObject::findByName("Canvas");
    // The operation and the output list are passed as parameters, which the coroutine frame
    // copies. Captures would live in the lambda object, a temporary that is gone after this
    // statement while the routine is still waiting.
    host->add<Behaviour>().startCoroutine([](FilePickOperationPtr op, std::shared_ptr<std::vector<std::string>> out) -> Routine {
        co_await AsyncOperationPtr(op);
        *out = op->result().paths;
    }(op1, waited));
    ui.te.frames(1);
    EXPECT_EQ(ui.driver.click("bird.png"), "");
    EXPECT_EQ(ui.driver.click("Confirm"), "");
    // Gives the routine frames in which to resume and fill the list before it is read.
    ui.te.frames(2);
    EXPECT_EQ(*waited, std::vector<std::string>{at("bird.png")});

    // Closed: the next one opens.
    auto op3 = picker.open(pngs());
    EXPECT_FALSE(op3->isDone());
    EXPECT_TRUE(picker.isOpen());
}

TEST_F(FilePickerPanelTest, PresetNameIsChosenAndAMissingStartFolderFallsBack) {
    FilePickerRequest r = pngs();
    // The preset name is looked for in the start folder and counts as chosen without a tap, so
    // Confirm works straight away.
    r.fileName = "bird.png";
    r.extensions = {"PNG"};  // without the dot, upper case: the same filter
    auto op = picker.open(r);
    ui.te.frames(1);
    EXPECT_EQ(view()->chosen(), std::vector<std::string>{at("bird.png")});
    EXPECT_EQ(ui.driver.click("Confirm"), "");
    EXPECT_EQ(op->result().paths, std::vector<std::string>{at("bird.png")});
    ui.te.frames(1);

    // A start folder that is not there: the last confirmed folder.
    FilePickerRequest gone = pngs();
    gone.startFolder = at("no/such/folder");
    picker.open(gone);
    ui.te.frames(1);
    // The fallback is the root because bird.png was confirmed there a few lines above; the missing
    // path itself lies deeper, at no/such/folder.
    EXPECT_EQ(view()->folder(), fs::path(root).lexically_normal().string());
    // A folder that cannot be listed keeps the one shown, with a note and an error line.
    LogCapture log;
    // A file given as a folder is a sure way to make the listing fail. The capture has to exist
    // before this call to hear the error line.
    EXPECT_FALSE(view()->openFolder(at("bird.png")));
    EXPECT_EQ(view()->folder(), fs::path(root).lexically_normal().string());
    EXPECT_TRUE(log.contains("cannot open folder"));
    ui.te.frames(1);
    EXPECT_EQ(ui.driver.textOf("Status"), "This folder cannot be opened.");
}

TEST_F(FilePickerPanelTest, RowsAndButtonsAreLargeTargetsAboveEverythingElse) {
    // A button of the scene under the panel must not take the tap.
    int behind = 0;
    // Covers the whole 1920 x 1080 canvas, so any tap that slips through the panel or its backdrop
    // raises the counter.
    UiFactory::button(*GameObject::findByName("Canvas"), "Behind", "Behind", {0, 0}, {1920, 1080}).onClick.add([&] { ++behind; });
    picker.open(pngs());
    ui.te.frames(2);
    for (const char* name : {"Up", "Cancel", "Confirm", "animals", "bird.png"}) {
        SCOPED_TRACE(name);
        auto* g = GameObject::findByName(name);
        ASSERT_NE(g, nullptr);
        // The cast is unchecked and holds because the names listed are all UI objects. 120 canvas
        // units is the least height a tap target may have.
        EXPECT_GE(static_cast<RectTransform&>(g->transform()).rect().height, 120.0f);
    }
    EXPECT_EQ(ui.driver.clickAt(30, 30), "");  // the backdrop, outside the panel
    EXPECT_EQ(ui.driver.click("bird.png"), "");
    EXPECT_EQ(behind, 0);
}

// Does without the fixture because the render device has to exist before the scene and outlive it.
// The inner block ends the picker and the scene before the folder is deleted.
TEST(FilePickerPanelLook, DrawsThePanelOnTop) {
    RenderDeviceOptions o;
    o.mode = RenderMode::Headless;
    o.width = 1920;
    o.height = 1080;
    auto device = RenderDevice::create(o);
    ASSERT_TRUE(device) << "no offscreen GL";
    std::string root = testkit::makeTempFolder("picker_look");
    fs::create_directories(fs::path(root) / "Lesson pictures");
    for (const char* f : {"apple.png", "ball.png", "cat.png", "dog.png", "egg.png"}) std::ofstream(fs::path(root) / f) << "x";
    {
        uitest::UiScene ui([](GameObject& canvas, Scene&) {
            UiFactory::image(canvas, "Wall", {0, 0}, {1920, 1080}).setColor({0.2f, 0.6f, 0.9f, 1.0f});
        });
        RenderSystem::install(device.get());
        FilePickerPanel picker;
        FilePickerRequest r;
        r.multiple = true;
        r.startFolder = root;
        r.extensions = {".png"};
        picker.open(r);
        ui.te.frames(2);
        // Two files are tapped out of list order, so the picture shows rows in their chosen state.
        EXPECT_EQ(ui.driver.click("cat.png"), "");
        EXPECT_EQ(ui.driver.click("apple.png"), "");
        ui.te.frames(3);
        // The panel's cream beside the title, not the blue wall behind; the wall outside is dimmed.
        auto panel = device->readPixels(400, 1000, 1, 1);
        auto wall = device->readPixels(30, 30, 1, 1);
        ASSERT_EQ(panel.size(), 4u);
        ASSERT_EQ(wall.size(), 4u);
        // The wall colour has red 0.2 and green 0.6, about 51 and 153 of 255, so an uncovered wall
        // fails both checks.
        EXPECT_GT(panel[0], 230);
        EXPECT_GT(panel[1], 230);
        // Undimmed, the wall's blue is 0.9 x 255, about 230. The limit is 207, so the backdrop
        // must darken it visibly.
        EXPECT_LT(wall[2], 0.9f * 230);
        // Written to the build tree rather than the temp folder, so the picture remains after the
        // test.
        auto shot = fs::path(LUMORA_BINARY_DIR) / "tests" / "engine" / "ui" / "file_picker_panel.png";
        fs::create_directories(shot.parent_path());
        EXPECT_EQ(ui.driver.screenshot(shot.string()), "");
        RenderSystem::uninstall();
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
