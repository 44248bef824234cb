/*
 * Checks which addresses may leave the program and how they are handed to the system, then how a
 * quit request ends the frame loop. One rule decides whether an address is openable; the recording
 * opener and the system opener both refuse what fails it and log that. The system opener starts a
 * child process, here a small script that writes down its arguments. Children finish on their own
 * time, so the tests poll before they read that output.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

#include "PlatformTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/Application.h"
#include "engine/platform/UrlOpener.h"

using namespace engine;
using platform_test::TempFolder;

TEST(UrlOpenerRule, LetsThroughOnlyWebPagesAndTheStorePage) {
    struct Case {
        const char* address;
        bool openable;
    };
    const Case cases[] = {
        {"https://lumora.example/forget-password/?lang=en", true},
        {"http://127.0.0.1:8080/", true},
        {"HTTPS://Lumora.Example/Path", true},
        {"https://user@host.example/a#frag", true},
        {"market://details?q=pname:com.Lumora.eLumora", true},
        {"market://details?q=pname:com.", false},                 // no names after the prefix
        {"market://details?q=pname:com.Lumora.eLumora&x=1", false},
        {"market://details?id=com.Lumora.eLumora", false},
        {"market://search?q=pname:com.Lumora", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://host.example/file", false},
        {"mailto:someone@example.com", false},
        {"lumora://back", false},
        {"/home/kid/page.html", false},
        {"http://", false},
        {"http:///etc/passwd", false},
        {"https://:443/", false},
        {"https://host.example/a b", false},
        {"https://host.example/\n--help", false},
        {"https://host.example/\x7f", false},
        {"https://host.example/caf\xc3\xa9", false},  // raw UTF-8 must be percent-encoded
        {"--help", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isOpenableAddress(c.address), c.openable) << c.address;
    // 21 characters plus 5000 make 5021, each of them allowed, so the length alone gets this
    // refused.
    EXPECT_FALSE(isOpenableAddress("https://host.example/" + std::string(5000, 'a')));
}

TEST(RecordingUrlOpener, RecordsEveryCallAndRefusesWithALogLine) {
    RecordingUrlOpener opener;
    LogCapture logs;
    EXPECT_TRUE(opener.open("https://lumora.example/"));
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    // Both calls are kept in order with their outcome, while opened() lists only the accepted
    // addresses.
    ASSERT_EQ(opener.calls().size(), 2u);
    EXPECT_FALSE(opener.calls()[1].accepted);
    EXPECT_EQ(opener.opened(), std::vector<std::string>{"https://lumora.example/"});
    EXPECT_TRUE(logs.containsExact("Refused to open address: file:///etc/passwd"));
}

TEST(RecordingUrlOpener, StandsInForTheSystemOpener) {
    RecordingUrlOpener opener;
    setUrlOpener(&opener);
    urlOpener().open("https://lumora.example/");
    // The global opener was pointed at a local object, so it is detached before that object goes
    // out of scope.
    setUrlOpener(nullptr);
    EXPECT_EQ(opener.calls().size(), 1u);
}

// Supplies a harmless program to launch and a way to wait for it. Each test has its own folder, so
// an absent ".args" file means that nothing was started there.
class SystemUrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A stand-in for xdg-open that writes how many arguments it got and the first one.
        program = dir / "fake-xdg-open";
        // "$0" is the script's own path, so the output lands beside it as program + ".args". The
        // execute bit set below is needed for the launch.
        files::writeText(program, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.args\"\n");
        ::chmod(program.c_str(), 0755);
    }
    void waitForChildren(SystemUrlOpener& opener) {
        // Waits at most 500 times 10 ms, about 5 seconds, so a child that hangs fails the test
        // instead of blocking it.
        for (int i = 0; i < 500 && opener.runningChildren() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            platform_test::stepFrameHooks();  // the opener reaps finished children at frame start
            opener.reapFinished();
        }
    }
    TempFolder dir;
    std::string program;
};

TEST_F(SystemUrlOpenerTest, PassesTheAddressAsOneArgumentWithoutAShell) {
    SystemUrlOpener opener(program);
    LogCapture logs;
    // Shell syntax in an address stays text: no command runs, no word splitting.
    std::string address = "https://lumora.example/?a=1;touch${IFS}" + (dir / "pwned") + "&b=$(id)`id`|x";
    ASSERT_TRUE(opener.open(address));
    waitForChildren(opener);
    EXPECT_EQ(opener.runningChildren(), 0u);
    // The leading 1 is the argument count, so the address was not split, and its text arrived
    // unchanged.
    EXPECT_EQ(files::readText(program + ".args"), "1\n" + address + "\n");
    EXPECT_FALSE(files::exists(dir / "pwned"));
}

TEST_F(SystemUrlOpenerTest, RefusedAddressesStartNothing) {
    SystemUrlOpener opener(program);
    LogCapture logs;
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    EXPECT_EQ(opener.runningChildren(), 0u);
    EXPECT_FALSE(files::exists(program + ".args"));
    EXPECT_TRUE(logs.contains("Refused to open address"));
}

TEST_F(SystemUrlOpenerTest, AMissingProgramIsAnErrorNotACrash) {
    SystemUrlOpener opener(dir / "no-such-program");
    LogCapture logs;
    EXPECT_FALSE(opener.open("https://lumora.example/"));
    EXPECT_TRUE(logs.contains("did not start"));
}

TEST(Application, QuitRequestEndsTheFrameLoop) {
    Engine::init({true, true});
    LogCapture logs;
    EXPECT_FALSE(quitRequested());
    int frames = 0;
    int hook = addFrameHook(FramePhase::BeginFrame, "test", [&] {
        // The request comes during the third frame, and that frame is the last one: the count is
        // still 3 after run returns.
        if (++frames == 3) requestQuit();
    });
    Engine::run();  // returns only because of the request
    removeFrameHook(hook);
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(quitRequested());
    // A repeated request is quiet: the log still holds a single line for both.
    requestQuit();
    EXPECT_EQ(logs.count("Quit requested"), 1);
    // A new init clears the request, so an earlier quit does not end the next run.
    Engine::init({true, true});
    EXPECT_FALSE(quitRequested());
}
