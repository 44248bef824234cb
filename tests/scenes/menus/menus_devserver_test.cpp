// The course menus against the local web service run in-process: a visitor's free units and a
// logged-in parent's full list, a package fetched once until the service offers a newer version,
// and the retry dialogs under the service's injected faults (dropped connections, HTML pages,
// server errors), which Retry gets past once the fault is gone.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "devserver/DevServer.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/SecretStore.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTestDriver.h"
#include "scenes/menus/MenuScenes.h"
#include "scenes/shell/ShellWidgets.h"
#include "services/ConfigService.h"
#include "services/GameService.h"
#include "services/HttpService.h"
#include "services/Singleton.h"
#include "services/UserService.h"
#include "support/LocalWebService.h"
#include "support/Pump.h"

namespace {

using engine::Json;

// The fixture behind every test here. Members are built in declaration order before the
// constructor body runs, so the web service is up before the engine, and they are destroyed in
// reverse, so the engine goes before the service it talks to.
class MenusOnDevServer : public ::testing::Test {
protected:
    MenusOnDevServer() {
        resetSingletonsForTests();
        HttpService::resetForTests();
        engine::Input::reset();
        engine::EventSystem::resetPointers();
        // Comes after the singleton reset, so the store goes to the user service this test will
        // use; logins then keep their secrets in memory instead of the platform's store.
        secrets = std::make_shared<engine::MemorySecretStore>();
        if (auto* users = UserService::Instance()) users->useSecretStore(secrets);
        shell::registerShellWidgetTemplates();
        registerMenuScenes();
        // These three scenes hold a single object each, so a test can check that a menu led there
        // without running the real contents.
        for (const char* s : {kPreLoadingScene, kReaderScene, kFreeStorybooksMenuScene})
            engine::SceneManager::registerScene(s, [s](engine::Scene& scene) { scene.create(std::string("Arrived ") + s); });
    }
    ~MenusOnDevServer() override { engine::Input::reset(); }

    // A fatal assertion needs a void function, which a constructor is not; failing here also makes
    // the framework skip the test body.
    void SetUp() override { ASSERT_TRUE(web.started()); }

    // Runs the engine until the condition holds or the time is up. Menu changes wait on requests
    // to the service, so a fixed number of frames would not do.
    bool until(const std::function<bool()>& pred, double seconds = 15.0) { return testsupport::pump(pred, seconds); }
    bool arriveAt(const std::string& scene) {
        return until([&] { return engine::SceneManager::activeSceneName() == scene; });
    }
    bool active(const std::string& name) { return driver.isActive(name); }
    // Taps and then lets the frame that runs the tap's scene load go by.
    void tap(const std::string& name) { ASSERT_EQ(driver.click(name), "") << name; }
    GameService& game() { return *GameService::Instance(); }

    // Main Menu, the course, a level, a unit: the road to the unit menu.
    void walkToUnitMenu(const std::string& level, const std::string& unit) {
        // The names are object names: "Level_10" is tapped as "Level_10/Picture" and "Unit_1" as
        // "Unit_1/Cover". Each arrival is followed by one frame, so the new menu has run before it
        // is tapped.
        ASSERT_TRUE(te.load(kMainMenuScene));
        te.frames(1);
        tap("CourseButton");
        ASSERT_TRUE(arriveAt(kLevelSelectionMenuScene));
        te.frames(1);
        tap(level + "/Picture");
        ASSERT_TRUE(arriveAt(kSubMenuScene));
        te.frames(1);
        tap(unit + "/Cover");
        ASSERT_TRUE(arriveAt(kUnitMenuScene));
        te.frames(1);
    }
    // Counts over the whole test, since the capture is never emptied. The record is the full JSON
    // text, so a different version or one more unit makes it a different record with its own
    // count.
    int savedVersions(const std::string& record) { return logs.count("Saving Pref: " + record); }

    testsupport::LocalWebService web;
    engine::testkit::TestEngine te;
    engine::UiTestDriver driver;
    std::shared_ptr<engine::MemorySecretStore> secrets;
    engine::LogCapture logs;
};

// Goes through the menus twice in one engine, first as a visitor and then logged in, so the second
// pass also shows that the unit list does not stay as the visitor saw it.
TEST_F(MenusOnDevServer, AParentSeesTheRoleScriptsUnitsWhereAVisitorSeesTheFreeOnes) {
    walkToUnitMenu("Level_10", "Unit_1");
    tap("Back Button");
    ASSERT_TRUE(arriveAt(kSubMenuScene));
    te.frames(1);
    EXPECT_EQ(game().all_Unit_In_Current_Level_Obj.size(), 1u);
    EXPECT_EQ(te.find("Unit_2"), nullptr);

    auto* users = UserService::Instance();
    ASSERT_NE(users, nullptr);
    // Stays empty if the login never calls back, which the check below tells apart from a refused
    // login.
    std::optional<Json> reply;
    ASSERT_TRUE(testsupport::runRoutine(users->login("parent", "parent123", false,
                                                     [&](const std::optional<Json>& r) { reply = r; }),
                                        10.0));
    ASSERT_TRUE(reply && UserService::isLoginSuccess(*reply));

    // May be null where no offscreen GL is available; the test then runs all its other checks and
    // leaves out the screenshot.
    auto device = [] {
        engine::RenderDeviceOptions o;
        o.width = 1920;
        o.height = 1080;
        o.mode = engine::RenderMode::Headless;
        return engine::RenderDevice::create(o);
    }();
    if (device) engine::RenderSystem::install(device.get());
    // The walk starts over from the main menu, so that the level's units are asked for again, now
    // with the parent logged in.
    ASSERT_TRUE(te.load(kMainMenuScene));
    te.frames(1);
    tap("CourseButton");
    ASSERT_TRUE(arriveAt(kLevelSelectionMenuScene));
    te.frames(1);
    tap("Level_10/Picture");
    ASSERT_TRUE(arriveAt(kSubMenuScene));
    EXPECT_TRUE(logs.contains("Login True"));
    te.seconds(0.5f);
    ASSERT_EQ(game().all_Unit_In_Current_Level_Obj.size(), 2u);
    // The list counts from 0 and the object names from 1, so entry 1 is the unit shown as
    // "Unit_2".
    EXPECT_EQ(game().all_Unit_In_Current_Level_Obj[1]["name"], "Dogs and frogs");
    std::string problem;
    auto* second = driver.find("Unit_2/Cover", problem);
    ASSERT_NE(second, nullptr) << problem;
    // Its cover came with the level's package.
    EXPECT_TRUE(second->get<engine::Image>()->sprite());
    if (device) {
        auto folder = std::filesystem::path(LUMORA_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(engine::RenderSystem::screenshot((folder / "menus_parent_units.png").string()));
        engine::RenderSystem::uninstall();
    }

    // The parent's unit that visitors do not have opens with the role script's activities.
    tap("Unit_2/Cover");
    ASSERT_TRUE(arriveAt(kUnitMenuScene));
    EXPECT_EQ(game().all_Activities_In_Current_Unit_Obj.size(), 2u);
    // The visitor's walk had already saved unit 100. Opening the second unit adds 101 to that
    // record and keeps 100, so both stand in the one saved text.
    EXPECT_EQ(savedVersions(R"({"100":{"version":1},"101":{"version":1}})"), 1);
}

TEST_F(MenusOnDevServer, AUnitPackageIsFetchedOnceUntilTheServiceOffersANewerOne) {
    walkToUnitMenu("Level_10", "Unit_1");
    EXPECT_EQ(savedVersions(R"({"100":{"version":1}})"), 1);

    // A second visit finds the package current.
    tap("Back Button");
    ASSERT_TRUE(arriveAt(kSubMenuScene));
    te.frames(1);
    tap("Unit_1/Cover");
    ASSERT_TRUE(arriveAt(kUnitMenuScene));
    // The version saved by the first visit is read back. The count below is still 1, so this visit
    // saved nothing new.
    EXPECT_TRUE(logs.contains("Local Version: 1"));
    EXPECT_EQ(savedVersions(R"({"100":{"version":1}})"), 1);

    // The service bumps the unit; the level's unit list, fetched again, offers version 2.
    ASSERT_EQ(web.server().protocol().bumpVersion(100), 2);
    te.frames(1);
    tap("Back Button");
    ASSERT_TRUE(arriveAt(kSubMenuScene));
    te.frames(1);
    // Goes back past the unit list to the level menu, because it is tapping the level that brings
    // the fresh list.
    tap("Back Button");
    ASSERT_TRUE(arriveAt(kLevelSelectionMenuScene));
    te.frames(1);
    tap("Level_10/Picture");
    ASSERT_TRUE(arriveAt(kSubMenuScene));
    te.frames(1);
    tap("Unit_1/Cover");
    ASSERT_TRUE(arriveAt(kUnitMenuScene));
    // Unit 100's entry is replaced, not added to. This text differs from the version 1 record, so
    // its count starts at 0 and the one new save makes it 1.
    EXPECT_EQ(savedVersions(R"({"100":{"version":2}})"), 1);
    EXPECT_EQ(game().debugText, "Download Completed");
}

// One injected fault. The name ends up in the test's name, so it may hold only letters, digits and
// underscores.
struct FaultCase {
    const char* name;
    devserver::FaultKind kind;
};

class LevelListFaults : public MenusOnDevServer, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LevelListFaults, BringUpTheRetryDialogAndRetryGetsPastThem) {
    ASSERT_TRUE(te.load(kMainMenuScene));
    te.frames(1);
    // Set after the main menu has loaded and before the tap, so the request for the levels is the
    // one that meets it.
    web.fault("e_lumora_app.php", GetParam().kind);
    tap("CourseButton");
    ASSERT_TRUE(until([&] { return active("Retry Dialog"); }));
    // A failed request leaves the visitor where they were, with the dialog on top of the same
    // menu.
    EXPECT_EQ(engine::SceneManager::activeSceneName(), kMainMenuScene);

    // Lifted before Retry is tapped, so the repeated request gets a real answer.
    web.server().faults().clear();
    tap("RetryButton");
    ASSERT_TRUE(arriveAt(kLevelSelectionMenuScene));
    EXPECT_EQ(game().all_Level_Obj.size(), 2u);
}

// The last argument names each case, giving for example
// "Kinds/LevelListFaults.BringUpTheRetryDialogAndRetryGetsPastThem/Drop".
INSTANTIATE_TEST_SUITE_P(Kinds, LevelListFaults,
                         ::testing::Values(FaultCase{"Drop", devserver::FaultKind::Drop},
                                           FaultCase{"Html", devserver::FaultKind::Html}),
                         [](const auto& info) { return std::string(info.param.name); });

class EReaderPackageFaults : public MenusOnDevServer, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(EReaderPackageFaults, BringUpTheUnitMenusRetryDialogAndRetryOpensTheReader) {
    walkToUnitMenu("Level_10", "Unit_1");
    // Set only once the unit menu is open, so that the downloads on the way there succeed and the
    // eReader's package is the first to fail.
    web.fault("files", GetParam().kind);
    tap("Activity_3/Cover Holder/Cover");  // "The cat and the hat"
    ASSERT_TRUE(until([&] { return active("Retry Dialog"); }));
    EXPECT_EQ(game().debugText, "Download Failed");

    web.server().faults().clear();
    tap("RetryButton");
    ASSERT_TRUE(arriveAt(kReaderScene));
    // The reader scene here is the fixture's bare one, so these checks look at what the menu left
    // in the game service for it: the scene to return to, the chosen activity and its slide count.
    EXPECT_EQ(game().last_scene, kUnitMenuScene);
    EXPECT_EQ(game().current_game_object["id"], 1003);
    EXPECT_EQ(GameService::getEReaderNumberOfSlides(1003), 4);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EReaderPackageFaults,
                         ::testing::Values(FaultCase{"Drop", devserver::FaultKind::Drop},
                                           FaultCase{"Http500", devserver::FaultKind::Http500},
                                           FaultCase{"Html", devserver::FaultKind::Html}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
