/*
 * Parses small test scripts and runs them against a driver that records actions instead of
 * touching real input. parseScript turns text into steps or names the faulty line; ScriptRunner
 * then takes over the steps, runs frames itself and passes actions to the driver. The tests
 * compare the runner's result with the list of actions left in FakeDriver.
 */
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/testing/ScriptRunner.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using namespace engine::testkit;

namespace {
// Knows one text object and records actions.
class FakeDriver : public ScriptDriver {
public:
    std::vector<std::string> actions;
    // An empty string means success and any other text is the problem, so a missing object is
    // reported without recording a click.
    std::string click(const std::string& n) override {
        if (!GameObject::findByName(n)) return "no active object '" + n + "'";
        actions.push_back("click " + n);
        return {};
    }
    std::string clickAt(float x, float y) override {
        // Cut to whole numbers, so the record reads "960 540" without decimals.
        actions.push_back("click-at " + std::to_string(int(x)) + " " + std::to_string(int(y)));
        return {};
    }
    std::string drag(const std::string& n, float, float) override {
        actions.push_back("drag " + n);
        return {};
    }
    std::string type(const std::string& n, const std::string& t) override {
        actions.push_back("type " + n + " " + t);
        return {};
    }
    std::string key(const std::string& k) override {
        actions.push_back("key " + k);
        return {};
    }
    std::string screenshot(const std::string& f) override {
        actions.push_back("screenshot " + f);
        return {};
    }
    std::optional<std::string> textOf(const std::string& n) override {
        if (n == "Title" && GameObject::findByName("Title")) return std::string("Hello there");
        return std::nullopt;
    }
};
}  // namespace

TEST(ScriptRunner, RunsStepsAndReportsTheFirstFailure) {
    TestEngine te(0.1f);
    SceneManager::registerScene("Main Menu", [](Scene& s) { s.create("Title"); });
    // Only queues the load, since no frame runs here. The expect-scene step has to wait until the
    // runner's own frames bring the scene up.
    SceneManager::loadScene("Main Menu");
    FakeDriver d;
    std::string problem;
    auto steps = parseScript(
        "# a comment\n"
        "expect-scene Main Menu\n"
        "wait 0.5\n"
        "click Title\n"
        "type Field two words\n"
        "click-at 960 540\n"
        "expect-text Title Hello there\n"
        "timeout 0.2\n"
        "expect-text Title Goodbye\n"
        "click Never\n",
        "menu.txt", &problem);
    ASSERT_TRUE(steps) << problem;
    ScriptRunner runner(std::move(*steps), "menu.txt", d);
    auto r = runner.runToEnd();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.stepsRun, 7);
    EXPECT_EQ(r.message, "menu.txt:9: expect-text Title Goodbye: after 0 s found \"Hello there\"");
    EXPECT_EQ(d.actions, (std::vector<std::string>{"click Title", "type Field two words", "click-at 960 540"}));
}

TEST(ScriptRunner, MalformedLinesAreNamed) {
    struct Case {
        const char* text;
        const char* problem;
    };
    // Lines count from 1, and a good first line does not hide a bad second one. One faulty line
    // means no steps at all.
    for (auto c : {Case{"jump 3\n", "s.txt:1: unknown step 'jump'"},
                   Case{"log ok\nclick-at 5\n", "s.txt:2: 'click-at 5' is missing an argument"}}) {
        std::string problem;
        EXPECT_FALSE(parseScript(c.text, "s.txt", &problem));
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(ScriptRunner, CaptureFromAFileAndExpand) {
    TestEngine te(0.1f);
    SceneManager::registerScene("S", [](Scene& s) { s.create("Title"); });
    SceneManager::loadScene("S");
    std::string log = te.dataDir() + "/server.log";
    ASSERT_TRUE(files::writeText(log, "devserver: SMS code for 852600: 111111\ndevserver: SMS code for 852600: 424242\n"));
    FakeDriver d;
    std::string problem;
    // The rest of the capture line is a pattern whose group becomes CODE. The value exists only
    // once that step has run, so ${CODE} must be filled in at run time, not while parsing.
    auto steps = parseScript("capture CODE " + log + " SMS code for 852600: ([0-9]+)\ntype Field ${CODE}\n", "s.txt",
                             &problem);
    ASSERT_TRUE(steps) << problem;
    ScriptRunner runner(std::move(*steps), "s.txt", d);
    auto r = runner.runToEnd();
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(d.actions, (std::vector<std::string>{"type Field 424242"})) << "the last match wins";
}
