// The word-game skeleton: hilite forms, the shuffle, trigger waits, cancellable waits that end
// with the scene, and the phonics playback's order of sounds and colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "LessonFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/AppInfo.h"
#include "engine/render/WorldText.h"
#include "engine/testing/TestEngine.h"
#include "services/Singleton.h"
#include "word_games/common/GameAudio.h"
#include "word_games/common/ObjectNames.h"
#include "word_games/common/Phonics.h"
#include "word_games/common/Shuffle.h"
#include "word_games/common/WordGameController.h"

using namespace engine;
using wordgames::WordGameController;

namespace {

TEST(Hilite, EntryForms) {
    // Two kinds of nothing are kept apart: nullopt means the entry was refused, an empty list
    // means it was understood and lights no character.
    struct Case {
        const char* entry;
        std::optional<std::vector<int>> lit;
    };
    // A dash gives a range with both ends included, so "1-3" is 1, 2, 3; an underscore lists
    // single indices, so "1_3" is 1 and 3. A range that runs backwards lights nothing, while a
    // negative index, a second dash or a huge range is refused.
    const Case cases[] = {
        {"0", std::vector<int>{0}},
        {"4", std::vector<int>{4}},
        {"1-2", std::vector<int>{1, 2}},
        {"1-3", std::vector<int>{1, 2, 3}},
        {"2-2", std::vector<int>{2}},
        {"3-1", std::vector<int>{}},
        {"1_3", std::vector<int>{1, 3}},
        {"0_2_5", std::vector<int>{0, 2, 5}},
        {" 1 - 2 ", std::vector<int>{1, 2}},
        {"", std::nullopt},
        {"a", std::nullopt},
        {"1-", std::nullopt},
        {"1-2-3", std::nullopt},
        {"1_x", std::nullopt},
        {"-1", std::nullopt},
        {"0-100000", std::nullopt},
    };
    // The quotes keep an empty entry or one with blanks readable in a failure message.
    for (const auto& c : cases) EXPECT_EQ(wordgames::hiliteIndices(c.entry), c.lit) << '"' << c.entry << '"';
}

// Hilite, sound and colour lists are matched by position, so an empty entry must keep its place:
// in "RED,,BLUE" the blue stays at index 2. Blanks around an entry are cut off, and an empty text
// gives one empty entry, not an empty list.
TEST(Hilite, ListsSplitAtCommasKeepingEmptyEntries) {
    EXPECT_EQ(wordgames::splitList("c.ogg,at.ogg"), (std::vector<std::string>{"c.ogg", "at.ogg"}));
    EXPECT_EQ(wordgames::splitList("0, 1-2"), (std::vector<std::string>{"0", "1-2"}));
    EXPECT_EQ(wordgames::splitList("RED,,BLUE"), (std::vector<std::string>{"RED", "", "BLUE"}));
    EXPECT_EQ(wordgames::splitList(""), (std::vector<std::string>{""}));
}

// In "Tile_12_a" the text between the underscores is 12. Without a second underscore the rest of
// the name counts, and a name with no underscore, or with no number after it, gives no index.
TEST(ObjectNames, IndexBetweenTheFirstTwoUnderscores) {
    EXPECT_EQ(wordgames::nameIndex("Option_2"), 2);
    EXPECT_EQ(wordgames::nameIndex("Speaker_1"), 1);
    EXPECT_EQ(wordgames::nameIndex("Tile_12_a"), 12);
    EXPECT_EQ(wordgames::nameIndex("wordPanel"), std::nullopt);
    EXPECT_EQ(wordgames::nameIndex("Option_"), std::nullopt);
    EXPECT_EQ(wordgames::nameIndex("Option_x"), std::nullopt);
}

TEST(LoadClip, PhonesAskForAFileAddressOtherPlatformsForTheBarePath) {
    const std::string path = "/data/res/global/parts/at.ogg";
    const std::pair<PlatformKind, std::string> cases[] = {
        {PlatformKind::Android, "file://" + path},
        {PlatformKind::IOS, "file://" + path},
        {PlatformKind::DesktopLinux, path},
        {PlatformKind::EditorWindows, path},
        {PlatformKind::EditorMacOS, path},
    };
    // The checks are expectations, not assertions, so a mismatch still lets the loop finish and
    // the override below be taken back.
    for (const auto& [kind, address] : cases) {
        setPlatformKindOverride(kind);
        EXPECT_EQ(wordgames::clipAddress(path), address) << platformKindName(kind);
    }
    // The override holds for the whole process; left in place, it would change the addresses later
    // tests see.
    setPlatformKindOverride(std::nullopt);
}

// The seeds are fixed, so the outcome is the same on each run. With a fair shuffle, the chance
// that 200 orders leave one of five places untouched by entry 0 is negligible.
TEST(Shuffle, KeepsEveryEntryAndReachesEveryPlace) {
    std::set<int> firstPlaces;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Random::seed(seed);
        auto order = wordgames::identityOrder(5);
        wordgames::shuffleInPlace(order);
        // Sorting a copy shows that nothing was lost or doubled: 2,0,4,1,3 sorts back to
        // 0,1,2,3,4. The original order is still needed for finding entry 0, which stands at place
        // 1 in that example.
        auto sorted = order;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, wordgames::identityOrder(5));
        firstPlaces.insert(static_cast<int>(std::find(order.begin(), order.end(), 0) - order.begin()));
    }
    EXPECT_EQ(firstPlaces.size(), 5u) << "entry 0 should be able to land anywhere";
    // Empty and single-entry lists have nothing to swap and must come back unchanged.
    std::vector<int> none;
    wordgames::shuffleInPlace(none);
    std::vector<int> one{7};
    wordgames::shuffleInPlace(one);
    EXPECT_EQ(one, std::vector<int>{7});
}

// A game with no scene of its own: it records what the skeleton asks of it.
class ProbeGame : public WordGameController {
public:
    // Takes the question pointer at the time of the call, so the list shows which questions were
    // set and in what order.
    std::vector<int> questionsSet;
    std::vector<std::string> triggers;
    int resets = 0;
    // Handed out by phonicsWordSound; it stays null unless a test loads a clip into it.
    AudioClipPtr wordSound;

    using WordGameController::startWaitForSound;

    // A timed wait with a follow-up, as a wrong answer's pause has.
    static inline int followUps = 0;
    // Static like followUps, because a test reads the counts after the scene, and the game with
    // it, is gone.
    static inline int quietEnds = 0;
    // Takes the game's token first and waits on it. The wait gives true when the time has run out
    // and false when it was cancelled; only the first case may go on to the follow-up.
    Routine pauseThenFollow(float seconds) {
        CancellationToken token = newCancellationToken();
        bool waited = co_await WaitSecondsAsync(seconds, token);
        if (!waited) {
            ++quietEnds;
            co_return;
        }
        ++followUps;
    }

protected:
    // Ends at once without waiting, so a test sees the question recorded in the same call that
    // starts the routine.
    Routine SetQuestion() override {
        questionsSet.push_back(pQuestionPtr);
        co_return;
    }
    void ResetGame() override { ++resets; }
    AudioClipPtr phonicsWordSound() const override { return wordSound; }
    // Records the name before passing it on, so names the base class does nothing with show up in
    // the list too.
    void onTrigger(const std::string& t) override {
        triggers.push_back(t);
        WordGameController::onTrigger(t);
    }
};

class Skeleton : public ::testing::Test {
protected:
    void SetUp() override {
        resetSingletonsForTests();
        // Being static, the counts would otherwise carry over from the test before.
        ProbeGame::followUps = ProbeGame::quietEnds = 0;
        // The builder runs when the scene is loaded, and it connects by hand the references the
        // skeleton works through.
        SceneManager::registerScene("Probe", [](Scene& s) {
            auto& root = s.create("Probe");
            auto& source = root.add<AudioSource>();
            source.playOnAwake = false;
            auto& game = root.add<ProbeGame>();
            game.pAudioSrc = source.ref<AudioSource>();
            auto& word = root.createChild("Word");
            auto& text = word.add<WorldText>();
            // Black is the base colour that the playback has to restore after lighting a part.
            text.setColor(Color::black());
            game.pPhonicsWordText = text.ref<WorldText>();
            game.pPhonicsHighLightColors = wordgames::standardPhonicsColors();
            auto& next = root.createChild("Next");
            auto& again = root.createChild("Again");
            // Both buttons start hidden, so finding one active later means the game showed it.
            next.setActive(false);
            again.setActive(false);
            game.ButtonNext = next.ref();
            game.ButtonPlayAgain = again.ref();
        });
        SceneManager::registerScene("Elsewhere", [](Scene& s) { s.create("Nothing"); });
        ASSERT_TRUE(te.load("Probe"));
        te.frames(1);
        // Held as a Ref and not a raw pointer: it turns false once its object is destroyed, which
        // a test below checks after leaving the scene.
        game = GameObject::findObjectOfType<ProbeGame>()->ref<ProbeGame>();
        // The listener writes into this fixture, so TearDown must remove it; a sound started later
        // would otherwise write into a destroyed object.
        soundTap = wordgames::soundStarted().add([this](const std::string& n) { heard.push_back(fileName(n)); });
    }
    void TearDown() override { wordgames::soundStarted().remove(soundTap); }

    static std::string fileName(const std::string& path) {
        auto slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
    // Looks at the first of the character's corner colours and takes it for the whole character.
    Color32 colorOf(int character) {
        auto* t = game->pPhonicsWordText.get();
        return t->characterInfo(character).colors[0];
    }

    testkit::TestEngine te;
    Ref<ProbeGame> game;
    std::vector<std::string> heard;
    int soundTap = 0;
};

// Checked on both sides of the 1.5 seconds: nothing has happened at 1.4, and at 1.6 the trigger
// has set question 0.
TEST_F(Skeleton, WaitForSoundDispatchesItsTriggerAfterTheLength) {
    game->setQuestionRows(3, 10);
    game->pRandomizeQuestions = false;
    game->startWaitForSound(1.5f, "instructionVO");
    te.seconds(1.4f);
    EXPECT_TRUE(game->questionsSet.empty());
    te.seconds(0.2f);
    EXPECT_EQ(game->questionsSet, std::vector<int>{0});

    // A name nobody handles ends its wait and does nothing else.
    game->startWaitForSound(0.5f, "somethingElse");
    te.seconds(0.6f);
    EXPECT_EQ(game->triggers, (std::vector<std::string>{"instructionVO", "somethingElse"}));
    EXPECT_EQ(game->questionsSet, std::vector<int>{0});
}

TEST_F(Skeleton, PassOfThreeRowsEndsInPlayAgainAfterTheThird) {
    game->setQuestionRows(3, 10);
    EXPECT_EQ(game->pMaxNumOfQues, 3);
    game->pRandomizeQuestions = false;
    game->PrepareGame();  // no instruction clip: length 0
    te.frames(2);
    ASSERT_EQ(game->questionsSet, std::vector<int>{0});
    // Questions 0 and 1 must offer Next and question 2 Play Again. No frame runs inside the loop,
    // so NextOnClick has to set the following question at once.
    for (int q = 0; q < 3; ++q) {
        game->DecideNextMove();
        bool last = q == 2;
        EXPECT_EQ(game->ButtonNext->activeSelf(), !last) << "question " << q;
        EXPECT_EQ(game->ButtonPlayAgain->activeSelf(), last) << "question " << q;
        if (!last) game->NextOnClick();
    }
    EXPECT_EQ(game->questionsSet, (std::vector<int>{0, 1, 2}));
    game->PlayAgainOnClick();
    te.frames(2);
    EXPECT_FALSE(game->ButtonPlayAgain->activeSelf());
    EXPECT_EQ(game->questionsSet, (std::vector<int>{0, 1, 2, 0}));
    // The count equals the number of button clicks so far: Next twice and Play Again once.
    EXPECT_EQ(game->resets, 3);

    // Twelve rows make passes of ten; a question past the pass is not set.
    game->setQuestionRows(12, 10);
    EXPECT_EQ(game->pMaxNumOfQues, 10);
    // With ten questions in the pass the valid pointers are 0 to 9, so 10 is the first one
    // outside. It gives row -1 and a log line.
    game->pQuestionPtr = 10;
    LogCapture log;
    EXPECT_EQ(game->currentRow(), -1);
    EXPECT_TRUE(log.contains("no question 10"));
}

TEST_F(Skeleton, TimedWaitFollowsUpWhenItRunsOut) {
    game->startCoroutine(game->pauseThenFollow(1.0f));
    te.seconds(1.1f);
    EXPECT_EQ(ProbeGame::followUps, 1);
    EXPECT_EQ(ProbeGame::quietEnds, 0);
}

TEST_F(Skeleton, LeavingTheSceneCancelsThePendingWaitAndItsFollowUp) {
    game->startCoroutine(game->pauseThenFollow(1.0f));
    // Taken before the scene changes, because the source belongs to the game and goes away with
    // it; the token can still be asked afterwards.
    CancellationToken token = game->pCancelTokenSource->token();
    te.seconds(0.5f);
    ASSERT_TRUE(te.load("Elsewhere"));
    EXPECT_TRUE(token.isCancellationRequested());
    // Brings the total to 1.5 seconds, past the point where the one-second wait would have run
    // out.
    te.seconds(1.0f);
    EXPECT_FALSE(game);
    EXPECT_EQ(ProbeGame::followUps, 0);
}

TEST_F(Skeleton, KillAllTasksStopsWaitsAndCancelsTheToken) {
    // Gives the pending trigger a question it could set, so that a wait which survived
    // KillAllTasks would show up in questionsSet.
    game->setQuestionRows(1, 10);
    game->startWaitForSound(0.5f, "instructionVO");
    game->startCoroutine(game->pauseThenFollow(1.0f));
    // Has to be fetched first, since KillAllTasks leaves the source pointer null.
    CancellationToken token = game->pCancelTokenSource->token();
    game->KillAllTasks();
    EXPECT_TRUE(token.isCancellationRequested());
    EXPECT_EQ(game->pCancelTokenSource, nullptr);
    te.seconds(1.5f);
    EXPECT_TRUE(game->questionsSet.empty());
    EXPECT_EQ(ProbeGame::followUps, 0);
}

TEST_F(Skeleton, PhonicsPlaysEachPartInItsColourThenTheWord) {
    wordtest::copyParts({"c", "at"});
    game->wordSound = AudioClip::load(wordtest::media("words/cat.ogg"));
    ASSERT_TRUE(game->wordSound);
    game->pPhonicsWordText->setText("cat");
    // After the family entry come three lists matched by index: the lit characters, the sounds and
    // the colours. Part 0 lights character 0 in red to c.ogg; part 1 lights characters 1 and 2 in
    // blue to at.ogg.
    game->pPhonicsWordInfo = {{"-at", ""}, {"0", "1-2"}, {"c.ogg", "at.ogg"}, {"RED", "BLUE"}};
    // Lengths are measured from the media files, so the test follows along if a recording is
    // replaced by a longer or shorter one.
    const float c = wordtest::clipSeconds(wordtest::media("parts/c.ogg"));
    const float at = wordtest::clipSeconds(wordtest::media("parts/at.ogg"));
    const float word = game->wordSound->length();
    const Color32 black{0, 0, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};

    game->ReadPhonicsWord();
    te.frames(2);
    EXPECT_TRUE(game->pPhonicsWordPlaying);
    EXPECT_EQ(heard, std::vector<std::string>{"c.ogg"});
    EXPECT_EQ(colorOf(0), red);
    EXPECT_EQ(colorOf(1), black);
    EXPECT_EQ(colorOf(2), black);

    // Each part's wait runs on its sound's length; the next part starts with its load a frame on.
    const float slack = 0.05f;
    te.seconds(c + slack);
    EXPECT_EQ(heard, (std::vector<std::string>{"c.ogg", "at.ogg"}));
    EXPECT_EQ(colorOf(0), black);
    EXPECT_EQ(colorOf(1), blue);
    EXPECT_EQ(colorOf(2), blue);

    te.seconds(at + slack);
    EXPECT_EQ(heard, (std::vector<std::string>{"c.ogg", "at.ogg", "cat.ogg"}));
    // The whole word is spoken with no part lit, so the last part's blue must be gone by the time
    // cat.ogg starts.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(colorOf(i), black);
    EXPECT_FALSE(game->ButtonNext->activeSelf()) << "Next waits for the word's own sound";

    te.seconds(word + slack);
    EXPECT_FALSE(game->pPhonicsWordPlaying);
    // One partVO comes for each of the two parts as its sound ends, and readWord once the word
    // itself has been spoken.
    EXPECT_EQ(game->triggers, (std::vector<std::string>{"partVO", "partVO", "readWord"}));
    // No question rows are set in this test, so either button counts as the end of the word.
    EXPECT_TRUE(game->ButtonNext->activeSelf() || game->ButtonPlayAgain->activeSelf());
}

TEST_F(Skeleton, AbortStopsThePlaybackAndRestoresTheBaseColour) {
    wordtest::copyParts({"c", "at"});
    game->pPhonicsWordText->setText("cat");
    game->pPhonicsWordInfo = {{"-at", ""}, {"0", "1-2"}, {"c.ogg", "at.ogg"}, {"RED", "BLUE"}};
    game->ReadPhonicsWord();
    te.frames(2);
    // Without first seeing the red, finding black after the abort would prove nothing.
    ASSERT_EQ(colorOf(0), (Color32{255, 0, 0, 255}));
    game->AbortPhonicsPlayback();
    EXPECT_FALSE(game->pPhonicsWordPlaying);
    EXPECT_EQ(colorOf(0), (Color32{0, 0, 0, 255}));
    // Long enough for a wait that was still running to start at.ogg or send its partVO trigger;
    // neither may appear.
    te.seconds(3.0f);
    EXPECT_EQ(heard, std::vector<std::string>{"c.ogg"});
    EXPECT_TRUE(game->triggers.empty());
}

TEST_F(Skeleton, MissingPartSoundCountsAsLengthZero) {
    // Only "at" is in the store: part 0's sound cannot be loaded and the playback goes on.
    wordtest::copyParts({"at"});
    game->pPhonicsWordText->setText("cat");
    game->pPhonicsWordInfo = {{"-at", ""}, {"0", "1-2"}, {"c.ogg", "at.ogg"}, {"RED", "BLUE"}};
    LogCapture log;
    game->ReadPhonicsWord();
    // A few frames and not seconds: the second part can only be reached this soon if the missing
    // sound costs no waiting time.
    te.frames(8);
    EXPECT_TRUE(log.contains("c.ogg"));
    EXPECT_EQ(heard, std::vector<std::string>{"at.ogg"});
    // Index 1 is the second part, so the playback has moved past the missing sound and is still
    // within at.ogg.
    EXPECT_EQ(game->pPhonicsPlayBackPtr, 1);
}

}  // namespace
