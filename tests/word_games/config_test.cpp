// Reading spot the word's configuration: good content gives its rows; every kind of broken content
// stops the game from beginning, with a line in the log saying what is wrong.
#include <gtest/gtest.h>

#include <functional>

#include "LessonFixture.h"
#include "engine/io/Files.h"
#include "engine/testing/TestEngine.h"
#include "services/Singleton.h"
#include "word_games/spot_the_word/GameLogicSpotTheWord.h"

using namespace engine;

namespace {

// One row of the table: an edit to good content and the outcome expected of it. The log fragment
// is looked at only when ok is false, so the good rows leave it empty.
struct Case {
    const char* name;
    std::function<void(Json&)> edit;  // changes the cat lesson's "custom_config"
    bool ok;
    const char* logged;  // a fragment of the log line when it fails
};

// Returns a reference into the given content, so that assigning to it or erasing from it changes
// the configuration itself and not a copy. It needs question_list to hold at least one entry.
Json& q0(Json& c) { return c["question_list"][0]; }

// A failing row damages a single thing, so that its fragment points at the one check it is meant
// to set off. Names must stay different after the conversion at the end of the suite, because
// gtest refuses two tests of the same name.
const Case kCases[] = {
    {"the cat lesson", [](Json&) {}, true, ""},
    {"word_id as a text of digits", [](Json& c) { q0(c)["word_id"] = "1"; }, true, ""},
    {"randomizeQuestion as text", [](Json& c) { c["randomizeQuestion"] = "true"; }, true, ""},
    {"a hilite list of indices", [](Json& c) { q0(c)["hilite"] = "0_2,1"; }, true, ""},
    {"randomizeQuestion missing", [](Json& c) { c.erase("randomizeQuestion"); }, false, "\"randomizeQuestion\" is missing"},
    {"randomizeQuestion not a flag", [](Json& c) { c["randomizeQuestion"] = "maybe"; }, false, "is not true or false"},
    {"question_list missing", [](Json& c) { c.erase("question_list"); }, false, "\"question_list\" is missing"},
    {"question_list not a list", [](Json& c) { c["question_list"] = Json::object(); }, false, "is not a list"},
    {"question_list empty", [](Json& c) { c["question_list"] = Json::array(); }, false, "\"question_list\" is empty"},
    {"a question without its word", [](Json& c) { q0(c).erase("word"); }, false, "question_list[0] \"word\" is missing"},
    {"a question that is no object", [](Json& c) { c["question_list"][0] = "cat"; }, false, "is not an object"},
    {"word_id not a number", [](Json& c) { q0(c)["word_id"] = "one"; }, false, "\"word_id\" is not a whole number"},
    {"distractors missing", [](Json& c) { c.erase("distractors"); }, false, "\"distractors\" is missing"},
    {"one distractor", [](Json& c) { c["distractors"].erase(1); }, false, "needs two distractors"},
    {"a distractor without its picture", [](Json& c) { c["distractors"][1].erase("pic"); }, false, "distractors[1] \"pic\" is missing"},
    {"phonics lists of unequal length", [](Json& c) { q0(c)["partVOs"] = "c.ogg"; }, false, "2 hilite entries, 1 part sounds"},
    {"a hilite entry that is no index", [](Json& c) { q0(c)["hilite"] = "0,b"; }, false, "hilite entry \"b\""},
    {"a colour the game does not have", [](Json& c) { q0(c)["hiliteColors"] = "RED,PURPLE"; }, false, "colour \"PURPLE\""},
    {"a picture name that climbs out", [](Json& c) { q0(c)["pic"] = "../../secret.png"; }, false, "Refused"},
    {"an absolute family sound", [](Json& c) { q0(c)["familyAudio"] = "/etc/passwd"; }, false, "Refused part sound"},
    {"a part sound that climbs out", [](Json& c) { q0(c)["partVOs"] = "c.ogg,../at.ogg"; }, false, "Refused part sound"},
};

class SpotTheWordConfig : public ::testing::TestWithParam<Case> {
protected:
    // Singletons outlive a test within one process, so they are reset before the next one reads
    // anything.
    void SetUp() override { resetSingletonsForTests(); }
    // A controller that is in no scene: only its reading is asked for.
    bool read() {
        // The game pointer is raw, so the probe object has to outlive this call; keep takes it
        // over. Another call replaces keep and releases the earlier probe, which leaves game
        // pointing at the newest one.
        auto probe = std::make_shared<GameObject>("Probe");
        game = &probe->add<GameLogicSpotTheWord>();
        keep = probe;
        return game->loadConfigFile();
    }
    testkit::TestEngine te;
    std::shared_ptr<GameObject> keep;
    GameLogicSpotTheWord* game = nullptr;
};

TEST_P(SpotTheWordConfig, ReadsOrRefuses) {
    const Case& c = GetParam();
    // Built anew for each row, so one row's edit cannot leak into the next.
    Json config = wordtest::catConfig(false);
    c.edit(config);
    wordtest::writeLesson(config);
    // Starts after the lesson is written, so that just the lines of the reading are searched.
    LogCapture log;
    bool ok = read();
    EXPECT_EQ(ok, c.ok) << log.text();
    if (c.ok) {
        // The sizes are asserted, not merely expected, because the indexing below would run past
        // the end of a shorter list.
        ASSERT_EQ(game->pWordList.size(), 1u);
        const auto& row = game->pWordList[0];
        ASSERT_EQ(row.size(), 8u);
        EXPECT_EQ(row[0], "-at");
        // The family sound comes from the global parts folder, while the word's own files below
        // come from the lesson: lesson 900, word_id 1 and cat.ogg give 900/word/1/cat.ogg. A
        // word_id of "1" as text has to give that same path.
        EXPECT_EQ(row[1], GameService::getGlobalFilesFolderPath() + "parts/at.ogg");
        EXPECT_EQ(row[2], "cat");
        EXPECT_EQ(row[3], GameService::getRootResourceFolderPath() + "900/word/1/cat.ogg");
        EXPECT_EQ(row[4], GameService::getRootResourceFolderPath() + "900/word/1/cat.png");
        ASSERT_EQ(game->pDistractorList.size(), 2u);
        // A distractor row holds three entries: its word, its sound and its picture, built with
        // its own word id, here 5.
        EXPECT_EQ(game->pDistractorList[1],
                  (std::vector<std::string>{"sun", GameService::getRootResourceFolderPath() + "900/word/5/sun.ogg",
                                            GameService::getRootResourceFolderPath() + "900/word/5/sun.png"}));
    } else {
        EXPECT_TRUE(log.contains(c.logged)) << "expected \"" << c.logged << "\" in:\n" << log.text();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SpotTheWordConfig, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             std::string n;
                             // Test names may hold only letters, digits and underscores, so
                             // "word_id not a number" becomes word_id_not_a_number. The cast is
                             // needed because isalnum is undefined for a negative char.
                             for (const char* p = i.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

// gtest does not let TEST_F and TEST_P share one suite name. The derived class reuses the fixture
// for a plain test, which must not call GetParam.
class SpotTheWordLesson : public SpotTheWordConfig {};

// Blocks run in order on the same lesson store. Each has its own log capture, so a message from an
// earlier block cannot satisfy a later check.
TEST_F(SpotTheWordLesson, NoConfigFileNoActivityOrNoCustomConfigStopTheReading) {
    {
        LogCapture log;
        wordgames::setCurrentGameObject(Json());
        EXPECT_FALSE(read());
        EXPECT_TRUE(log.contains("no activity was handed over"));
    }
    {
        LogCapture log;
        wordgames::setCurrentGameObject({{"id", wordtest::kActivity}, {"parent_node_id", wordtest::kLesson}});
        EXPECT_FALSE(read());
        EXPECT_TRUE(log.contains("no readable config.json for lesson 900"));
    }
    {
        wordtest::writeLesson(wordtest::catConfig());
        // Overwrites the good file just written, so the text that cannot be parsed is the only
        // thing wrong.
        files::writeText(wordtest::lessonFolder() + "/config.json", "{ not json");
        LogCapture log;
        EXPECT_FALSE(read());
        EXPECT_TRUE(log.contains("no readable config.json"));
    }
    {
        wordtest::writeLesson(wordtest::catConfig());
        // The lesson's file is good here; it simply has no entry for activity 902, and the message
        // has to name that id.
        wordgames::setCurrentGameObject({{"id", 902}, {"parent_node_id", "900"}});
        LogCapture log;
        EXPECT_FALSE(read());
        EXPECT_TRUE(log.contains("activity 902 has no \"custom_config\""));
    }
    {
        // A custom_config that is a text is reported in the same words as one that is absent.
        wordtest::writeLesson("not an object");
        LogCapture log;
        EXPECT_FALSE(read());
        EXPECT_TRUE(log.contains("has no \"custom_config\""));
    }
}

}  // namespace
