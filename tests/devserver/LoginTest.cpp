// login.php and the lifetime of access tokens.
#include <sqlite3.h>

#include <regex>

#include "DevServerFixture.h"
#include "engine/core/Log.h"

namespace devtest {

using LoginTest = DevServerTest;

// Besides the success code, the reply's shape is pinned: a parent's login carries the child's
// fields, a teacher's has no student_id, and an active account gets no status member.
TEST_F(LoginTest, PasswordLoginHandsOutTheUserTheAppStores) {
    // The local named parent hides the fixture's parent() helper in this test, so nothing here can
    // post through the parent script without renaming it.
    Json parent = login("parent", "parent123");
    EXPECT_EQ(codeText(parent), "20000");
    const Json& d = parent["data"];
    // regex_match has to cover the whole string, so this demands exactly 64 lowercase hex digits
    // and not merely a run of them.
    EXPECT_TRUE(std::regex_match(d["access_token"].get<std::string>(), std::regex("[0-9a-f]{64}")));
    EXPECT_EQ(d["user_type_id"], 5);
    EXPECT_EQ(d["name"], "Mr Chan");
    EXPECT_EQ(d["student_id"], 201);
    EXPECT_EQ(d["student_name"], "Mia Chan");
    EXPECT_TRUE(d["id"].is_number_integer() && d["country_id"].is_number_integer());
    EXPECT_FALSE(d.contains("status"));

    Json teacher = login("teacher", "teacher123");
    EXPECT_EQ(teacher["data"]["user_type_id"], 4);
    EXPECT_FALSE(teacher["data"].contains("student_id"));
    EXPECT_NE(teacher["data"]["access_token"], d["access_token"]);
}

TEST_F(LoginTest, WrongPasswordAndUnknownAccountGetTheSameRefusal) {
    // The spelled-out std::pair fixes the element type, and the bare braces are converted to it. A
    // wrong password, an unknown account and an empty password must all give 40005, so the reply
    // does not tell which part was wrong.
    for (auto [account, password] : {std::pair{"parent", "wrong"}, {"nobody", "parent123"}, {"parent", ""}}) {
        Json r = login(account, password);
        expectFailure(r, 40005);
        EXPECT_FALSE(r["data"].contains("access_token"));
    }
    // The app hashes the password; a client that sends it in the clear is refused too.
    Json plain = post("login.php", {{"account", "parent"}, {"password", "parent123"}, {"key", "e_lumora_login"}});
    // The password itself is the right one, so only the form in which it was sent can cause the
    // refusal.
    expectFailure(plain, 40005);
}

TEST_F(LoginTest, InactiveAccountLogsInWithStatus2009AndIsActivatedOnce) {
    Json first = login("newparent", "newparent123");
    ASSERT_EQ(codeText(first), "20000");
    EXPECT_EQ(first["data"]["status"], "2009");
    // The session opened by the inactive login is already good enough to call active_account, so
    // activation needs no second login.
    Json activated = parent("active_account", first["data"]["access_token"]);
    EXPECT_EQ(codeText(activated), "20000");
    // The status is looked for in a fresh login reply, because that is where the first one
    // reported it.
    EXPECT_FALSE(login("newparent", "newparent123")["data"].contains("status"));
}

TEST_F(LoginTest, AccessLimitIsReachedUntilTheAppAsksForAReset) {
    // Refused on the first login of the test, so the account has to start with its only place
    // already taken.
    expectFailure(login("busyteacher", "busy123"), 40259);
    Json reset = login("busyteacher", "busy123", true);
    ASSERT_EQ(codeText(reset), "20000");
    std::string token = reset["data"]["access_token"];
    EXPECT_EQ(codeText(staff("get_all_class_list", token)), "20000");
    // The new session fills the one place again, so another device hits the limit.
    expectFailure(login("busyteacher", "busy123"), 40259);
}

TEST_F(LoginTest, DatabaseKeepsOnlyASaltedHashOfThePassword) {
    login("parent", "parent123");
    // The server is shut down before its database file is opened here. No request can be sent for
    // the rest of the test.
    server_.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir_ + "/devserver.sqlite3").c_str(), &db), SQLITE_OK);
    std::string all;
    // sqlite3_exec runs both statements and calls the lambda once per row. The lambda captures
    // nothing, because it must convert to a plain C function pointer, so the string travels
    // through the void pointer.
    sqlite3_exec(
        db, "SELECT account, salt, password_hash FROM users; SELECT token_hash FROM sessions;",
        [](void* out, int n, char** values, char**) {
            // SQLite passes a null pointer for a NULL column, and building a std::string from one
            // is undefined. The newline keeps a search from matching across two values.
            for (int i = 0; i < n; ++i) *static_cast<std::string*>(out) += std::string(values[i] ? values[i] : "") + "\n";
            return 0;
        },
        &all, nullptr);
    sqlite3_close(db);
    // Proves that rows were really read. sqlite3_open creates a missing file and the result of the
    // query is not checked, so with an empty string the three absence checks below would pass for
    // nothing.
    EXPECT_NE(all.find("parent"), std::string::npos);
    EXPECT_EQ(all.find("parent123"), std::string::npos);
    EXPECT_EQ(all.find(devserver::md5Hex("parent123")), std::string::npos);
    // Covers an unsalted SHA-256 over the MD5 as well, which would be the same for every user with
    // this password.
    EXPECT_EQ(all.find(devserver::sha256Hex(devserver::md5Hex("parent123"))), std::string::npos);
}

TEST_F(LoginTest, SmsCodeGoesToTheLogAndLogsInOnce) {
    // Capturing has to begin before the code is requested, since the log is the test's only source
    // for it.
    engine::LogCapture log;
    Json sent = post("login.php", {{"key", "send_login_otp_sms"}, {"phone_number", "85260000002"}});
    EXPECT_EQ(codeText(sent), "20000");
    EXPECT_EQ(sent["data"], "20000");
    std::smatch m;
    // The text needs a name of its own: m holds iterators into it, and m[1] is read later.
    std::string text = log.text();
    ASSERT_TRUE(std::regex_search(text, m, std::regex("SMS code for 85260000002: ([0-9]{6})"))) << text;
    const std::string code = m[1];
    EXPECT_EQ(sent.dump().find(code), std::string::npos);

    auto byCode = [&](const std::string& c) {
        return post("login.php", {{"phone_number", "85260000002"}, {"code", c}, {"key", "login_by_otp"},
                                  {"login_type", "e_lumora_login"}});
    };
    // The guess is chosen to differ from the real code, whatever that is. The login that follows
    // shows that one wrong try does not use the code up.
    expectFailure(byCode(code == "123456" ? "654321" : "123456"), 40006);
    Json in = byCode(code);
    ASSERT_EQ(codeText(in), "20000") << in.dump();
    EXPECT_EQ(in["data"]["user_type_id"], 5);
    EXPECT_EQ(in["data"]["name"], "Mr Chan");
    expectFailure(byCode(code), 40006);  // a code is good for one login
}

TEST_F(LoginTest, SmsCodeIsDroppedAfterFiveWrongTriesAndExpires) {
    engine::LogCapture log;
    auto send = [&] {
        // regex_search returns the first match, so without clearing, the second call would find
        // the first code again.
        log.clear();
        post("login.php", {{"key", "send_login_otp_sms"}, {"phone_number", "+85260000001"}});
        std::smatch m;
        std::string text = log.text();
        EXPECT_TRUE(std::regex_search(text, m, std::regex("SMS code for 85260000001: ([0-9]{6})")));
        // str() copies the digits out before text, which m points into, goes away.
        return m[1].str();
    };
    auto byCode = [&](const std::string& c) {
        return post("login.php", {{"phone_number", "+85260000001"}, {"code", c}, {"key", "login_by_otp"}});
    };
    std::string code = send();
    std::string wrong = code == "000000" ? "111111" : "000000";
    for (int i = 0; i < 5; ++i) expectFailure(byCode(wrong), 40006);
    // Even the right code is refused now, so the five wrong tries have dropped it.
    expectFailure(byCode(code), 40006);

    code = send();
    // Moves the fixture's clock on by 360 without waiting. The code is new and no wrong try came
    // before, so its age alone must cause the refusal.
    clock_ += 6 * 60;
    expectFailure(byCode(code), 40006);
}

TEST_F(LoginTest, SmsCodeForAnUnknownPhoneIsRefusedWithMessageTexts) {
    Json r = post("login.php", {{"key", "send_login_otp_sms"}, {"phone_number", "85299999999"}});
    expectFailure(r, 40004);
    // A number of valid form that nobody has gives 40004, while text that is no number at all
    // gives 40001.
    expectFailure(post("login.php", {{"key", "send_login_otp_sms"}, {"phone_number", "not a phone"}}), 40001);
}

TEST_F(LoginTest, TokenExpiresAfterItsLifetimeAndUnknownTokensAreInvalid) {
    std::string token = tokenOf("teacher", "teacher123");
    EXPECT_EQ(codeText(staff("get_all_class_list", token)), "20000");
    clock_ += TTL - 1;
    EXPECT_EQ(codeText(staff("get_all_class_list", token)), "20000");
    // Exactly at TTL the token is over, one step earlier it still worked. The successful calls in
    // between did not prolong it.
    clock_ += 1;
    expectFailure(staff("get_all_class_list", token), 40009);

    // Has the form of a real token but was never issued, so it gets 40007, as does a request with
    // no token, and not the 40009 of an expired one.
    expectFailure(staff("get_all_class_list", std::string(64, 'a')), 40007);
    expectFailure(post("e_lumora_app_staff.php", {{"action", "get_all_class_list"}}), 40007);
}

TEST_F(LoginTest, LogoutEndsTheSessionAndTheAdminCanExpireOne) {
    std::string a = tokenOf("parent", "parent123");
    EXPECT_EQ(codeText(parent("logout", a)), "20000");
    expectFailure(parent("get_e_reader_list", a), 40007);

    std::string b = tokenOf("parent", "parent123");
    Answer r = admin("expire-tokens", {{"account", "parent"}});
    // A count of 1 shows that the session ended by logout is not expired a second time. Expiry by
    // the admin answers 40009, logout 40007.
    EXPECT_EQ(r.json["data"]["expired"], 1);
    expectFailure(parent("get_e_reader_list", b), 40009);
}

TEST_F(LoginTest, SessionsAndActivationSurviveARestart) {
    std::string token = tokenOf("parent", "parent123");
    Json first = login("newparent", "newparent123");
    parent("active_account", first["data"]["access_token"]);
    // The token and the activation both date from before the restart, so they can only come back
    // from what was stored.
    restartServer();
    EXPECT_EQ(codeText(parent("get_e_reader_list", token)), "20000");
    EXPECT_FALSE(login("newparent", "newparent123")["data"].contains("status"));
}

TEST_F(LoginTest, RoleScriptServesOnlyItsOwnUserTypes) {
    std::string parentToken = tokenOf("parent", "parent123");
    std::string staffToken = tokenOf("teacher", "teacher123");
    // Both tokens are valid and each is sent to the other role's script, so 40003 speaks of the
    // role and not of the session.
    expectFailure(staff("get_e_reader_list", parentToken), 40003);
    expectFailure(parent("get_e_reader_list", staffToken), 40003);
    // Students have no script of their own in the app; the parent script takes them.
    EXPECT_EQ(codeText(parent("get_e_reader_list", tokenOf("student", "student123"))), "20000");
}

}  // namespace devtest
