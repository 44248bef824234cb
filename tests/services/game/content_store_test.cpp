// The content store's paths, the lesson configuration and its accessors.
#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

using engine::Json;
namespace files = engine::files;

namespace {

// Fixture for the tests that touch the store on disk. The static path functions are called on
// GameService itself, while whatever depends on the lesson in use goes through game().
class ContentStore : public gametest::GameServiceTest {
protected:
    std::string root() { return GameService::getRootResourceFolderPath(); }
    // The ASSERT returns only from this helper, so a failed write is reported but the calling test
    // runs on.
    void writeConfig(int lesson, const std::string& text) {
        ASSERT_TRUE(files::writeText(GameService::getResourceFolderPath(lesson) + "/config.json", text));
    }
};

TEST_F(ContentStore, PathBuilders) {
    EXPECT_EQ(root(), files::join(files::dataFolder(), "res") + "/");
    // getConfigFilePath takes no lesson and reads this member, so it has to be set before the
    // table below is built.
    game().cfg_lesson_id = 10;
    struct Case {
        std::string got;
        std::string expected;  // below the root; "" for a refused name
    };
    // The first column is evaluated while the table is built. The std::string(...) around
    // "bkgnd.png" picks the overload for a file name, whereas a number picks the one for a usage:
    // 1 gives "1.png" and 0 gives a bare "0". For getEReaderFilePath the third argument chooses
    // the ending (1 png, 2 mp3, 3 ogg), and an unknown kind such as 9 leaves "1_4" without one.
    const Case cases[] = {
        {GameService::getGlobalFilesFolderPath(), "global/"},
        {GameService::getResourceFolderPath(345), "345"},
        {game().getConfigFilePath(), "10/config.json"},
        {GameService::getGameWordFilePath(10, 101, "cat.png"), "10/word/101/cat.png"},
        {GameService::getGameWordFilePath(10, 101, "sub/cat.ogg"), "10/word/101/sub/cat.ogg"},
        {GameService::getGameFolderPath(10, 1001), "10/res/1001/"},
        {GameService::getGameFilePath(10, 1001, std::string("bkgnd.png")), "10/res/1001/bkgnd.png"},
        {GameService::getGameFilePath(10, 1001, 1), "10/res/1001/1.png"},
        {GameService::getGameFilePath(10, 1001, 0), "10/res/1001/0"},
        {GameService::getCoverFilePath(12, 345), "12/1_345.png"},
        {GameService::getEBookCoverFilePath(345), "eBooks/1_345.png"},
        {GameService::getEworksheetFilePath(345, 2, 0), "345/2_0.png"},
        {GameService::getEworksheetFilePath(345, 3, 4), "345/3_4.png"},
        {GameService::getEReaderFilePath(345, 4, 3, 1), "345/1_4.ogg"},
        {GameService::getEReaderFilePath(345, 4, 1, 1), "345/1_4.png"},
        {GameService::getEReaderFilePath(345, 4, 2, 1), "345/1_4.mp3"},
        {GameService::getEReaderFilePath(345, 4, 9, 1), "345/1_4"},
    };
    // root() already ends in a slash, so plain concatenation gives the full path.
    for (const auto& c : cases) EXPECT_EQ(c.got, root() + c.expected);

    // Names out of a package or a reply that would leave their folder are refused.
    for (const char* bad : {"../../settings.json", "/etc/passwd", "a/../../b.png", "", "C:/x.png"}) {
        // A new capture for each name keeps the refusals of one name from counting for the next.
        // The two calls below must each log at least one.
        engine::LogCapture log;
        EXPECT_EQ(GameService::getGameWordFilePath(10, 101, bad), "") << bad;
        EXPECT_EQ(GameService::getGameFilePath(10, 1001, std::string(bad)), "") << bad;
        EXPECT_GE(log.count("Refused"), 2) << bad;
    }
    // The number picks the overload for a usage. Unlike 0, which yields a path without an ending,
    // 7 yields no path at all.
    EXPECT_EQ(GameService::getGameFilePath(10, 1001, 7), "") << "a usage without a file name ending";
}

TEST_F(ContentStore, SlideCountTakesExactlyPng) {
    // Asked before anything is written, so a lesson that has no folder counts as zero slides.
    EXPECT_EQ(GameService::getEReaderNumberOfSlides(77), 0) << "no folder yet";
    std::string folder = GameService::getResourceFolderPath(77);
    // Only 1_1.png and 1_2.png count: "1_3.PNG" fails on case and "1_4.png.ogg" merely contains
    // the ending.
    for (const char* name : {"1_1.png", "1_2.png", "1_3.PNG", "1_1.ogg", "1_4.png.ogg", "notes.txt"})
        ASSERT_TRUE(files::writeText(files::join(folder, name), "x"));
    // A folder whose name ends in .png must not be taken for a slide.
    ASSERT_TRUE(files::makeFolders(files::join(folder, "sub.png")));
    EXPECT_EQ(GameService::getEReaderNumberOfSlides(77), 2);
}

TEST_F(ContentStore, ReadConfigKeepsThePreviousLessonWhenTheNextIsMissing) {
    // Lesson 10 is read first so that there is a good configuration to lose in the failures that
    // follow.
    writeConfig(10, R"({"id":"10","version":"3","game_list":[]})");
    ASSERT_TRUE(game().readConfigFile(10));
    EXPECT_EQ(game().config_file_obj["id"], "10");

    // The list mixes text that does not parse with valid JSON that is no object. Both kinds have
    // to be refused.
    for (const char* bad : {"", "[1,2]", "{not json", "\"text\""}) {
        writeConfig(11, bad);
        EXPECT_FALSE(game().readConfigFile(11)) << bad;
        // The lesson number moves on even when reading fails, while config_file_obj still holds
        // lesson 10. After a failure the two therefore disagree, and callers have to go by the
        // returned bool.
        EXPECT_EQ(game().cfg_lesson_id, 11);
        EXPECT_EQ(game().config_file_obj["id"], "10") << bad;
    }
    EXPECT_FALSE(game().readConfigFile(12)) << "no file";
    EXPECT_EQ(game().cfg_lesson_id, 12);
    EXPECT_EQ(game().getConfigFilePath(), root() + "12/config.json");
    EXPECT_EQ(game().config_file_obj["id"], "10");
}

TEST_F(ContentStore, ConfigAccessors) {
    EXPECT_EQ(game().getGameObjFromConfigFile(57), nullptr) << "nothing read yet";
    // Entry 0 has no id and must be stepped over, entries 1 and 2 share id 57 as text and as
    // number, 58 has every member of the wrong kind, and 59 has nothing but its id.
    writeConfig(10, R"({"game_list":[
        {"name":"no id"},
        {"id":"57","word_list":[{"id":1}],"resources":[{"key":"bkgnd","path":"street.png"},{"path":"nokey.png"},
                                                       {"key":"bkgnd","path":"second.png"}],"custom_config":{"a":1}},
        {"id":57,"word_list":[{"id":2}]},
        {"id":58,"word_list":{"id":1},"resources":"x","custom_config":[1]},
        {"id":59}
    ]})");
    ASSERT_TRUE(game().readConfigFile(10));
    auto& g = game();

    Json* entry = g.getGameObjFromConfigFile(57);
    ASSERT_NE(entry, nullptr) << "an id written as text matches";
    EXPECT_EQ((*entry)["word_list"][0]["id"], 1) << "the first of two entries with one id wins";
    ASSERT_NE(g.getConfigFileWordList(57), nullptr);
    EXPECT_EQ(g.getConfigFileWordList(57)->size(), 1u);
    ASSERT_NE(g.getGameExtraConfigFromConfigFile(57), nullptr);
    // Two resources carry the key "bkgnd" with one without a key between them. The first match
    // wins and the incomplete one does no harm.
    EXPECT_EQ(g.getGameExtraResoucesPathFromConfigFileByKey(57, "bkgnd"), "street.png");
    EXPECT_EQ(g.getGameExtraResoucesPathFromConfigFileByKey(57, "Bkgnd"), std::nullopt) << "keys are case-sensitive";
    EXPECT_EQ(g.getGameExtraResoucesPathFromConfigFileByKey(57, "parent_tile"), std::nullopt);

    // Values of the wrong kind, or missing, give none.
    EXPECT_EQ(g.getConfigFileWordList(58), nullptr);
    EXPECT_EQ(g.getGameExtraResoucesFromConfigFile(58), nullptr);
    EXPECT_EQ(g.getGameExtraConfigFromConfigFile(58), nullptr);
    EXPECT_EQ(g.getGameExtraResoucesPathFromConfigFileByKey(58, "bkgnd"), std::nullopt);
    EXPECT_EQ(g.getConfigFileWordList(59), nullptr);
    EXPECT_EQ(g.getGameObjFromConfigFile(60), nullptr);

    // The accessors hand out the configuration itself, not a copy.
    g.getGameExtraConfigFromConfigFile(57)->operator[]("b") = 2;
    // Index 1, because the entry without an id sits at index 0.
    EXPECT_EQ(g.config_file_obj["game_list"][1]["custom_config"]["b"], 2);
}

}  // namespace
