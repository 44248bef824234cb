// Node types to scenes, and the pre-loading scene over a fixture lesson in the store.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "services/PreLoadingController.h"
#include "services/RetryDownloadController.h"
#include "services/ServiceScenes.h"

using engine::Json;
using engine::SceneManager;
namespace files = engine::files;

namespace {

// The fixture lesson is copied to this number, and play() uses it unless a test names another
// lesson.
constexpr int kLesson = 10;

// Every node type, and values around the table: the scene it opens; "Unit Menu" (with the
// "not ready" flag) for the types that have none.
std::string expectedScene(int type) {
    // Written out apart from the service's own table, so a change to a type there has to be
    // repeated here before the tests pass.
    switch (type) {
        case 1: return "Video";
        case 2: return "Reader Scene";
        case 3: return "WorksheetScene";
        case 4: return "Song";
        case 5: return "SeaSawMaster PictureToPicture";
        case 6: return "MemoryTestScene";
        case 7: return "Pattern Sequencing";
        case 8: return "ShutterClick";
        case 9: return "BathTimeBubbles";
        case 10: return "SpellTheWord";
        case 11: return "LetterTracingPreloading";
        case 12: return "FeedTheSharkSerliazationScene";
        case 13: return "StreamedVideo";
        case 14: return "Unscramble";
        case 15: return "InteractiveVideo";
        case 16: return "FlashCard";
        case 20: return "IdentifyTheShapeAndColor";
        case 23: return "01-Image-To-Image";
        case 32: return "HiddenObjectPreloading";
        case 38: return "WhackASoundScene";
        case 40: return "ListenAndSpellScene";
        case 41: return "SpotTheWord";
        case 43: return "TapStarScene";
        case 45: return "SortTheBlendsScene";
        case 46: return "MissingBlendScene";
        case 47: return "RolePlayScene";
        case 48: return "YogaScene";
        case 49: return "YogaScene";
        case 50: return "DanceScene";
        case 51: return "RhythmicScene";
        // Covers the gaps in the numbering, such as 17 to 19, as well as values outside it, such
        // as -1, 0 and 52.
        default: return "Unit Menu";
    }
}

// For these types pre-loading reads no words and leaves dContainer as it was. Type 2, the reader,
// is not among them.
bool isMedia(int type) { return type == 1 || type == 4 || type == 13 || type == 15; }

// Fixture that runs the real pre-loading scene over files on disk. play() drives one activity from
// start to end, and words() and unitMenuMessage() read what it left behind.
class PreLoading : public gametest::GameServiceTest {
protected:
    void SetUp() override {
        // The scenes must be registered before the first load, since play() opens them by name.
        registerServiceScenes();
        SceneManager::registerScene("Menu", [](engine::Scene& s) { s.create("Menu"); });
        // Each test gets its own copy in the store, so a test may overwrite config.json without
        // touching the fixture in the source tree.
        ASSERT_TRUE(files::copyTree(std::string(LUMORA_SOURCE_DIR) + "/tests/fixtures/game/lesson",
                                    GameService::getResourceFolderPath(kLesson)));
        ASSERT_TRUE(te.load("Menu"));
    }

    // What a menu does for an activity: set the node, open the pre-loading scene; then wait
    // until the scene it leads to has opened.
    std::string play(int nodeId, int type, int lesson = kLesson) {
        // The activity reaches the pre-loading scene through this member and not through an
        // argument, so it has to be set before the load. The parent node is the lesson whose
        // configuration gets read.
        game().current_game_object = Json{{"id", nodeId}, {"parent_node_id", lesson}, {"type", type}, {"name", "x"}};
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(te.load(PreLoadingController::kSceneName));
        // Waits for whatever scene comes next, not for the expected one, so a wrong target shows
        // up in the caller's comparison. If the limit runs out, the name returned is still that of
        // the pre-loading scene.
        EXPECT_TRUE(te.runUntil([] { return SceneManager::activeSceneName() != PreLoadingController::kSceneName; }, 5.0f))
            << "node " << nodeId << " type " << type;
        te.frames(1);  // the opened scene starts
        return SceneManager::activeSceneName();
    }
    // Copies only the words, in list order, so that one comparison checks content, order and count
    // together.
    std::vector<std::string> words() {
        std::vector<std::string> out;
        for (const auto& d : game().dContainer) out.push_back(d.word);
        return out;
    }
    std::string unitMenuMessage() {
        auto* m = te.find("Canvas/Message");
        // The marker text makes a test on the wrong scene fail with a readable message instead of
        // following a null pointer.
        return m ? m->get<engine::Text>()->text() : "<no unit menu>";
    }
};

TEST_F(PreLoading, NodeTypeTable) {
    // The range runs past both ends of the table, which spans 1 to 51.
    for (int type = -1; type <= 52; ++type) {
        // Cleared in each round, since a flag left over from one type without a scene would hide a
        // missing one at the next.
        game().game_Not_Ready = false;
        EXPECT_EQ(game().getGameSceneNumber(type), expectedScene(type)) << type;
        EXPECT_EQ(game().game_Not_Ready, expectedScene(type) == "Unit Menu") << type;
    }
}

TEST_F(PreLoading, EveryNodeTypeOpensItsSceneEndToEnd) {
    for (int type = -1; type <= 52; ++type) {
        // The previous activity's words, which the media nodes leave in place.
        game().dContainer = {GameService::dataContainer{"before", nullptr, nullptr}};
        // The node stays 1001 for all types, so any difference in the words comes from the type
        // alone.
        std::string opened = play(1001, type);
        EXPECT_EQ(opened, expectedScene(type)) << type;
        if (isMedia(type)) {
            EXPECT_EQ(words(), std::vector<std::string>{"before"}) << type << " reads no words";
        } else {
            // "before" must be gone: the activity's words replace the old list and are not added
            // to it.
            EXPECT_EQ(words(), (std::vector<std::string>{"cat", "hat", "sun"})) << type;
        }
        if (opened == "Unit Menu") {
            EXPECT_EQ(unitMenuMessage(), "Game not ready yet.\n") << type;
            // Otherwise the message would turn up again the next time the menu opens.
            EXPECT_FALSE(game().game_Not_Ready) << "the unit menu clears it";
        } else {
            // A stand-in offers the way back.
            auto* back = te.find("Canvas/Back Button");
            ASSERT_NE(back, nullptr) << opened;
            // The way back leads to the unit menu and not to "Menu", where the fixture started.
            back->get<engine::Button>()->press();
            te.frames(2);
            EXPECT_EQ(SceneManager::activeSceneName(), "Unit Menu") << opened;
        }
    }
}

TEST_F(PreLoading, WordsLoadInOrderWithTheirLastPictureAndSound) {
    ASSERT_EQ(play(1001, 41), "SpotTheWord");
    const auto& d = game().dContainer;
    ASSERT_EQ(words(), (std::vector<std::string>{"cat", "hat", "sun"}));
    // Both are checked before the lines below follow the pointers.
    ASSERT_TRUE(d[0].sprite && d[0].sound);
    EXPECT_EQ(d[0].sprite->rect().width, 4);
    EXPECT_EQ(d[0].sprite->pivot(), glm::vec2(0.5f, 0.5f));
    EXPECT_TRUE(d[0].sound->streamed());
    ASSERT_TRUE(d[1].sprite && d[1].sound) << "\"type\" \"3\" as text is a sound";
    EXPECT_EQ(d[1].sprite->rect().width, 3) << "the second picture wins";
    ASSERT_TRUE(d[2].sprite);
    EXPECT_FALSE(d[2].sound) << "a word with a picture only is kept";

    // The next activity replaces the list.
    ASSERT_EQ(play(1005, 43), "TapStarScene");
    // Appending would give five words here instead of two.
    EXPECT_EQ(words(), (std::vector<std::string>{"sun", "cat"}));

    // No "word_list": no words, not the previous activity's.
    ASSERT_EQ(play(1002, 41), "SpotTheWord");
    EXPECT_TRUE(words().empty());
}

TEST_F(PreLoading, EntriesWithoutTheirMembersAreSkipped) {
    // Opened before play() so that it sees everything logged while the words load.
    engine::LogCapture log;
    ASSERT_EQ(play(1004, 41), "SpotTheWord");
    // One incomplete entry must not cost the activity its good ones: two words are dropped and
    // "box" stays, even though two of its own files are skipped.
    ASSERT_EQ(words(), std::vector<std::string>{"box"});
    EXPECT_TRUE(game().dContainer[0].sprite && game().dContainer[0].sound);
    EXPECT_EQ(log.count("Skipped word"), 2) << "no \"file_list\", no \"id\"";
    EXPECT_EQ(log.count("Skipped a file of word \"box\""), 2) << "no \"type\", a \"type\" that is no number";
}

TEST_F(PreLoading, LoadFailuresGoBackToTheUnitMenu) {
    // This successful run fills dContainer with cat, hat and sun, which the loop then expects to
    // find untouched after each failure.
    ASSERT_EQ(play(1001, 41), "SpotTheWord");
    struct Case {
        const char* what;
        int node, type, lesson;
    };
    // The last case is a media type. It reads no words, yet it still fails without the lesson's
    // configuration.
    const Case cases[] = {
        {"a sound file that is missing", 1003, 41, kLesson},
        {"a sound that does not decode", 1006, 41, kLesson},
        {"a lesson without config.json", 1001, 41, 99},
        {"a video of a lesson without config.json", 1001, 13, 99},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        // A failure does not strand the player in the pre-loading scene. It ends in the unit menu
        // with a message that differs from the one for a type without a scene.
        EXPECT_EQ(play(c.node, c.type, c.lesson), "Unit Menu") << c.what;
        EXPECT_EQ(unitMenuMessage(), "Error in loading asset\n") << c.what;
        EXPECT_FALSE(game().file_Not_Ready) << c.what << ": the unit menu clears it";
        EXPECT_EQ(words(), (std::vector<std::string>{"cat", "hat", "sun"})) << c.what << ": the words stay";
        EXPECT_TRUE(log.contains("Pre-loading stopped")) << c.what;
    }
    // A corrupt configuration is the same as a missing one.
    ASSERT_TRUE(files::writeText(GameService::getResourceFolderPath(kLesson) + "/config.json", "{\"game_list\": ["));
    // Comes after the loop because it overwrites the config.json that the cases with kLesson rely
    // on.
    EXPECT_EQ(play(1001, 41), "Unit Menu");
}

TEST_F(PreLoading, RealScenesAreNotReplacedByStandIns) {
    SceneManager::registerScene("SpotTheWord", [](engine::Scene& s) { s.create("The real game"); });
    registerServiceScenes();
    ASSERT_EQ(play(1001, 41), "SpotTheWord");
    EXPECT_NE(te.find("The real game"), nullptr);
}

// A win screen as the scene layer makes it: found by name, told by name.
struct WinScreen : engine::Behaviour {
    int wins = 0;
    void awake() override {
        // The handler receives the component as its base type, hence the cast. Returning nullopt
        // hands back no routine to run.
        expose("gameWin", [](engine::Component& self, const engine::Value&) -> std::optional<engine::Routine> {
            ++static_cast<WinScreen&>(self).wins;
            return std::nullopt;
        });
    }
};

TEST_F(PreLoading, GameWinTellsTheWinScreen) {
    {
        engine::LogCapture log;
        game().gameWin();
        // The win is recorded even when the scene has no screen to show it. The gap is only
        // logged.
        EXPECT_TRUE(game().game_win);
        EXPECT_TRUE(log.contains("has no \"Canvas - WinScreen\""));
    }
    SceneManager::registerScene("Won", [](engine::Scene& s) { s.create("Canvas - WinScreen").add<WinScreen>(); });
    ASSERT_TRUE(te.load("Won"));
    // Reset so that the check after the second call proves that this call set it.
    game().game_win = false;
    game().gameWin();
    EXPECT_TRUE(game().game_win);
    // Exactly one, so a single win is not announced twice.
    EXPECT_EQ(te.find("Canvas - WinScreen")->get<WinScreen>()->wins, 1);
}

TEST_F(PreLoading, RetryDialogButtonsAreWiredAndDoNothing) {
    SceneManager::registerScene("Retry", [](engine::Scene& s) {
        auto& canvas = engine::UiFactory::canvas(s, "Canvas").gameObject();
        auto& c = canvas.add<RetryDownloadController>();
        // The controller gets its buttons as references set from outside, here while the scene is
        // being built and before any frame runs.
        c.cancelButton = engine::UiFactory::button(canvas, "Cancel", "Cancel", {-200, 0}).ref<engine::Button>();
        c.retryButton = engine::UiFactory::button(canvas, "Retry", "Retry", {200, 0}).ref<engine::Button>();
    });
    ASSERT_TRUE(te.load("Retry"));
    te.frames(1);
    // One listener after the first frame shows that the controller attached itself, and did so
    // only once.
    EXPECT_EQ(te.find("Cancel")->get<engine::Button>()->onClick.size(), 1u);
    te.find("Cancel")->get<engine::Button>()->press();
    te.find("Retry")->get<engine::Button>()->press();
    te.frames(1);
    // Pressing either button must leave the dialog's scene open.
    EXPECT_EQ(SceneManager::activeSceneName(), "Retry");
}

}  // namespace
