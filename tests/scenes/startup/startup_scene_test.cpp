/*
 * Runs the start-up scene against a scripted server and follows it from the user agreement through
 * the version check to the update dialog or the main menu. Server replies and stored settings have
 * to be in place before open(), because the scene reads them and may send requests at once.
 * StartUpSceneTest fixes the app version and platform that the checks depend on. GlobalPackageTest
 * adds the download of a content archive, which goes on independently of the agreement and of the
 * scene itself.
 */
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/io/Zip.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "scenes/login/LoginSceneTestSupport.h"
#include "services/GameService.h"

namespace {

using logintest::LoginAppTest;

// Runs each test as version 1.2.3 on Android; the offers in the tests are newer or not with
// respect to that version.
class StartUpSceneTest : public LoginAppTest {
protected:
    StartUpSceneTest() {
        engine::setAppInfo({"1.2.3", "Lumora", "eLumora"});
        engine::setPlatformKindOverride(engine::PlatformKind::Android);
    }
    // App info and the platform override are global to the process, so they are put back for the
    // tests that follow.
    ~StartUpSceneTest() override {
        engine::setAppInfo({"1.0.0", "Lumora", "eLumora"});
        engine::setPlatformKindOverride(std::nullopt);
    }
    // Scripts the version reply. offer("1.2.4", false) gives
    // {"code":"20000","data":{"app_version":"1.2.4","require_update":false}}. The version is
    // pasted in without escaping, so it must not hold quotes or backslashes.
    void offer(const std::string& version, bool required) {
        server.reply("version.php", std::string(R"({"code":"20000","data":{"app_version":")") + version +
                                        R"(","require_update":)" + (required ? "true" : "false") + "}}");
    }
    // Call before open(); otherwise the scene stops at the agreement and the version check does
    // not start.
    void agreed() { engine::Settings::setString("User_Agreement_Status", "true"); }
};

TEST_F(StartUpSceneTest, FirstRunAsksForTheAgreementAndTheTickBeforeChecking) {
    offer("1.2.3", false);
    ASSERT_TRUE(open("StartUp Scene"));
    EXPECT_TRUE(active("AgreeButton"));
    EXPECT_FALSE(active("UpdateButton"));
    EXPECT_EQ(te.find("VersionText")->get<engine::Text>()->text(), "Current Version: 1.2.3");

    ASSERT_EQ(driver.click("AgreeButton"), "");
    EXPECT_TRUE(toastSays("Please tick on the check box before continue"));
    // Thirty frames give a wrongly started check time to reach the server before the count is
    // read.
    te.frames(30);
    EXPECT_EQ(server.count("version.php"), 0u);
    EXPECT_FALSE(engine::Settings::hasKey("User_Agreement_Status"));

    ASSERT_EQ(driver.click("AgreeToggle"), "");
    ASSERT_EQ(driver.click("AgreeButton"), "");
    EXPECT_EQ(engine::Settings::getString("User_Agreement_Status"), "true");
    ASSERT_TRUE(arriveAt("Main Menu"));
    auto checks = server.requests("version.php");
    ASSERT_EQ(checks.size(), 1u);
    // Compared as dumped text, so the order of the keys and the number types count as well as the
    // values. The version is the one set by the fixture.
    EXPECT_EQ(engine::jsonDump(checks[0].body), R"({"app_type":5,"platform_type":1,"app_version":"1.2.3"})");
}

TEST_F(StartUpSceneTest, AnyStoredAgreementSkipsItAndChecksAtOnce) {
    // Deliberately not "true": having a stored value is enough, whatever it says.
    engine::Settings::setString("User_Agreement_Status", "yes please");
    offer("1.2.3", false);
    ASSERT_TRUE(open("StartUp Scene"));
    EXPECT_FALSE(active("AgreeButton"));
    EXPECT_EQ(toastText(), "Checking for updates");
    EXPECT_TRUE(arriveAt("Main Menu"));
}

// What the version check's answer leads to.
TEST_F(StartUpSceneTest, OfferedVersionDecidesBetweenMenuAndDialog) {
    // One offer and where it leads. The skip field is read only when a dialog is expected.
    struct Case {
        const char* offered;
        bool required;
        bool dialog;  // else straight on to the menu
        bool skip;
    };
    const Case cases[] = {
        {"1.2.4", false, true, true},
        {"1.3.0", true, true, false},
        {"1.2.3", false, false, false},
        {"1.10.0", false, true, true},
        {"1.2", true, false, false},    // required, but nothing newer: on to the menu
        {"1.2.3.1", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.offered) + (c.required ? " required" : ""));
        // Set again in each turn, before the scene is opened anew.
        agreed();
        offer(c.offered, c.required);
        ASSERT_TRUE(open("StartUp Scene"));
        if (!c.dialog) {
            EXPECT_TRUE(arriveAt("Main Menu"));
            continue;
        }
        ASSERT_TRUE(until([&] { return active("UpdateButton"); }));
        EXPECT_EQ(te.find("UpdateText")->get<engine::Text>()->text(),
                  std::string("A new version is available. \n(Version: ") + c.offered + ")");
        // A required update leaves no way round it: "1.3.0" shows the dialog without the skip
        // button.
        EXPECT_EQ(active("SkipButton"), c.skip);
        EXPECT_EQ(toastText(), "");  // the checking toast is gone
        // The dialog must hold the scene until the user chooses, so half a minute's worth of haste
        // is not assumed: thirty frames pass and the scene must be unchanged.
        te.frames(30);
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "StartUp Scene");
    }
}

TEST_F(StartUpSceneTest, UpdateOpensTheStorePageAndSkipGoesOn) {
    agreed();
    offer("2.0.0", false);
    ASSERT_TRUE(open("StartUp Scene"));
    ASSERT_TRUE(until([&] { return active("UpdateButton"); }));
    ASSERT_EQ(driver.click("UpdateButton"), "");
    // The last two parts of the package name match the second and third values given to
    // setAppInfo().
    EXPECT_EQ(urls.opened(), std::vector<std::string>{"market://details?q=pname:com.Lumora.eLumora"});
    // Opening the store page leaves the dialog up, so the skip button can still be tapped
    // afterwards.
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "StartUp Scene");
    ASSERT_EQ(driver.click("SkipButton"), "");
    EXPECT_TRUE(arriveAt("Main Menu"));
}

TEST_F(StartUpSceneTest, FailedCheckSaysSoAndStillGoesOn) {
    agreed();
    // A reply that is not JSON counts as a failed check.
    server.reply("version.php", "<html>busy</html>");
    ASSERT_TRUE(open("StartUp Scene"));
    EXPECT_TRUE(toastSays("Error connecting to server"));
    EXPECT_FALSE(active("UpdateButton"));
    // The toast has to appear while the start-up scene is still open; the move to the menu comes
    // after it.
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "StartUp Scene");
    EXPECT_TRUE(arriveAt("Main Menu"));
}

TEST_F(StartUpSceneTest, DisagreeQuits) {
    ASSERT_TRUE(open("StartUp Scene"));
    ASSERT_EQ(driver.click("DisagreeButton"), "");
    // Quitting is seen as a recorded request, so the test process itself keeps running.
    EXPECT_TRUE(engine::quitRequested());
}

// The global package: an archive holding one file under the content store's global folder.
class GlobalPackageTest : public StartUpSceneTest {
protected:
    // The entry's path inside the archive is the one unpacked() looks for under the resource root.
    // Offering the installed version keeps the update dialog out of these tests.
    GlobalPackageTest() {
        engine::zip::ZipWriter zip;
        zip.addBytes("global/parts/a.txt", {'h', 'i'});
        archive = *zip.toBytes();
        offer("1.2.3", false);
    }
    // Points the download at global.zip on the same test server, so a test must also register that
    // file with server.file().
    void offerPackage(int version) {
        server.reply("get_global_pack_info", R"({"code":"20000","data":{"url":")" + server.address() +
                                                 R"(/files/global.zip","version":)" + std::to_string(version) + "}}");
    }
    std::string unpacked() { return GameService::getRootResourceFolderPath() + "global/parts/a.txt"; }
    std::string stored() { return engine::Settings::getString("Global_Package_Version"); }
    bool runEnded() {
        // Waits for the package request, then runs 120 frames so that an unwanted download would
        // have shown itself. If the request never comes, the frames are skipped and the result is
        // false.
        return until([&] { return server.count("get_global_pack_info") > 0; }) && (te.frames(120), true);
    }

    std::vector<std::uint8_t> archive;
};

TEST_F(GlobalPackageTest, StoredVersionAsNewAsTheOfferDownloadsNothing) {
    engine::Settings::setString("Global_Package_Version", R"({"version":5})");
    offerPackage(5);
    server.file("global.zip", archive);
    // The agreement is not stored here, so the scene stays on it, yet the package request is still
    // made.
    ASSERT_TRUE(open("StartUp Scene"));
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(server.fileGets(), 0);
    EXPECT_EQ(stored(), R"({"version":5})");
}

TEST_F(GlobalPackageTest, NewerOfferIsUnpackedAndRecordedEvenAfterTheSceneHasGone) {
    engine::Settings::setString("Global_Package_Version", R"({"version":5})");
    offerPackage(6);
    agreed();
    server.file("global.zip", archive, 1);  // the first try fails, the second works
    // The server is held until the menu is reached, so the package work has to finish after its
    // scene has gone.
    server.hold(true);
    ASSERT_TRUE(open("StartUp Scene"));
    ASSERT_TRUE(arriveAt("Main Menu"));
    server.hold(false);
    EXPECT_TRUE(until([&] { return stored() == R"({"version":6})"; }));
    EXPECT_EQ(server.fileGets(), 2);
    // Read as soon as the new record appears, so the record must not be written before the file is
    // unpacked.
    EXPECT_EQ(engine::files::readText(unpacked()).value_or(""), "hi");
}

TEST_F(GlobalPackageTest, TwoFailedDownloadsStoreNothingAndSaySo) {
    // Removed first so that the final hasKey() check can only find a record written by this run.
    engine::Settings::deleteKey("Global_Package_Version");
    offerPackage(3);
    server.file("global.zip", archive, 2);
    ASSERT_TRUE(open("StartUp Scene"));  // the agreement keeps the scene open, and no other toast comes
    EXPECT_TRUE(until([&] { return server.fileGets() == 2 && toastText() == "Error connecting to server"; }));
    // Sixty more frames show that no third try follows.
    te.frames(60);
    EXPECT_EQ(server.fileGets(), 2);
    EXPECT_FALSE(engine::Settings::hasKey("Global_Package_Version"));
}

TEST_F(GlobalPackageTest, UnreadableStoredRecordCountsAsNone) {
    // Text that does not parse must not block the download: version 2 is fetched and its record
    // replaces the broken one.
    engine::Settings::setString("Global_Package_Version", "{oops");
    offerPackage(2);
    server.file("global.zip", archive);
    ASSERT_TRUE(open("StartUp Scene"));
    EXPECT_TRUE(until([&] { return stored() == R"({"version":2})"; }));
}

}  // namespace
