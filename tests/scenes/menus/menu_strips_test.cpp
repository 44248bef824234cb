// The unit and activity strips built from the lists the menus hand over: places, sizes, labels,
// locks, big tiles, help pictures, titles, the slide back to a kept position, and the messages of
// an activity that failed to open.
#include <cmath>

#include "MenuTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "scenes/menus/StripSlide.h"
#include "scenes/menus/SubMenuController.h"
#include "scenes/menus/UnitMenuController.h"

using menutest::Json;

namespace {

constexpr float kHalf = 960.0f;       // half the 1920-pixel screen at scale 1
// Unit n stands at 960 + (n - 1) * 460, so the third tile is at 1880.
constexpr float kUnitStep = 460.0f;   // the unit tile's width and the gap
// Tolerance for positions and sizes computed in floats.
constexpr float kEps = 0.01f;

// For UI objects, whose transform is a RectTransform; the cast gives null for a plain one.
engine::RectTransform& rectOf(engine::GameObject& g) { return *dynamic_cast<engine::RectTransform*>(&g.transform()); }

// Puts the lists into GameService and opens the menu itself, so a test fixes exactly the records
// its strip is built from.
class Strips : public menutest::MenuTest {
protected:
    engine::RectTransform& strip(const std::string& name) { return rectOf(*te.find(name)); }
    // Inactive objects too.
    engine::GameObject* any(const std::string& name) { return te.find("Canvas")->find(name); }
    engine::GameObject& tile(const std::string& name) {
        auto* g = te.find(name);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value; the
        // message names the missing tile.
        EXPECT_NE(g, nullptr) << name;
        return *g;
    }
};

TEST_F(Strips, UnitTilesAreNumberedPlacedAndLockedByTheirFlag) {
    game().selected_Level_Obj = {{"id", 12}, {"name", "Starter"}};
    game().all_Unit_In_Current_Level_Obj = Json::array({
        {{"id", 1}},                              // no flag: open
        {{"id", 2}, {"is_disabled", true}},       // locked
        {{"id", 3}, {"is_disabled", "false"}},    // open
        {{"id", 4}, {"is_disabled", ""}},         // an empty text counts as no flag
        {{"id", 5}, {"is_disabled", "True"}},     // locked, whatever the letter case
    });
    ASSERT_TRUE(open(kSubMenuScene));

    struct Row {
        bool interactable;
        bool lockShown;
    };
    // In the order of the units above: row n - 1 belongs to unit n.
    const Row rows[] = {{true, false}, {false, true}, {true, false}, {true, false}, {false, true}};
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("unit " + std::to_string(n));
        auto& t = tile("Unit_" + std::to_string(n));
        EXPECT_EQ(driver.textOf("Unit_" + std::to_string(n) + "/Cover/Label"), "Unit " + std::to_string(n));
        EXPECT_EQ(driver.textOf("Marker_" + std::to_string(n) + "/Number"), std::to_string(n));
        EXPECT_NEAR(t.transform().localPosition().x, kHalf + (n - 1) * kUnitStep, kEps);
        // Children are taken by place: the tile's first child is the cover and the cover's first
        // child is the lock. Reordering them where the tile is built breaks these checks.
        auto* cover = t.child(0);
        EXPECT_EQ(cover->get<engine::Button>()->interactable(), rows[n - 1].interactable);
        EXPECT_EQ(cover->child(0)->activeSelf(), rows[n - 1].lockShown);
    }
    // Measured from the first tile to the last, so five units give four steps, 1840 in all.
    EXPECT_NEAR(strip("Unit Strip Strip").sizeDelta().x, 4 * kUnitStep, kEps);

    // A locked unit does not react to a tap; an open one goes for its activities.
    click("Unit_2/Cover");
    // Nothing is expected to happen, so there is no condition to wait for; a few frames give an
    // unwanted request the chance to start.
    te.frames(2);
    EXPECT_EQ(server.count("get_free_activities"), 0u);
    click("Unit_3/Cover");
    EXPECT_TRUE(until([&] { return server.count("get_free_activities") == 1; }));
    EXPECT_EQ(game().unit_Number, 3);
    EXPECT_EQ(game().current_game_object["id"], 3);
    // Comparing the whole body also shows that a visitor's request carries no token.
    EXPECT_EQ(server.requests("get_free_activities")[0].body, Json({{"action", "get_free_activities"}, {"id", 3}}));
}

TEST_F(Strips, SubMenuWithoutUnitsSaysSoAndMakesNoTiles) {
    game().selected_Level_Obj = {{"id", 12}};
    // Null, as opposed to an empty list: the menu has to cope with a list that was not handed
    // over.
    game().all_Unit_In_Current_Level_Obj = nullptr;
    ASSERT_TRUE(open(kSubMenuScene));
    EXPECT_EQ(toastText(), SubMenuController::NO_UNIT_LIST);
    EXPECT_EQ(te.find("Unit_1"), nullptr);
}

// Types 13 and 2 give big tiles, type 6 a normal one, whether the type comes as a number or as
// text.
TEST_F(Strips, ActivityTilesGrowForMediaAndStepByTheirNeighbours) {
    game().selected_Level_Obj = {{"id", 12}};
    game().selected_Unit_Obj = {{"id", 345}};
    game().unit_Number = 3;
    game().all_Activities_In_Current_Unit_Obj = Json::array({
        {{"id", 1}, {"type", 13}}, {{"id", 2}, {"type", 6}}, {{"id", 3}, {"type", "6"}}, {{"id", 4}, {"type", 2}}});
    ASSERT_TRUE(open(kUnitMenuScene));

    // Built from the level's id and the unit's number in its strip, not from the unit's id 345.
    EXPECT_EQ(driver.textOf("Scene Title/Text"), "Level 12 Unit 3");
    const float scales[] = {1.2f, 1.0f, 1.0f, 1.2f};
    // A step depends on both neighbours: 372 between a big and a normal tile, 340 between two
    // normal ones. The places are 960, 1332, 1672 and 2044.
    const float xs[] = {kHalf, kHalf + 372, kHalf + 372 + 340, kHalf + 372 + 340 + 372};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("activity " + std::to_string(i + 1));
        auto& t = tile("Activity_" + std::to_string(i + 1));
        EXPECT_NEAR(t.transform().localScale().x, scales[i], kEps);
        EXPECT_NEAR(t.transform().localScale().y, scales[i], kEps);
        EXPECT_NEAR(t.transform().localPosition().x, xs[i], kEps);
        bool big = scales[i] > 1.0f;
        // Picked by child index, like the tag and the help button below, so the order in which a
        // tile is built matters here.
        EXPECT_EQ(t.child(2)->activeSelf(), big);  // frame
        EXPECT_EQ(t.child(3)->activeSelf(), big);  // tag
        // No lesson configuration here, so no help picture.
        EXPECT_FALSE(t.child(1)->activeSelf());
    }
    // The last tile's place plus half a screen: 2044 + 960 = 3004.
    EXPECT_NEAR(strip("Activity Strip Strip").sizeDelta().x, xs[3] + kHalf, kEps);
    EXPECT_FALSE(any("Loading Overlay")->activeSelf());
}

TEST_F(Strips, AStripThatStartsWithANormalTileBeginsLeftOfTheMiddle) {
    game().selected_Unit_Obj = {{"id", 345}};
    game().all_Activities_In_Current_Unit_Obj = Json::array({{{"id", 1}, {"type", 41}}});
    ASSERT_TRUE(open(kUnitMenuScene));
    // A normal first tile stands at 928, while the big first tile in the test above stands at 960.
    EXPECT_NEAR(tile("Activity_1").transform().localPosition().x, kHalf - 32, kEps);
}

TEST_F(Strips, AnEmptyActivityListLeavesTheStartValueInTheStripSize) {
    game().selected_Unit_Obj = {{"id", 345}};
    game().all_Activities_In_Current_Unit_Obj = Json::array();
    ASSERT_TRUE(open(kUnitMenuScene));
    EXPECT_EQ(te.find("Activity_1"), nullptr);
    // With no tile to move it, the running place stays at 960 - 404 = 556, and half a screen on
    // top gives 1516. A normal first tile would add its step of 372 and land on the 928 of the
    // test above.
    EXPECT_NEAR(strip("Activity Strip Strip").sizeDelta().x, 2 * kHalf - 404, kEps);
    EXPECT_FALSE(any("Loading Overlay")->activeSelf());
}

TEST_F(Strips, TheHelpPanelIsItsBaseHeightPlusThePictureAtEveryOpening) {
    // A unit package in the store: its configuration names the help picture of activity 57.
    std::string unit = GameService::getResourceFolderPath(345);
    // The configuration writes its ids as text while the activity list has numbers, so the two
    // must match across types.
    Json config = {{"id", "345"},
                   {"game_list", Json::array({{{"id", "57"},
                                               {"resources", Json::array({{{"key", "parent_tile"},
                                                                           {"path", "help.png"}}})}}})}};
    ASSERT_TRUE(engine::files::writeText(unit + "/config.json", engine::jsonDump(config)));
    // Written to the path the game itself computes for unit 345 and activity 57; the height of 300
    // returns in the expected panel size.
    ASSERT_TRUE(engine::files::writeBytes(GameService::getGameFilePath(345, 57, "help.png"), menutest::pngOf(600, 300)));
    game().selected_Unit_Obj = {{"id", 345}};
    // Activity 58 does not appear in the configuration, so its tile must hide the help button.
    game().all_Activities_In_Current_Unit_Obj =
        Json::array({{{"id", 57}, {"type", 41}, {"parent_node_id", 345}}, {{"id", 58}, {"type", 41}}});
    ASSERT_TRUE(open(kUnitMenuScene));
    EXPECT_TRUE(te.find("Activity_1")->child(1)->activeSelf());
    EXPECT_FALSE(te.find("Activity_2")->child(1)->activeSelf());

    // Belongs to no scene and is read just for its default base height, so the test does not copy
    // that number.
    UnitMenuController probe;
    const float expected = probe.lightBulbBaseHeight + 300;
    // Opened twice because a panel that added the picture to its current height would be right at
    // first and 300 too tall the second time.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening + 1));
        ASSERT_EQ(click("Activity_1/Help Button"), "");
        te.frames(2);
        EXPECT_TRUE(active("Light Bulb Scroller"));
        EXPECT_TRUE(active("Light Bulb Background"));
        EXPECT_NEAR(rectOf(*te.find("Light Bulb Scroller")).height(), expected, kEps);
        EXPECT_NEAR(rectOf(*te.find("Help Image")).height(), 300, kEps);
        ASSERT_EQ(click("Light Bulb Close Button"), "");
        te.frames(1);
        EXPECT_FALSE(any("Light Bulb Scroller")->activeSelf());
        EXPECT_FALSE(any("Light Bulb Background")->activeSelf());
    }
}

TEST_F(Strips, AMissingHelpPictureIsLoggedAndLeavesThePanelAsItWas) {
    // An empty strip is enough, since the handler is called directly. The lambda returns the
    // controller, which rules out ASSERT inside it; the null check follows outside.
    auto* menu = [&] {
        game().selected_Unit_Obj = {{"id", 345}};
        game().all_Activities_In_Current_Unit_Obj = Json::array();
        EXPECT_TRUE(open(kUnitMenuScene));
        return te.find("Canvas")->get<UnitMenuController>();
    }();
    ASSERT_NE(menu, nullptr);
    std::string path = root() + "345/res/57/none.png";
    // No tile offers a picture that does not exist, so the path goes straight to the click
    // handler.
    menu->onLightBulbClicked(path);
    te.frames(2);
    EXPECT_TRUE(logs.contains("Image does not exists: " + path));
    EXPECT_TRUE(active("Light Bulb Scroller"));
    // The panel still opens, but without a picture nothing is added to its base height.
    EXPECT_NEAR(rectOf(*te.find("Light Bulb Scroller")).height(), menu->lightBulbBaseHeight, kEps);
}

// The flags are left in GameService by a scene that gave up, and the menu turns them into a toast
// when it opens.
TEST_F(Strips, TheUnitMenuSaysOnceWhyTheLastActivityDidNotOpen) {
    struct Case {
        bool gameNotReady, fileNotReady;
        std::string toast;
    };
    const Case cases[] = {{true, false, UnitMenuController::GAME_NOT_READY},
                          {false, true, UnitMenuController::FILE_NOT_READY},
                          {false, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        game().selected_Unit_Obj = {{"id", 345}};
        game().all_Activities_In_Current_Unit_Obj = Json::array();
        // Set before opening, because the menu reads them while it starts.
        game().game_Not_Ready = c.gameNotReady;
        game().file_Not_Ready = c.fileNotReady;
        ASSERT_TRUE(open(kUnitMenuScene));
        EXPECT_EQ(toastText(), c.toast);
        // Cleared once reported, so the same message does not come back at the next visit.
        EXPECT_FALSE(game().game_Not_Ready);
        EXPECT_FALSE(game().file_Not_Ready);
    }
}

TEST_F(Strips, TheUnitStripSlidesBackToItsKeptPlaceAndTheBackButtonForgetsIt) {
    game().selected_Level_Obj = {{"id", 12}};
    game().all_Unit_In_Current_Level_Obj = Json::array({{{"id", 1}}, {{"id", 2}}, {{"id", 3}}, {{"id", 4}}, {{"id", 5}}});
    // A place other than zero is what makes the menu slide when it opens.
    game().sub_Menu_Pos_X = -900.0f;
    ASSERT_TRUE(open(kSubMenuScene));
    auto* menu = te.find("Canvas")->get<SubMenuController>();
    auto& s = strip("Unit Strip Strip");
    // Half-way through the 0.3 s the smooth step is at one half.
    te.seconds(0.15f - 1.0f / 60.0f);
    // open() has already run one frame, hence the frame taken off the time above. Half of -900 is
    // -450; at its steepest the slide covers about 75 in a sixtieth of a second, so 40 allows for
    // roughly half a frame.
    EXPECT_NEAR(s.localPosition().x, -450.0f, 40.0f);
    // Swiping is off during the slide, so a drag cannot pull against it.
    EXPECT_FALSE(menu->enable_Swipe);
    // Takes the total well past 0.3 s, where the clamped step holds the strip exactly at its goal.
    te.seconds(0.3f);
    EXPECT_NEAR(s.localPosition().x, -900.0f, kEps);
    EXPECT_TRUE(menu->enable_Swipe);

    // Tapping a tile keeps the strip's place for the way back.
    ASSERT_EQ(click("Unit_4/Cover"), "");
    EXPECT_NEAR(game().sub_Menu_Pos_X, s.localPosition().x, kEps);
    EXPECT_EQ(game().unit_Number, 4);
    // The unit has no package address, so the check fails and the menu stays.
    ASSERT_TRUE(until([&] { return !any("Loading Overlay")->activeSelf(); }));
    EXPECT_EQ(scene(), kSubMenuScene);
    ASSERT_EQ(click("Back Button"), "");
    // Going back drops the kept place, so the next level's strip does not open in the middle.
    EXPECT_EQ(game().sub_Menu_Pos_X, 0.0f);
    EXPECT_TRUE(arriveAt(kLevelSelectionMenuScene));
}

TEST(StripSlide, SmoothStepIsClampedAndEasedAtBothEnds) {
    EXPECT_EQ(menus::smoothStep01(-1.0f), 0.0f);
    EXPECT_EQ(menus::smoothStep01(0.0f), 0.0f);
    // 3t² - 2t³ at a quarter: 0.1875 - 0.03125 = 0.15625, less than the 0.25 of a steady slide,
    // which is the slow start.
    EXPECT_FLOAT_EQ(menus::smoothStep01(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(menus::smoothStep01(0.5f), 0.5f);
    EXPECT_EQ(menus::smoothStep01(1.0f), 1.0f);
    // Times past the end stay at 1, so a late frame cannot carry a strip beyond its goal.
    EXPECT_EQ(menus::smoothStep01(2.0f), 1.0f);
}

}  // namespace
