// The menus' road against a recording web service: which script each user's lists come from,
// the package checks between the menus, and the retry dialogs whose Retry repeats what failed.
#include "MenuTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "scenes/menus/DownloadProgress.h"
#include "scenes/menus/MainMenuController.h"

using menutest::Json;

namespace {

class MenuFlow : public menutest::MenuTest {
protected:
    // A node record whose package is served under /files/<id>.zip.
    Json node(int id, int version, Json extra = Json::object()) {
        Json n = {{"id", id}, {"url", server.fileAddress(std::to_string(id) + ".zip")}, {"version", version}};
        // Extras are written last, so one with the name of a standard field replaces it.
        for (auto& [k, v] : extra.items()) n[k] = v;
        return n;
    }
    // Finds hidden objects too, so a check for "hidden" cannot pass just because the object is
    // missing. The scene must have a "Canvas".
    engine::GameObject* any(const std::string& name) { return te.find("Canvas")->find(name); }
    bool overlayGone() {
        return until([&] { return !any("Loading Overlay")->activeSelf(); });
    }
};

// Walks from the level menu to the activities once for each kind of user and checks script,
// action, token and the lists handed on to GameService.
TEST_F(MenuFlow, UnitsAndActivitiesComeFromTheRoleScriptOnlyForUsersWhoHaveOne) {
    struct Case {
        int userType;  // 0: a visitor
        std::string script, unitsAction, activitiesAction;
        bool token;
    };
    const Case cases[] = {
        {0, "e_lumora_app.php", "get_free_units", "get_free_activities", false},
        {ConfigService::UT_PARENT, "e_lumora_app_parent.php", "get_units", "get_activities", true},
        {ConfigService::UT_STAFF, "e_lumora_app_staff.php", "get_units", "get_activities", true},
        // Students have no role script: they walk the visitors' road.
        {ConfigService::UT_STUDENT, "e_lumora_app.php", "get_free_units", "get_free_activities", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("user type " + std::to_string(c.userType));
        // Type 0 stores nobody, so that round runs logged out.
        if (c.userType) storeUser(c.userType);
        server.replyData(c.unitsAction, Json::array({node(30, 1)}));
        server.replyData(c.activitiesAction, Json::array({{{"id", 301}, {"type", 41}}}));
        // The level package carries the covers of its units: 1_30.png belongs to unit 30.
        server.file("3.zip", menutest::zipOf({{"1_30.png", menutest::pngOf(8, 6)}}));
        server.file("30.zip", menutest::zipOf({{"config.json", menutest::textBytes("{}")}}));

        // Recorded requests are not cleared between rounds, and rows share actions. The staff
        // round, for example, finds one "get_units" from the parent round and must end with two.
        const std::size_t unitsBefore = server.count(c.unitsAction);
        const std::size_t activitiesBefore = server.count(c.activitiesAction);
        // Handing over the level list directly lets the test start at the level menu, without the
        // main menu's request.
        game().all_Level_Obj = Json::array({node(3, 1)});
        ASSERT_TRUE(open(kLevelSelectionMenuScene));
        ASSERT_EQ(click("Level_3/Picture"), "");
        ASSERT_TRUE(arriveAt(kSubMenuScene));
        auto units = server.requests(c.unitsAction);
        ASSERT_EQ(units.size(), unitsBefore + 1);
        EXPECT_EQ(units.back().script, c.script);
        EXPECT_EQ(units.back().body["level_id"], 3);
        // The student is logged in with a token too, yet the visitors' script must not receive it.
        EXPECT_EQ(units.back().body.contains("access_token"), c.token);
        EXPECT_EQ(game().all_Unit_In_Current_Level_Obj, Json::array({node(30, 1)}));
        te.frames(1);

        ASSERT_EQ(click("Unit_1/Cover"), "");
        ASSERT_TRUE(arriveAt(kUnitMenuScene));
        auto activities = server.requests(c.activitiesAction);
        ASSERT_EQ(activities.size(), activitiesBefore + 1);
        EXPECT_EQ(activities.back().script, c.script);
        // The unit request names its level as "level_id", while the activity request names its
        // unit as plain "id".
        EXPECT_EQ(activities.back().body["id"], 30);
        EXPECT_EQ(game().all_Activities_In_Current_Unit_Obj, Json::array({{{"id", 301}, {"type", 41}}}));
        EXPECT_EQ(game().selected_Unit_Obj["id"], 30);
        // The place in the strip, counted from 1, not the unit's id 30.
        EXPECT_EQ(game().unit_Number, 1);

        // Clean slate for the next user.
        engine::Settings::deleteAll();
        // The login is spread over the settings, the secret store and the loaded user data.
        // Clearing just part of it could carry this user into the next round.
        secrets->remove(UserService::TOKEN_KEY);
        if (auto* users = UserService::Instance()) users->clearData();
        // The unpacked packages lie on disk apart from the settings, so they are removed
        // separately and each round starts without them.
        game().deleteFolder(root() + "3");
        game().deleteFolder(root() + "30");
    }
}

TEST_F(MenuFlow, ALevelPackageIsFetchedOnceAndItsCoversShowOnTheUnitTiles) {
    server.replyData("get_free_units", Json::array({node(30, 1)}));
    server.file("3.zip", menutest::zipOf({{"1_30.png", menutest::pngOf(8, 6)}}));
    game().all_Level_Obj = Json::array({node(3, 2)});
    // The first visit downloads the package and records version 2. The second finds the same
    // version in the list, so the count of downloads must still be 1.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit + 1));
        ASSERT_TRUE(open(kLevelSelectionMenuScene));
        ASSERT_EQ(click("Level_3/Picture"), "");
        ASSERT_TRUE(arriveAt(kSubMenuScene));
        te.frames(1);
        std::string problem;
        auto* coverObject = driver.find("Unit_1/Cover", problem);
        ASSERT_NE(coverObject, nullptr) << problem;
        auto* cover = coverObject->get<engine::Image>();
        ASSERT_TRUE(cover->sprite());
        // The packaged picture is 8 x 6, so the width tells it from another sprite on the tile.
        EXPECT_EQ(cover->sprite()->rect().width, 8);
        EXPECT_EQ(server.gets("3.zip"), 1);
    }
    // Versions are kept under the level's id, here 3, so one setting serves several levels.
    EXPECT_EQ(engine::Settings::getString(ConfigService::PREMIUM_LEVEL_CONTENT_PREFKEY), R"({"3":{"version":2}})");
}

// Breaks the road at its two steps in turn: first the unit list is unreadable, then the list is
// good but the package download answers 500.
TEST_F(MenuFlow, ALevelWithoutUnitsOrWithoutItsPackageStaysWithTheOverlayHidden) {
    game().all_Level_Obj = Json::array({node(3, 1)});
    struct Case {
        std::string unitsReply;
        int packageFailures;
        // Tells which of the two steps gave up; on screen both end the same way.
        std::string logLine;
    };
    const Case cases[] = {
        {"<html>down</html>", 0, "Download Failed"},
        {engine::jsonDump(Json{{"code", "20000"}, {"data", Json::array({node(30, 1)})}}), 1, "Update Failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logLine);
        server.replyText("get_free_units", c.unitsReply);
        server.file("3.zip", menutest::zipOf({{"1_30.png", menutest::pngOf(8, 6)}}), c.packageFailures);
        // Without this, a line logged in the previous round could end the wait too early.
        logs.clear();
        ASSERT_TRUE(open(kLevelSelectionMenuScene));
        ASSERT_EQ(click("Level_3/Picture"), "");
        // The overlay is hidden before the tap as well, so its state means something only after
        // the failure has been logged.
        ASSERT_TRUE(until([&] { return logs.contains(c.logLine); }));
        EXPECT_TRUE(overlayGone());
        EXPECT_EQ(scene(), kLevelSelectionMenuScene);
    }
}

// A failed list leaves the user in the main menu with a dialog. Cancel must send nothing, and
// Retry must repeat the request.
TEST_F(MenuFlow, TheLevelListsRetryFetchesTheListAgain) {
    server.replyText("get_levels", "<html>Service unavailable</html>");
    ASSERT_TRUE(open(kMainMenuScene));
    ASSERT_EQ(click("CourseButton"), "");
    ASSERT_TRUE(until([&] { return active("Retry Dialog"); }));
    EXPECT_FALSE(any("Loading Overlay")->activeSelf());
    EXPECT_EQ(server.count("get_levels"), 1u);

    // Cancel only closes the dialog.
    ASSERT_EQ(click("CancelButton"), "");
    EXPECT_FALSE(any("Retry Dialog")->activeSelf());
    ASSERT_EQ(click("CourseButton"), "");
    ASSERT_TRUE(until([&] { return active("Retry Dialog"); }));

    // Replaced while the dialog is open, so an arrival at the level menu can come only from a new
    // request.
    server.replyData("get_levels", Json::array({node(3, 1)}));
    ASSERT_EQ(click("RetryButton"), "");
    ASSERT_TRUE(arriveAt(kLevelSelectionMenuScene));
    // One request for each of the two taps on the course button and one for Retry; Cancel added
    // none.
    EXPECT_EQ(server.count("get_levels"), 3u);
    EXPECT_EQ(game().all_Level_Obj, Json::array({node(3, 1)}));
}

// Here the list arrives and the covers fail, so Retry has to resume at the download and not at the
// list.
TEST_F(MenuFlow, TheStorybookRetryFetchesTheCoversWithTheListItHas) {
    Json list = {{"url", server.fileAddress("covers.zip")}, {"version", 4}, {"list1", Json::array()},
                 {"list2", Json::array()}};
    server.replyData("get_e_reader_list", list);
    // The first download fails and the second succeeds: two downloads against a single list
    // request.
    server.file("covers.zip", menutest::zipOf({{"eBooks/1_3001.png", menutest::pngOf(4, 4)}}), 1);
    ASSERT_TRUE(open(kMainMenuScene));
    ASSERT_EQ(click("StoryBooksButton"), "");
    ASSERT_TRUE(until([&] { return active("Retry Dialog"); }));
    EXPECT_FALSE(any("Loading Overlay")->activeSelf());

    ASSERT_EQ(click("RetryButton"), "");
    ASSERT_TRUE(arriveAt(kFreeStorybooksMenuScene));
    EXPECT_EQ(server.count("get_e_reader_list"), 1u);
    EXPECT_EQ(server.gets("covers.zip"), 2);
    // The folder inside the archive is kept when it is unpacked below the root.
    EXPECT_TRUE(engine::files::isFile(root() + "eBooks/1_3001.png"));
    // The covers share one version for the whole shelf, so there is no id in this setting, unlike
    // those of levels and books.
    EXPECT_EQ(engine::Settings::getString(ConfigService::EREADER_COVER_PREFKEY), R"({"version":4})");
    // The list goes along to the shelf, so it never shows an older one.
    EXPECT_EQ(game().eReader_List_Res, list);
}

TEST_F(MenuFlow, CurrentStorybookCoversOpenTheShelfWithoutADownload) {
    Json list = {{"url", server.fileAddress("covers.zip")}, {"version", 3}, {"list1", Json::array()}};
    server.replyData("get_e_reader_list", list);
    // Equal to the version in the list, so the covers count as current. No covers.zip is set up,
    // so a download would answer 500 and end in the retry dialog.
    engine::Settings::setString(ConfigService::EREADER_COVER_PREFKEY, R"({"version": 3})");
    ASSERT_TRUE(open(kMainMenuScene));
    ASSERT_EQ(click("StoryBooksSmallButton"), "");
    ASSERT_TRUE(arriveAt(kFreeStorybooksMenuScene));
    EXPECT_EQ(server.gets("covers.zip"), 0);
    EXPECT_EQ(game().eReader_List_Res, list);
}

TEST_F(MenuFlow, TheStorybookListsRetryFetchesTheListAgain) {
    server.replyText("get_e_reader_list", R"({"code":"20000","data":{"list1":[]}})");  // no "url": no list
    ASSERT_TRUE(open(kMainMenuScene));
    ASSERT_EQ(click("StoryBooksButton"), "");
    ASSERT_TRUE(until([&] { return active("Retry Dialog"); }));
    // The dialog alone reports the failure; a toast on top of it would tell it twice.
    EXPECT_EQ(toastText(), "");

    Json list = {{"url", server.fileAddress("covers.zip")}, {"version", 1}};
    server.replyData("get_e_reader_list", list);
    // No cover version has been stored yet, so this road includes the download and needs the
    // package to exist.
    server.file("covers.zip", menutest::zipOf({{"eBooks/1_1.png", menutest::pngOf(4, 4)}}));
    ASSERT_EQ(click("RetryButton"), "");
    ASSERT_TRUE(arriveAt(kFreeStorybooksMenuScene));
    EXPECT_EQ(server.count("get_e_reader_list"), 2u);
}

TEST_F(MenuFlow, AnActivityGoesToThePreLoadingSceneWithItsNodeAndTheStripsPlace) {
    game().selected_Unit_Obj = {{"id", 30}};
    Json activities = Json::array();
    // Ids run from 301 to 308. Tiles are counted from 1, so "Activity_3" is activities[2] with id
    // 303.
    for (int i = 0; i < 8; ++i) activities.push_back({{"id", 301 + i}, {"type", 41}, {"parent_node_id", 30}});
    game().all_Activities_In_Current_Unit_Obj = activities;
    // The strip comes back to where it was, and a tap keeps that place again.
    game().unit_Menu_Pos_X = -500.0f;
    ASSERT_TRUE(open(kUnitMenuScene));
    // Lets the slide back to -500 finish, because the tap stores wherever the strip stands at that
    // moment.
    te.seconds(0.5f);
    ASSERT_EQ(click("Activity_3/Cover Holder/Cover"), "");
    ASSERT_TRUE(arriveAt(kPreLoadingScene));
    EXPECT_EQ(game().current_game_object, activities[2]);
    EXPECT_NEAR(game().unit_Menu_Pos_X, -500.0f, 0.01f);
}

// A book of type 2 is checked for its own package before the reader opens, unlike the activity of
// type 41 in the test above, which goes to the preloading scene.
TEST_F(MenuFlow, TheEReadersRetryChecksTheSameBookAgainThenOpensTheReader) {
    game().selected_Unit_Obj = {{"id", 30}};
    Json book = node(1003, 2, {{"type", 2}, {"parent_node_id", 30}});
    game().all_Activities_In_Current_Unit_Obj = Json::array({{{"id", 301}, {"type", 41}}, book});
    server.file("1003.zip", menutest::zipOf({{"1_1.png", menutest::pngOf(4, 4)}}), 1);
    ASSERT_TRUE(open(kUnitMenuScene));
    ASSERT_EQ(click("Activity_2/Cover Holder/Cover"), "");
    ASSERT_TRUE(until([&] { return active("Retry Dialog"); }));
    EXPECT_FALSE(any("Loading Overlay")->activeSelf());
    // The book stays selected after the failure, so Retry can check the same one.
    EXPECT_EQ(game().current_game_object, book);
    EXPECT_EQ(game().debugText, "Download Failed");

    ASSERT_EQ(click("RetryButton"), "");
    ASSERT_TRUE(arriveAt(kReaderScene));
    // The failed download and the repeated one.
    EXPECT_EQ(server.gets("1003.zip"), 2);
    EXPECT_EQ(game().last_scene, kUnitMenuScene);
    EXPECT_TRUE(engine::files::isFile(root() + "1003/1_1.png"));
    // Books are recorded by id, so reading one leaves the versions of the others alone.
    EXPECT_EQ(engine::Settings::getString(ConfigService::EREADER_PREFKEY), R"({"1003":{"version":2}})");
}

// The download has to last long enough for the label to be seen on the way, which depends on both
// the size of the archive and the pause between its pieces.
TEST_F(MenuFlow, APackageDownloadShowsHowFarItHasCome) {
    game().selected_Level_Obj = {{"id", 3}};
    game().all_Unit_In_Current_Level_Obj = Json::array({node(30, 1)});
    server.replyData("get_free_activities", Json::array({{{"id", 301}, {"type", 41}}}));
    // A package with a big picture that does not pack small, sent a tenth at a time.
    menutest::Bytes noise(200000);
    // The multiplication scatters the bytes so that zip finds little to shorten; a uniform picture
    // would shrink to a tiny archive.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    // About ten pieces with 60 ms before each make a download of roughly 0.6 seconds.
    server.slowFile("30.zip", menutest::zipOf({{"noise.bin", noise}}), 60);
    ASSERT_TRUE(open(kSubMenuScene));
    ASSERT_EQ(click("Unit_1/Cover"), "");

    ASSERT_TRUE(until([&] { return active("Download Progress"); }));
    std::string text = driver.textOf("Progress Text").value_or("");
    // Checks just the beginning, because the percentage at this moment depends on timing.
    EXPECT_EQ(text.rfind("Downloading... ", 0), 0u) << text;
    // A label that first appeared at 100% would show no progress at all.
    EXPECT_NE(text, "Downloading... 100%");
    EXPECT_EQ(toastText(), "Downloading...");
    ASSERT_TRUE(arriveAt(kUnitMenuScene));
}

// Percents are cut off, not rounded: 0.427 is 42.7 and shows as 42. A fraction above 1 stays at
// 100.
TEST(DownloadProgressLabel, ShowsWholePercentsClampedToTheRange) {
    EXPECT_EQ(DownloadProgress::labelFor(0.0f), "Downloading... 0%");
    EXPECT_EQ(DownloadProgress::labelFor(0.427f), "Downloading... 42%");
    EXPECT_EQ(DownloadProgress::labelFor(1.5f), "Downloading... 100%");
}

}  // namespace
