/*
 * Follows two ways out of a session: a reply that says the token has expired, and a press on the
 * log out button. Both end with a logout request at the service and the user type back at 0, then
 * lead to the login forms or through the start-up scene to the main menu. The last test looks at
 * scene registration, where the order matters: a scene registered before the placeholders keeps
 * its own content.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/UiFactory.h"
#include "scenes/login/LogOutButtonController.h"
#include "scenes/login/LoginLook.h"
#include "scenes/login/LoginSceneTestSupport.h"

namespace {

using logintest::LoginAppTest;
using logintest::registerArrival;

class TokenExpiredTest : public LoginAppTest {};

TEST_F(TokenExpiredTest, ExpiredTokenLogsOutAndLeadsBackToTheLoginForms) {
    storeUser(4);
    // Stands for content data of the old session, which logging out has to erase while the
    // agreement setting stays.
    engine::Settings::setString("EBook_Content_Version", R"({"3":2})");
    server.reply("get_all_class_list", R"({"code":40009,"data":{"en":"Your session has expired. Please log in again."}})");
    ASSERT_TRUE(open("Select Class"));
    ASSERT_TRUE(arriveAt("TokenExpiredScene"));
    // The request may reach the service after the scene has changed, so it is waited for and not
    // read at once.
    EXPECT_TRUE(until([&] { return server.count("logout") == 1; }));
    EXPECT_EQ(UserService::Instance()->user_type_id, 0);
    EXPECT_FALSE(engine::Settings::hasKey("EBook_Content_Version"));
    EXPECT_EQ(engine::Settings::getString("User_Agreement_Status"), "true");

    ASSERT_EQ(driver.click("BackToLoginButton"), "");
    ASSERT_TRUE(arriveAt("Login"));
    // Gives the login scene time to move on by itself, as it would for a stored user; checked at
    // once, the scene name would prove nothing.
    te.frames(5);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Login");  // nobody is stored any more
    EXPECT_TRUE(active("IDLoginButton"));

    // A new login is heard, although the transport dropped replies after the token failure.
    server.reply("e_lumora_login", R"({"code":"20000","data":{"access_token":"new","id":1,"user_type_id":5,"country_id":1,"name":"P"}})");
    ASSERT_EQ(driver.click("IDLoginButton"), "");
    ASSERT_EQ(driver.type("UserIdField", "parent"), "");
    ASSERT_EQ(driver.type("PasswordField", "parent123"), "");
    ASSERT_EQ(driver.click("LoginButton"), "");
    // Arriving proves that the login reply was delivered and its user accepted.
    EXPECT_TRUE(arriveAt("School Zone"));
}

TEST_F(TokenExpiredTest, LogOutButtonLogsOutAndStartsAgain) {
    storeUser(5);
    // No update is required, so the start-up scene can go on to the main menu.
    server.reply("version.php", R"({"code":"20000","data":{"app_version":"1.0.0","require_update":false}})");
    // A scene with nothing but the button and its controller, so the log out cannot come from
    // another script.
    engine::SceneManager::registerScene("Log Out Test", [](engine::Scene& s) {
        auto& canvas = loginlook::screen(s);
        auto& b = engine::UiFactory::button(canvas, "LogOutButton", "Log out", {0, 0}, {400, 150});
        canvas.add<LogOutButtonController>().logOutButton = b.ref<engine::Button>();
    });
    ASSERT_TRUE(open("Log Out Test"));
    ASSERT_EQ(driver.click("LogOutButton"), "");
    ASSERT_TRUE(arriveAt("StartUp Scene"));
    EXPECT_EQ(UserService::Instance()->user_type_id, 0);
    EXPECT_TRUE(until([&] { return server.count("logout") == 1; }));
    EXPECT_FALSE(active("AgreeButton"));  // logging out keeps the agreement
    EXPECT_TRUE(arriveAt("Main Menu"));
}

TEST_F(TokenExpiredTest, StandInsGiveWayToScenesRegisteredByTheirOwnFolders) {
    // Only a registry without the three scenes shows which stand-ins are made.
    engine::SceneManager::clearRegistry();
    // Claimed before the placeholders, so its arrival object must still be there. "Main Menu" is
    // left unclaimed and gets the placeholder with its title and login button.
    registerArrival("School Zone");
    registerLoginPlaceholders();
    ASSERT_TRUE(open("School Zone"));
    EXPECT_NE(te.find("Arrived School Zone"), nullptr);
    ASSERT_TRUE(open("Main Menu"));
    EXPECT_NE(te.find("PlaceholderTitle"), nullptr);
    EXPECT_TRUE(active("LoginButton"));
}

}  // namespace
