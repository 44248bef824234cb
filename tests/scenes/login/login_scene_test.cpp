/*
 * Drives the login scene as a user would, by clicking and typing, and checks both what reaches the
 * server and what the screen shows. A typical test sets a reply, opens one of the two forms,
 * submits it and waits for a toast, a prompt or the next scene. The account form sends
 * e_lumora_login and the phone form sends login_by_otp, and both can lead on to account activation
 * or to the prompt about too many devices. Since replies arrive later, results are awaited, while
 * effects of the click itself are checked at once.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/login/LoginSceneController.h"
#include "scenes/login/LoginSceneTestSupport.h"
#include "scenes/login/TryAgainClickableTextController.h"

namespace {

using engine::Json;
using logintest::LoginAppTest;

// Builds a successful login reply. extra is placed inside the data object after the name, so it
// has to begin with a comma: passing ,"status":"2009" gives ..."name":"Ms Lee","status":"2009"}}.
std::string loginReply(int type, const std::string& extra = "") {
    return R"({"code":"20000","data":{"access_token":"tok-)" + std::to_string(type) + R"(","id":17,"user_type_id":)" +
           std::to_string(type) + R"(,"country_id":9,"name":"Ms Lee")" + extra + "}}";
}

// The code in this refusal makes the scene offer a reset and a link to try again instead of a
// plain error toast.
const char* kLimitReply = R"({"code":40259,"data":{"en":"This account is signed in on too many devices."}})";

class LoginSceneTest : public LoginAppTest {
protected:
    // Null when there is no Canvas or it lacks the controller, as after the app has moved on to
    // another scene.
    LoginSceneController* controller() {
        auto* canvas = te.find("Canvas");
        return canvas ? canvas->get<LoginSceneController>() : nullptr;
    }
    engine::Button* button(const std::string& name) {
        auto* g = te.find(name);
        return g ? g->get<engine::Button>() : nullptr;
    }
    std::string label(const std::string& path) { return driver.textOf(path).value_or("<none>"); }
    // Returns void because gtest's ASSERT macros need that. The driver returns an empty string on
    // success and an error text otherwise, so comparing with "" puts the reason into the failure
    // message.
    void openAccountForm(const std::string& account, const std::string& password) {
        ASSERT_TRUE(open("Login"));
        ASSERT_EQ(driver.click("IDLoginButton"), "");
        ASSERT_EQ(driver.type("UserIdField", account), "");
        ASSERT_EQ(driver.type("PasswordField", password), "");
    }
    void openPhoneForm(const std::string& number) {
        ASSERT_TRUE(open("Login"));
        ASSERT_EQ(driver.click("PhoneLoginButton"), "");
        // An empty number leaves the field untouched, which is how the test for a missing number
        // begins.
        if (!number.empty()) ASSERT_EQ(driver.type("PhoneNumberField", number), "");
    }
    // Logs the stored user out on the device only, so the next case starts at the login forms.
    void forgetUser() {
        // Without this the login scene would find the user of the previous case and route on at
        // once, and the form would not be there to fill in.
        if (auto* users = UserService::Instance()) users->clearData();
        engine::Settings::deleteKey("user_type_id");
    }
    // Waits, because the button comes back when the reply has been handled. The login scene must
    // be showing, since the button is used without a null check.
    bool loginButtonEnabled() { return until([&] { return button("LoginButton")->interactable(); }); }
};

// Goes through three user types in one app, so each case first forgets the user the one before it
// logged in.
TEST_F(LoginSceneTest, PasswordLoginRoutesByUserTypeThroughTheTransition) {
    const std::pair<int, const char*> cases[] = {{4, "Select Class"}, {5, "School Zone"}, {6, "School Zone"}};
    for (const auto& [type, scene] : cases) {
        SCOPED_TRACE(type);
        forgetUser();
        server.reply("e_lumora_login", loginReply(type));
        openAccountForm("teacher", "teacher123");
        ASSERT_EQ(driver.click("LoginButton"), "");
        // Checked with no frame in between: the click itself disables the button, so a second tap
        // cannot send the login twice.
        EXPECT_FALSE(button("LoginButton")->interactable());
        ASSERT_TRUE(arriveAt(scene));
        EXPECT_EQ(UserService::Instance()->user_name, "Ms Lee");
    }
    auto sent = server.requests("e_lumora_login");
    ASSERT_EQ(sent.size(), 3u);
    // The dumped text is compared as a whole, so the order of the fields matters too. The password
    // leaves the app as its MD5 sum, not as typed.
    EXPECT_EQ(engine::jsonDump(sent[0].body), R"({"account":"teacher","password":")" +
                                                  UserService::Md5Sum("teacher123") + R"(","key":"e_lumora_login"})");
}

// The cases cover a reply with text for the user, one that is not JSON, data that is null or a
// plain string, text in another language alone, and a successful login of a type the app does not
// take.
TEST_F(LoginSceneTest, FailedLoginShowsTheReplysTextAndEnablesTheButtonAgain) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"code":40005,"data":{"en":"Incorrect account or password.","cn":"账号或密码不正确。"}})",
         "Incorrect account or password."},
        {"<html>maintenance</html>", "Failed to connect to server."},
        {R"({"data":null})", "Unknown error"},
        {R"({"code":"40001","data":"bad request"})", "Unknown error"},
        {R"({"code":40005,"data":{"cn":"只有中文"}})", "Unknown error"},
        {loginReply(9), "This account cannot be used in the app."},
    };
    for (const auto& [reply, message] : cases) {
        SCOPED_TRACE(reply);
        forgetUser();
        server.reply("e_lumora_login", reply);
        openAccountForm("teacher", "nope");
        ASSERT_EQ(driver.click("LoginButton"), "");
        EXPECT_TRUE(toastSays(message));
        EXPECT_TRUE(loginButtonEnabled());
        // Still on the login scene, even for type 9, whose reply carries a success code.
        EXPECT_EQ(engine::SceneManager::activeSceneName(), "Login");
    }
}

// The status 2009 makes the app ask for activation before it lets the user in. When that is
// refused the toast is the general one, not the text of the activation reply.
TEST_F(LoginSceneTest, FailedActivationIsAFailureThatKeepsTheFormUsable) {
    server.reply("e_lumora_login", loginReply(5, R"(,"status":"2009")"));
    server.reply("active_account", R"({"code":40003,"data":{"en":"Not allowed for this account."}})");
    openAccountForm("newparent", "newparent123");
    ASSERT_EQ(driver.click("LoginButton"), "");
    EXPECT_TRUE(toastSays("Login failed. Please try again."));
    EXPECT_TRUE(loginButtonEnabled());
    EXPECT_EQ(server.count("active_account"), 1u);
}

// Three logins are sent: a plain one, one asking for the reset, and a plain one again from the
// link. The flag must not leak from the second into the third.
TEST_F(LoginSceneTest, AccessLimitPromptAsksForTheResetOnceAndTheLinkRetriesWithoutIt) {
    server.reply("e_lumora_login", kLimitReply);
    openAccountForm("busyteacher", "busy123");
    ASSERT_EQ(driver.click("LoginButton"), "");
    ASSERT_TRUE(until([&] { return active("ResetButton"); }));
    EXPECT_TRUE(loginButtonEnabled());

    ASSERT_EQ(driver.click("ResetButton"), "");
    // The count rises when the server records the request, before the app has its reply, so the
    // prompt is awaited as well.
    ASSERT_TRUE(until([&] { return server.count("e_lumora_login") == 2 && active("ResetButton"); }));
    EXPECT_FALSE(controller()->is_reset_limit);  // cleared by the reply, whatever it said

    // The link, tapped where it is drawn.
    auto* textObject = te.find("TryAgainText");
    auto* text = textObject->get<engine::Text>();
    const auto& links = text->layout().links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].id, "try_again");
    // Aims at the third character of the link, inside it rather than on its edge. The midpoint of
    // two opposite corners of that character's box is then carried from the text's space to the
    // screen.
    auto quad = text->characterQuad(links[0].firstCharacter + 2);
    glm::vec3 middle = (quad[0] + quad[2]) * 0.5f;
    auto& rect = *textObject->get<engine::RectTransform>();
    glm::vec2 screen = engine::RectTransformUtility::worldToScreenPoint(rect, rect.transformPoint(middle));
    ASSERT_EQ(driver.pressAt(screen), "");
    ASSERT_TRUE(until([&] { return server.count("e_lumora_login") == 3; }));

    auto sent = server.requests("e_lumora_login");
    // The plain requests must leave the data member out altogether, not send it with false.
    EXPECT_EQ(sent[0].body.count("data"), 0u);
    EXPECT_EQ(engine::jsonDump(sent[1].body["data"]), R"({"is_reset_limit":true})");
    EXPECT_EQ(sent[2].body.count("data"), 0u);
}

TEST_F(LoginSceneTest, TryAgainRepeatsThePhoneLoginWhenThatFormIsShown) {
    server.reply("login_by_otp", kLimitReply);
    openPhoneForm("60000002");
    // The code field and its button are switched on by hand, which skips the request for a code
    // that would normally reveal them.
    controller()->OTPInput->setActive(true);
    controller()->OTPSubmitButton->setActive(true);
    ASSERT_EQ(driver.type("OtpField", "123456"), "");
    ASSERT_EQ(driver.click("OTPSubmitButton"), "");
    ASSERT_TRUE(until([&] { return active("ResetButton"); }));
    auto* link = te.find("TryAgainText")->get<TryAgainClickableTextController>();
    // An unknown link id must do nothing. The 30 frames give a wrongly sent login time to show up
    // before the count is checked.
    link->linkClicked("somewhere_else");
    te.frames(30);
    EXPECT_EQ(server.count("login_by_otp"), 1u);
    link->linkClicked("try_again");
    ASSERT_TRUE(until([&] { return server.count("login_by_otp") == 2; }));
    // The retry follows the form on screen, so no account login may have been sent.
    EXPECT_EQ(server.count("e_lumora_login"), 0u);
}

// First the empty number, which is refused in the app without a request, then a full run of the
// countdown on the virtual clock.
TEST_F(LoginSceneTest, PhoneCodeRequestCountsDownAndShowsTheCodeField) {
    server.reply("send_login_otp_sms", R"({"code":"20000","data":"20000"})");
    openPhoneForm("");
    ASSERT_EQ(driver.click("GetOTPButton"), "");
    EXPECT_TRUE(toastSays("Please enter a valid phone number."));
    EXPECT_EQ(server.count("send_login_otp_sms"), 0u);

    ASSERT_EQ(driver.type("PhoneNumberField", "60000002"), "");
    ASSERT_EQ(driver.click("GetOTPButton"), "");
    ASSERT_TRUE(until([&] { return active("OtpField") && active("OTPSubmitButton"); }));
    // The app puts 852 in front of the eight digits typed: 60000002 is sent as 85260000002.
    EXPECT_EQ(engine::jsonDump(server.requests("send_login_otp_sms")[0].body),
              R"({"key":"send_login_otp_sms","phone_number":"85260000002"})");
    EXPECT_FALSE(button("GetOTPButton")->interactable());
    // The remaining time is read, not assumed, because some frames have passed while waiting. The
    // label shows it rounded to the nearest whole second, so 89.7 would read 90.
    const float left = controller()->time_left;
    EXPECT_EQ(label("GetOTPButton/Text"), std::to_string(static_cast<int>(std::nearbyint(left))));
    // Advances by whatever leaves 60 s; with 89.7 left that is 29.7 s.
    te.seconds(left - 60.0f);
    EXPECT_EQ(label("GetOTPButton/Text"), "60");
    // Goes one second past the end, so the final check also shows that the time stops at exactly 0
    // and does not turn negative.
    te.seconds(61.0f);
    EXPECT_TRUE(button("GetOTPButton")->interactable());
    EXPECT_EQ(label("GetOTPButton/Text"), "Get code");
    EXPECT_EQ(controller()->time_left, 0.0f);
}

TEST_F(LoginSceneTest, RefusedPhoneCodeRequestCancelsTheCountdownAtOnce) {
    server.reply("send_login_otp_sms",
                 R"({"code":40004,"data":{"en":"This phone number is not registered.","cn":"此电话号码尚未注册。"}})");
    openPhoneForm("12345678");
    ASSERT_EQ(driver.click("GetOTPButton"), "");
    EXPECT_TRUE(toastSays("This phone number is not registered."));
    // The clock has not been moved on to the end of the countdown, so the button is free again
    // because of the refusal.
    EXPECT_TRUE(button("GetOTPButton")->interactable());
    EXPECT_EQ(label("GetOTPButton/Text"), "Get code");
    EXPECT_FALSE(active("OtpField"));
}

// Submitting without a code is stopped in the app. With one, the status 2009 leads to an
// activation that succeeds, and the user is routed as type 5.
TEST_F(LoginSceneTest, PhoneLoginNeedsACodeAndRoutesAnActivatedAccount) {
    server.reply("login_by_otp", loginReply(5, R"(,"status":"2009","student_id":"305","student_name":"Mia")"));
    server.reply("active_account", R"({"code":"20000","data":true})");
    openPhoneForm("60000003");
    controller()->OTPInput->setActive(true);
    controller()->OTPSubmitButton->setActive(true);
    ASSERT_EQ(driver.click("OTPSubmitButton"), "");
    EXPECT_TRUE(toastSays("Please enter the code we sent you."));
    EXPECT_EQ(server.count("login_by_otp"), 0u);

    ASSERT_EQ(driver.type("OtpField", "654321"), "");
    ASSERT_EQ(driver.click("OTPSubmitButton"), "");
    ASSERT_TRUE(arriveAt("School Zone"));
    // The code login names itself in "key" and the ordinary login in "login_type". The fake
    // service files it under "key", which is why it is looked up as login_by_otp.
    EXPECT_EQ(engine::jsonDump(server.requests("login_by_otp")[0].body),
              R"({"phone_number":"85260000003","code":"654321","key":"login_by_otp","login_type":"e_lumora_login"})");
    // The reply carries the student id as the string "305", and the user data must hold it as a
    // number.
    EXPECT_EQ(UserService::Instance()->student_id, 305);
}

TEST_F(LoginSceneTest, PhoneLoginFailureShowsTheSelectedLocalesText) {
    // The Chinese text stands first in this reply, so taking the first entry instead of the one
    // for the selected locale would fail here.
    server.reply("login_by_otp", R"({"code":40006,"data":{"cn":"验证码不正确。","en":"The code is not correct."}})");
    openPhoneForm("60000002");
    controller()->OTPInput->setActive(true);
    controller()->OTPSubmitButton->setActive(true);
    ASSERT_EQ(driver.type("OtpField", "000000"), "");
    ASSERT_EQ(driver.click("OTPSubmitButton"), "");
    EXPECT_TRUE(toastSays("The code is not correct."));
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Login");
}

// A stored user skips the forms. Type 9 has no scene to go to and stays on Login, the same type
// that a password login refuses.
TEST_F(LoginSceneTest, StoredUserIsRoutedAtOnce) {
    const std::pair<int, const char*> cases[] = {
        {4, "Select Class"}, {5, "School Zone"}, {6, "School Zone"}, {9, "Login"}};
    for (const auto& [type, scene] : cases) {
        SCOPED_TRACE(type);
        storeUser(type);
        ASSERT_TRUE(open("Login"));
        te.frames(3);  // no transition: the next scene is there at once
        EXPECT_EQ(engine::SceneManager::activeSceneName(), scene);
    }
    // Routing relies on the stored data alone, with no account login sent in any of the four
    // cases.
    EXPECT_EQ(server.count("e_lumora_login"), 0u);
}

TEST_F(LoginSceneTest, PanelsAndTheForgottenPasswordPage) {
    ASSERT_TRUE(open("Login"));
    EXPECT_TRUE(active("IDLoginButton"));
    EXPECT_FALSE(active("UserIdField"));
    ASSERT_EQ(driver.click("IDLoginButton"), "");
    EXPECT_TRUE(active("UserIdField"));
    EXPECT_FALSE(active("IDLoginButton"));
    ASSERT_EQ(driver.click("ForgetPasswordButton"), "");
    // The page address is built from the configured server and the current language. The recording
    // opener notes it instead of starting a browser.
    EXPECT_EQ(urls.opened(), std::vector<std::string>{server.address() + "/forget-password/?lang=en"});
    ASSERT_EQ(driver.click("UseOTPButton"), "");  // the phone form opens over the account form
    EXPECT_TRUE(active("PhoneNumberField"));
    // Back leads to the choice of login methods, not to the account form that the phone form was
    // opened from, so both forms must be hidden.
    ASSERT_EQ(driver.click("PhoneBackButton"), "");
    EXPECT_TRUE(active("IDLoginButton"));
    EXPECT_FALSE(active("UserIdField"));
    EXPECT_FALSE(active("PhoneNumberField"));
}

}  // namespace
