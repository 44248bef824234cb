// Spot the word played on the virtual clock through the real scene: taps go through the input
// system to the game's picking, and the sounds a child hears are followed in order.
#include <gtest/gtest.h>

#include <algorithm>

#include "LessonFixture.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/UiTestDriver.h"
#include "services/Singleton.h"
#include "word_games/common/GameAudio.h"
#include "word_games/common/WordGameScenes.h"
#include "word_games/spot_the_word/GameLogicSpotTheWord.h"

using namespace engine;

namespace {

class SpotTheWord : public ::testing::Test {
protected:
    void SetUp() override {
        resetSingletonsForTests();
        // No sound device is opened, so the tests also run on a machine without one; what is heard
        // is followed through soundStarted.
        AudioOptions audio;
        audio.openDevice = false;
        AudioSystem::init(audio);
        // Fixes the shuffle so that a failure repeats. The tests still ask slotOf where a picture
        // landed, so they do not depend on this seed.
        Random::seed(11);
        registerWordGames();
        SceneManager::registerScene("Elsewhere", [](Scene& s) { s.create("Nothing"); });
        tap = wordgames::soundStarted().add([this](const std::string& n) {
            auto slash = n.find_last_of('/');
            heard.push_back(slash == std::string::npos ? n : n.substr(slash + 1));
        });
    }
    // The listener holds a pointer to this fixture and must not outlive it.
    void TearDown() override { wordgames::soundStarted().remove(tap); }

    // A failed assertion in here leaves only this helper, not the test that called it.
    void open() {
        ASSERT_TRUE(te.load("SpotTheWord"));
        te.frames(1);
        game = GameLogicSpotTheWord::instance;
        ASSERT_TRUE(game);
    }
    // Up to the moment a picture may be chosen.
    void untilChoice() { ASSERT_TRUE(te.runUntil([&] { return game->pOKToClick; }, 20.0f)); }
    // Turns a candidate into the slot it was shuffled to. Candidate 0 is the right word, 1 and 2
    // are the distractors; with pointers 2,0,1 the right word is in slot 1. Gives -1 if no slot
    // has it.
    int slotOf(int candidate) const {
        for (int s = 0; s < 3; ++s)
            if (game->pOptionPointers[static_cast<std::size_t>(s)] == candidate) return s;
        return -1;
    }
    // A missing object or one without an Animator gives an empty name, so the comparison fails
    // instead of the test crashing.
    std::string state(const std::string& object) {
        auto* g = te.find(object);
        return g && g->get<Animator>() ? g->get<Animator>()->currentState().name : "";
    }
    bool active(const std::string& name) { return driver.isActive(name); }
    // Looks only at sounds from the given position on. Tests note the length of heard before an
    // action, so that an earlier sound of the same name does not count.
    bool heardSince(std::size_t from, const std::string& name) const {
        for (std::size_t i = from; i < heard.size(); ++i)
            if (heard[i] == name) return true;
        return false;
    }
    std::string textOf(const std::string& name) { return driver.textOf(name).value_or("<none>"); }

    testkit::TestEngine te;
    UiTestDriver driver;
    Ref<GameLogicSpotTheWord> game;
    std::vector<std::string> heard;
    int tap = 0;
};

TEST_F(SpotTheWord, RightAnswerPlaysTheWordPartByPartThenOffersPlayAgain) {
    wordtest::writeCatLesson();
    open();
    EXPECT_EQ(heard, std::vector<std::string>{"instruction.ogg"});
    untilChoice();
    // The pipe came down with the family; Jorvo dropped out of it; three pictures stand ready.
    EXPECT_EQ(heard, (std::vector<std::string>{"instruction.ogg", "pipe.ogg", "at.ogg", "drop.ogg"}));
    EXPECT_EQ(textOf("Pipe1/QuestionText"), "-at");
    for (int s = 0; s < 3; ++s) EXPECT_TRUE(active("Option_" + std::to_string(s) + "/PicHolder"));
    EXPECT_EQ(game->pQuesionList[0][0], "cat");

    const int right = slotOf(0);
    // Indexed by slot from left to right, so slot 0 needs the jump to the left.
    const char* jumps[] = {"JumpLeft", "JumpFront", "JumpRight"};
    std::size_t mark = heard.size();
    // An empty answer from click means that the tap went through.
    ASSERT_EQ(driver.click("Option_" + std::to_string(right)), "");
    EXPECT_EQ(game->pOptionClicked, right);
    // Picking closes within the tap itself, before a frame has run, so a quick second tap cannot
    // choose another picture.
    EXPECT_FALSE(game->pOKToClick);
    te.frames(2);
    EXPECT_EQ(state("Jorvo"), jumps[right]);
    EXPECT_TRUE(heardSince(mark, "jump.ogg"));

    // The jump takes 1.1 s: then the right sound, the manhole lights up, the pipe rises.
    te.seconds(1.15f);
    EXPECT_TRUE(heardSince(mark, "correct.ogg"));
    // Manholes are numbered from 1 and slots from 0: slot 2 belongs to ManHole3.
    EXPECT_EQ(state("ManHole" + std::to_string(right + 1)), "Correct");
    EXPECT_TRUE(active("wordPanel"));
    EXPECT_EQ(textOf("wordPanel/WordPanelText"), "cat");

    // Moved up past the right-answer sound, so the list compared below holds just the word's
    // playback.
    mark = heard.size();
    te.seconds(1.1f);
    EXPECT_EQ(std::vector<std::string>(heard.begin() + static_cast<long>(mark), heard.end()),
              (std::vector<std::string>{"c.ogg"}));
    // A tap on the word while it plays does not start it again.
    ASSERT_EQ(driver.click("wordPanel"), "");
    // A restarted playback would have put a second c.ogg into the list.
    EXPECT_EQ(std::count(heard.begin() + static_cast<long>(mark), heard.end(), std::string("c.ogg")), 1);
    auto* word = te.find("wordPanel/WordPanelText")->get<WorldText>();
    // While part 0 sounds, its letter is red and the next one still has the base colour.
    EXPECT_EQ(word->characterInfo(0).colors[0], (Color32{255, 0, 0, 255}));
    EXPECT_EQ(word->characterInfo(1).colors[0], (Color32{0, 0, 0, 255}));

    // Only after the word's own sound has ended does the pass end: one question, so Play Again.
    ASSERT_TRUE(te.runUntil([&] { return heardSince(mark, "cat.ogg"); }, 5.0f));
    const float catLength = wordtest::clipSeconds(wordtest::media("words/cat.ogg"));
    EXPECT_EQ(std::vector<std::string>(heard.begin() + static_cast<long>(mark), heard.end()),
              (std::vector<std::string>{"c.ogg", "at.ogg", "cat.ogg"}));
    // Stops 0.1 seconds before the word ends; the 0.15 seconds that follow carry the clock 0.05
    // past it, which pins the button to the end of the sound.
    te.seconds(catLength - 0.1f);
    EXPECT_FALSE(active("ButtonPlayAgain"));
    te.seconds(0.15f);
    EXPECT_TRUE(active("ButtonPlayAgain"));
    EXPECT_FALSE(active("ButtonNext"));

    // A tap on the word plays it again; Play Again starts a new pass with the instruction.
    mark = heard.size();
    ASSERT_EQ(driver.click("wordPanel"), "");
    te.frames(3);
    EXPECT_TRUE(heardSince(mark, "c.ogg"));
    // Tapped while the word is being replayed. No frame runs before the checks, so the panel, the
    // manhole and the new instruction must have changed within the click.
    ASSERT_EQ(driver.click("ButtonPlayAgain"), "");
    EXPECT_FALSE(active("wordPanel"));
    EXPECT_EQ(state("ManHole" + std::to_string(right + 1)), "Closed");
    EXPECT_TRUE(heardSince(mark, "instruction.ogg"));
    EXPECT_EQ(game->pQuestionPtr, 0);
}

TEST_F(SpotTheWord, WrongAnswerSendsJorvoBackUpToTryAgain) {
    wordtest::writeCatLesson();
    open();
    untilChoice();
    // Candidate 1 is a distractor, whichever slot it landed in.
    const int wrong = slotOf(1);
    std::size_t mark = heard.size();
    ASSERT_EQ(driver.click("Option_" + std::to_string(wrong)), "");
    te.frames(2);
    const char* jumps[] = {"JumpLeft", "JumpFront", "JumpRight"};
    EXPECT_EQ(state("Jorvo"), jumps[wrong]);

    te.seconds(1.15f);
    EXPECT_TRUE(heardSince(mark, "wrong.ogg"));
    EXPECT_FALSE(heardSince(mark, "correct.ogg"));
    // Jorvo stays out of sight for the length of the pause.
    EXPECT_FALSE(active("Jorvo"));
    EXPECT_FALSE(active("wordPanel"));

    // A one-second pause, then Jorvo is back at the top and drops again.
    mark = heard.size();
    // Counted from the tap, this is 1.95 seconds: the jump ended at 1.1, so the pause lasts until
    // about 2.1. The next 0.3 seconds lead to 2.25, just past it.
    te.seconds(0.8f);
    EXPECT_FALSE(active("Jorvo"));
    te.seconds(0.3f);
    EXPECT_TRUE(active("Jorvo"));
    EXPECT_EQ(state("Jorvo"), "Idle");
    EXPECT_TRUE(heardSince(mark, "drop.ogg"));
    // Jorvo is visible again but still dropping, and a picture cannot be chosen until he has
    // landed.
    EXPECT_FALSE(game->pOKToClick);
    untilChoice();

    // The same picture may be chosen again.
    mark = heard.size();
    ASSERT_EQ(driver.click("Option_" + std::to_string(wrong)), "");
    te.seconds(1.2f);
    EXPECT_TRUE(heardSince(mark, "wrong.ogg"));
}

TEST_F(SpotTheWord, NextLeadsThroughThePassAndSpeakersAndTogglesWork) {
    wordtest::writeCatLesson();
    Json config = wordtest::catConfig(false);
    // A second question makes the pass two long, so that Next and Play Again can be told apart. It
    // must be added before writeLesson stores the configuration.
    config["question_list"].push_back(wordtest::question("at", 2, "hat", "0,1-2", "h.ogg,at.ogg", "RED,BLUE"));
    wordtest::writeLesson(config);
    open();
    untilChoice();

    // Speaker n speaks slot n - 1; the toggles show and hide the words under the pictures.
    std::size_t mark = heard.size();
    ASSERT_EQ(driver.click("Speaker_2"), "");
    // The speaker sounds within the click, and only one sound is added.
    ASSERT_EQ(heard.size(), mark + 1);
    // Speaker_2 stands for slot 1; the pointer there gives the candidate, whose first entry is the
    // word that names the sound file.
    EXPECT_EQ(heard.back(), game->pQuesionList[static_cast<std::size_t>(game->pOptionPointers[1])][0] + ".ogg");
    EXPECT_FALSE(active("Option_0/OptionText"));
    // The two toggles take turns: tapping ToggleWord_1 shows the words and puts ToggleWord_0 in
    // its place for hiding them again.
    ASSERT_EQ(driver.click("ToggleWord_1"), "");
    EXPECT_TRUE(active("Option_0/OptionText"));
    EXPECT_TRUE(active("ToggleWord_0"));
    EXPECT_FALSE(active("ToggleWord_1"));

    ASSERT_EQ(driver.click("Option_" + std::to_string(slotOf(0))), "");
    ASSERT_TRUE(te.runUntil([&] { return active("ButtonNext"); }, 10.0f));
    EXPECT_FALSE(active("ButtonPlayAgain"));
    ASSERT_EQ(driver.click("ButtonNext"), "");
    EXPECT_EQ(game->pQuestionPtr, 1);
    untilChoice();
    EXPECT_EQ(game->pQuesionList[0][0], "hat");
    EXPECT_TRUE(active("Option_0/OptionText")) << "the word setting lasts across questions";

    ASSERT_EQ(driver.click("Option_" + std::to_string(slotOf(0))), "");
    ASSERT_TRUE(te.runUntil([&] { return active("ButtonPlayAgain"); }, 10.0f));
    EXPECT_FALSE(active("ButtonNext"));
}

TEST_F(SpotTheWord, LeavingDuringTheWrongAnswerPauseRunsNothingMore) {
    wordtest::writeCatLesson();
    open();
    untilChoice();
    ASSERT_EQ(driver.click("Option_" + std::to_string(slotOf(2))), "");
    // The jump takes 1.1 seconds, so this is 0.2 seconds into the one-second pause, with its
    // follow-up still to come.
    te.seconds(1.3f);
    ASSERT_TRUE(game->pCancelTokenSource);
    // Copied while the game exists; afterwards there is no source left to ask.
    CancellationToken pending = game->pCancelTokenSource->token();
    std::size_t mark = heard.size();
    ASSERT_TRUE(te.load("Elsewhere"));
    EXPECT_TRUE(pending.isCancellationRequested());
    // Runs well past the end of the pause, when a surviving follow-up would have made Jorvo drop
    // with a sound.
    te.seconds(2.0f);
    EXPECT_FALSE(game);
    EXPECT_EQ(heard.size(), mark);
}

TEST_F(SpotTheWord, NarrowScreenBringsTheGameInsideTheVisibleWidth) {
    wordtest::writeCatLesson();
    // Set before the scene opens, so that the game is laid out for this width from the start.
    Screen::setSizeOverride(1440, 1080);  // 4:3: 14.4 world units across
    open();
    untilChoice();
    // The view is centred on 0, so at 14.4 units across the visible edges are at -7.2 and 7.2.
    const float half = game->pWorldScreenWidth * 0.5f;
    EXPECT_NEAR(game->pWorldScreenWidth, 14.4f, 1e-3f);
    // Starts far to the left so that the first card passes; after that a card must begin to the
    // right of where the one before it ended.
    float lastRight = -1e9f;
    for (int i = 0; i < 3; ++i) {
        Bounds hole = te.find("ManHole" + std::to_string(i + 1))->get<SpriteRenderer>()->bounds();
        Bounds card = te.find("Option_" + std::to_string(i))->get<SpriteRenderer>()->bounds();
        for (const Bounds& b : {hole, card}) {
            EXPECT_GE(b.min().x, -half) << "slot " << i;
            EXPECT_LE(b.max().x, half) << "slot " << i;
        }
        EXPECT_GT(card.min().x, lastRight) << "cards " << i - 1 << " and " << i << " overlap";
        lastRight = card.max().x;
        // The picture still stands over its own manhole.
        EXPECT_NEAR(card.center.x, hole.center.x, 1e-3f);
    }
    // Screen size is shared by the whole process, so the override is taken back for the tests that
    // follow.
    Screen::setSizeOverride(0, 0);
}

TEST_F(SpotTheWord, BrokenContentDoesNotBeginButTheWayBackStays) {
    wordtest::writeCatLesson();
    Json config = wordtest::catConfig(false);
    // Leaves a single distractor where two are needed, which makes the reading refuse the content.
    config["distractors"].erase(1);
    wordtest::writeLesson(config);
    LogCapture log;
    open();
    // Time enough for a late start to betray itself: not even the instruction may have been heard.
    te.seconds(6.0f);
    EXPECT_TRUE(log.contains("does not begin")) << log.text();
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(game->pGameReady);
    EXPECT_TRUE(active("Back Button"));
}

TEST_F(SpotTheWord, MissingWordFilesShowLessButThePassGoesOn) {
    wordtest::writeCatLesson();
    // Removed after the lesson is written and before the scene loads, so the configuration is good
    // and just the files are absent.
    files::removeFile(wordtest::lessonFolder() + "/word/4/dog.png");
    files::removeFile(wordtest::lessonFolder() + "/word/5/sun.ogg");
    LogCapture log;
    open();
    untilChoice();
    EXPECT_TRUE(log.contains("dog.png"));
    EXPECT_TRUE(log.contains("sun.ogg"));
    ASSERT_EQ(game->pQuestionAudios.size(), 4u);
    // The distractors may come in either order, so sun is looked up as candidate 1 or 2.
    int sun = game->pQuesionList[1][0] == "sun" ? 1 : 2;
    // The sounds are stored by slot, not by candidate, hence the lookup. A sound that could not be
    // loaded leaves null in its slot, and the others keep their places.
    EXPECT_EQ(game->pQuestionAudios[static_cast<std::size_t>(slotOf(sun))], nullptr);
    EXPECT_NE(game->pQuestionAudios[static_cast<std::size_t>(slotOf(0))], nullptr);
    ASSERT_EQ(driver.click("Option_" + std::to_string(slotOf(0))), "");
    EXPECT_TRUE(te.runUntil([&] { return active("ButtonPlayAgain"); }, 10.0f));
}

}  // namespace
