/*
 * Drives the class picker against a fake web service: the list reply fills a dropdown, and a
 * choice passes through the Go button into GameService. The fixture's constructor stores a user of
 * type 4, so a test has to set its reply before it opens the scene and then wait for the loading
 * sign to go. The last test needs no scene and hands JSON straight to the parser.
 */
#include <gtest/gtest.h>

#include "engine/ui/Dropdown.h"
#include "scenes/login/LoginSceneTestSupport.h"
#include "scenes/login/SelectClassController.h"
#include "services/GameService.h"

namespace {

using logintest::LoginAppTest;

class SelectClassTest : public LoginAppTest {
protected:
    SelectClassTest() { storeUser(4); }
    // Null while the scene has no dropdown. options() dereferences the result, so wait for the
    // list before calling it.
    engine::Dropdown* menu() {
        auto* g = te.find("ClassDropdown");
        return g ? g->get<engine::Dropdown>() : nullptr;
    }
    std::vector<std::string> options() {
        std::vector<std::string> out;
        for (const auto& o : menu()->options()) out.push_back(o.text);
        return out;
    }
    bool loaded() {
        // Exactly one request must have gone out, so a scene that asks twice fails here too.
        return until([&] { return server.count("get_all_class_list") == 1 && !active("Class Loading"); });
    }
};

TEST_F(SelectClassTest, ChoosingAClassShowsGoAndHandsTheClassOn) {
    // One id is a number and one is text; the 8 expected at the end shows that text is converted.
    server.reply("get_all_class_list", R"({"code":"20000","data":[{"id":7,"name":"K1A"},{"id":"8","name":"K1B"}]})");
    ASSERT_TRUE(open("Select Class"));
    ASSERT_TRUE(loaded());
    EXPECT_EQ(options(), (std::vector<std::string>{"Please select a class", "K1A", "K1B"}));
    EXPECT_FALSE(active("GoButton"));

    ASSERT_EQ(driver.click("ClassDropdown"), "");
    ASSERT_EQ(driver.click("Item 1: K1A"), "");
    EXPECT_TRUE(active("GoButton"));
    // Option 0 is the placeholder, so going back to it hides the button again. Option n is class n
    // - 1 of the reply: value 2 picks K1B with id 8.
    menu()->setValue(0);
    EXPECT_FALSE(active("GoButton"));
    menu()->setValue(2);
    ASSERT_EQ(driver.click("GoButton"), "");
    ASSERT_TRUE(arriveAt("AssignLessonScene"));
    EXPECT_EQ(GameService::Instance()->selected_class_id, 8);
    EXPECT_EQ(GameService::Instance()->selected_class_name, "K1B");
}

TEST_F(SelectClassTest, FailedClassListLeavesOnlyThePlaceholder) {
    // An error code, a reply without the envelope, and a success whose data is an object instead
    // of a list.
    for (const char* reply : {R"({"code":"-1","data":{"en":"Failed to connect to server."}})", "[]",
                              R"({"code":"20000","data":{"id":7}})"}) {
        SCOPED_TRACE(reply);
        server.reply("get_all_class_list", reply);
        ASSERT_TRUE(open("Select Class"));
        ASSERT_TRUE(until([&] { return !active("Class Loading") && menu() && menu()->options().size() == 1; }));
        EXPECT_EQ(options(), std::vector<std::string>{"Please select a class"});
        EXPECT_EQ(toastText(), "");
    }
}

TEST_F(SelectClassTest, EntriesWithoutAnIdAreLeftOut) {
    // Two of four survive: one entry has no id and "x" is no number, while "9" is converted and
    // its missing name becomes empty.
    auto classes = SelectClassController::readClasses(
        engine::Json::parse(R"([{"id":7,"name":"K1A"},{"name":"no id"},{"id":"x"},{"id":"9"}])"));
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].id, 7);
    EXPECT_EQ(classes[0].name, "K1A");
    EXPECT_EQ(classes[1].id, 9);
    EXPECT_EQ(classes[1].name, "");
    EXPECT_TRUE(SelectClassController::readClasses(std::nullopt).empty());
}

}  // namespace
