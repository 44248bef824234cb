/*
 * Checks how string tables are loaded, parsed and looked up. A load is only requested by the call;
 * the table appears at the start of a later frame, so the tests step frames between asking and
 * reading. Lookups then go through a selected locale, with the table's first locale as fallback.
 * Tables, the selection and the assets folder are shared by the whole process, so the fixture
 * resets them around each test. The parser is also fed broken text directly, without files or
 * frames.
 */
#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/io/Files.h"
#include "engine/platform/AppPaths.h"
#include "engine/platform/Localisation.h"

using namespace engine;
using platform_test::stepFrameHooks;
using platform_test::TempFolder;

namespace {

const std::string kFixtures = std::string(LUMORA_SOURCE_DIR) + "/tests/fixtures/platform";

// Gives each test its own assets folder holding one sample table, copied to the place and name
// under which loadTable("Text Table") finds it. A test that wants a failing load simply asks for
// another name.
class LocalisationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The state sits behind free functions, so a table or locale left by another test in this
        // process would otherwise show up here.
        localisation::reset();
        paths::setBuiltinAssetsFolder(assets.path());
        files::copyFile(kFixtures + "/Sample Table.json", assets / "text/Text Table.json", true);
    }
    void TearDown() override {
        // Cleared before the assets member is destroyed, so the process-wide setting no longer
        // names this test's folder.
        paths::setBuiltinAssetsFolder("");
        localisation::reset();
    }
    TempFolder assets;
};

}  // namespace

TEST_F(LocalisationTest, LoadCompletesOnTheNextFrameAndThenAnswersLookups) {
    auto op = localisation::loadTable("Text Table");
    // Asking does not load: the table is there only once a frame has started.
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(localisation::table("Text Table"), nullptr);
    EXPECT_EQ(localisation::getString("Text Table", "get_otp"), std::nullopt);

    stepFrameHooks();
    ASSERT_TRUE(op->isDone());
    ASSERT_TRUE(op->succeeded());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(localisation::table("Text Table"), op->table());
    EXPECT_EQ(localisation::availableLocales(), (std::vector<std::string>{"en", "cn"}));

    // With nothing selected yet the table's first locale answers.
    EXPECT_EQ(localisation::selectedLocale(), "");
    EXPECT_EQ(localisation::getString("Text Table", "get_otp"), "Get code");

    ASSERT_TRUE(localisation::selectLocale("cn"));
    EXPECT_EQ(localisation::getString("Text Table", "get_otp"), "获取验证码");
    // An entry without the selected locale falls back to the first one; a missing key is none.
    EXPECT_EQ(localisation::getString("Text Table", "err_otp_invalid"), "The code is not right.");
    EXPECT_EQ(localisation::getString("Text Table", "no_such_key"), std::nullopt);
    // The table's own find asks for exactly one locale and has no fallback: the key that getString
    // just answered in English has no value for "cn" here.
    EXPECT_EQ(op->table()->find("err_otp_invalid", "cn"), std::nullopt);
}

TEST_F(LocalisationTest, ARoutineAwaitsTheLoadAndSelectsTheFirstLocale) {
    Engine::init({true, true});
    bool finished = false;
    // The coroutine reaches its captures through the lambda object, so body must stay alive until
    // the routine ends; a temporary lambda would be gone when the step resumes it.
    auto body = [&]() -> Routine {
        auto op = localisation::loadTable("Text Table");
        // Suspends until the load is done. The step below both completes the load and resumes the
        // routine, so one frame is enough to reach the locale selection.
        co_await op;
        localisation::selectLocale(localisation::availableLocales().front());
        finished = true;
    };
    startTask(body());
    EXPECT_FALSE(finished);  // waiting for the load
    Engine::step();
    EXPECT_TRUE(finished);
    EXPECT_EQ(localisation::selectedLocale(), "en");
    stopAllTasks();
}

TEST_F(LocalisationTest, LoadStartedDuringAFrameStartLandsOnTheFrameAfter) {
    std::shared_ptr<StringTableLoad> op;
    int id = addFrameHook(FramePhase::BeginFrame, "test", [&] {
        // The guard keeps this to one load even if the hook runs again. The request is made while
        // frame-start work is already under way, and it must wait for the next frame instead of
        // being finished in this one.
        if (!op) op = localisation::loadTable("Text Table");
    });
    stepFrameHooks();
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->isDone());
    // The hook refers to the local op, so it has to go before this test returns.
    removeFrameHook(id);
    stepFrameHooks();
    EXPECT_TRUE(op->isDone());
}

TEST_F(LocalisationTest, UnknownLocaleIsRefusedAndTheSelectionKept) {
    localisation::loadTable("Text Table");
    stepFrameHooks();
    ASSERT_TRUE(localisation::selectLocale("en"));
    LogCapture logs;
    EXPECT_FALSE(localisation::selectLocale("fr"));
    EXPECT_EQ(localisation::selectedLocale(), "en");
    EXPECT_TRUE(logs.contains("\"fr\""));
}

TEST_F(LocalisationTest, MissingOrRefusedTablesFinishWithoutATable) {
    LogCapture logs;
    auto missing = localisation::loadTable("No Such Table");
    // The name is judged before any path is read, so this operation is done without a frame, while
    // the well-formed name above has to wait for one. Both end without a table and add no locales.
    auto escaping = localisation::loadTable("../../etc/passwd");
    EXPECT_TRUE(escaping->isDone());  // refused at once, nothing is read
    stepFrameHooks();
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->succeeded());
    EXPECT_FALSE(escaping->succeeded());
    EXPECT_TRUE(logs.contains("cannot read"));
    EXPECT_TRUE(logs.contains("refused the name"));
    EXPECT_TRUE(localisation::availableLocales().empty());
}

TEST(StringTableParse, RefusesBrokenFilesAndSkipsBrokenEntries) {
    struct Case {
        const char* text;
        const char* error;  // nullptr: parses
    };
    const Case cases[] = {
        {"{\"locales\": [\"en\"], \"entries\": {}}", nullptr},
        {"{not json", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {"{\"entries\": {}}", "\"locales\" must be a non-empty array"},
        {"{\"locales\": [], \"entries\": {}}", "\"locales\" must be a non-empty array"},
        {"{\"locales\": [\"en\", 3], \"entries\": {}}", "not a non-empty text"},
        {"{\"locales\": [\"en\", \"en\"], \"entries\": {}}", "listed twice"},
        {"{\"locales\": [\"en\"]}", "\"entries\" must be an object"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so a message logged by an earlier row cannot satisfy the
        // check for this one.
        LogCapture logs;
        auto t = StringTable::parse("T", c.text);
        EXPECT_EQ(t.has_value(), c.error == nullptr) << c.text;
        if (c.error) {
            EXPECT_TRUE(logs.contains(c.error)) << c.text << "\n" << logs.text();
        }
    }

    LogCapture logs;
    // Holds three faults: "a" is not an object, "b" has a number for "en", and "b" uses "fr",
    // which the locales list does not name. Each costs only that piece, so the table still parses
    // and "c" answers.
    auto t = StringTable::parse(
        "T", R"({"locales": ["en"], "entries": {"a": "flat", "b": {"en": 5, "fr": "x"}, "c": {"en": "ok"}}})");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->contains("a"));
    EXPECT_EQ(t->find("b", "en"), std::nullopt);
    EXPECT_EQ(t->find("b", "fr"), std::nullopt);
    EXPECT_EQ(t->find("c", "en"), "ok");
    EXPECT_EQ(logs.count("String table \"T\""), 3);
}
