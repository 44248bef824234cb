// Bad input gets an error envelope, never a crash, and the server keeps answering.
#include "DevServerFixture.h"

namespace devtest {

using BadInputTest = DevServerTest;

// Each row goes through one server in turn, so a request that damaged its state would also show in
// the rows after it.
TEST_F(BadInputTest, EveryMalformedRequestGetsAnErrorEnvelope) {
    // The staff rows carry a real token, so they are turned down for the field they name and not
    // for a missing login.
    const std::string token = tokenOf("teacher", "teacher123");
    // The brackets balance, so this is well-formed JSON nested 200 deep; it is turned down for its
    // shape, not its syntax.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    struct Case {
        const char* what;
        std::string script, body;
        int status, code;
    };
    // The code tells the cause: 40001 for a wrong form or type, 40002 for a well-formed but
    // unknown action or key, 40004 for an unknown script, 40013 for size. The level id
    // 18446744073709551615 is 2^64-1, which fits an unsigned 64-bit number but not a signed one.
    // The oversized body is valid JSON with 71680 letters of padding, so only its length is wrong.
    const std::vector<Case> cases = {
        {"a body that is not JSON", "e_lumora_app.php", "action=get_levels", 400, 40001},
        {"an empty body", "e_lumora_app.php", "", 400, 40001},
        {"a JSON array", "e_lumora_app.php", "[1,2]", 400, 40001},
        {"a bare value", "login.php", "\"e_lumora_login\"", 400, 40001},
        {"deep nesting", "e_lumora_app.php", deep, 400, 40001},
        {"a missing action", "e_lumora_app.php", R"({"level_id":10})", 400, 40001},
        {"an unknown action", "e_lumora_app.php", R"({"action":"drop_tables"})", 400, 40002},
        {"an action that is not a text", "e_lumora_app.php", R"({"action":7})", 400, 40001},
        {"a level id that is not a number", "e_lumora_app.php", R"({"action":"get_free_units","level_id":"ten"})", 400, 40001},
        {"a level id beyond 64 bits", "e_lumora_app.php", R"({"action":"get_free_units","level_id":18446744073709551615})", 400, 40001},
        {"a level id that is an object", "e_lumora_app.php", R"({"action":"get_free_units","level_id":{}})", 400, 40001},
        {"a missing login key", "login.php", R"({"account":"parent"})", 400, 40001},
        {"an unknown login key", "login.php", R"({"key":"sudo"})", 400, 40002},
        {"a password that is a number", "login.php", R"({"key":"e_lumora_login","account":"parent","password":5})", 400, 40001},
        {"a reset flag that is a text", "login.php",
         R"({"key":"e_lumora_login","account":"a","password":"b","data":{"is_reset_limit":"yes"}})", 400, 40001},
        {"a token that is a number", "e_lumora_app_staff.php", R"({"action":"get_all_class_list","access_token":1})", 400, 40001},
        {"a role request without action", "e_lumora_app_staff.php", R"({"access_token":")" + token + R"("})", 400, 40001},
        {"an unknown role action", "e_lumora_app_staff.php",
         R"({"action":"delete_everything","access_token":")" + token + R"("})", 400, 40002},
        {"a class id that is a float", "e_lumora_app_staff.php",
         R"({"action":"get_school_lessons_list","access_token":")" + token + R"(","class_id":7.5})", 400, 40001},
        {"worksheet data that is a text", "e_lumora_app_staff.php",
         R"({"action":"get_worksheet_file_upload_entry","access_token":")" + token + R"(","data":"big"})", 400, 40001},
        {"a version check without numbers", "version.php", R"({"app_type":"five","platform_type":1,"app_version":"1"})", 400, 40001},
        {"an unknown script", "e_lumora_app_inner2.php", R"({"action":"get_levels"})", 404, 40004},
        {"an oversized body", "e_lumora_app.php", R"({"action":"get_levels","pad":")" + std::string(70 * 1024, 'x') + "\"}", 413, 40013},
    };
    for (const auto& c : cases) {
        // postText sends the text as it stands; post() takes a Json value and could not carry a
        // broken body.
        Answer a = postText(c.script, c.body);
        EXPECT_EQ(a.status, c.status) << c.what;
        expectFailure(a.json, c.code);
        // A fatal check inside expectFailure leaves only that helper, so the loop has to look for
        // failures itself. It stops at the first bad row and adds the row's name and the raw
        // reply.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "case: " << c.what << " -> " << a.body;
            break;
        }
    }
    // A good request at the end shows the server still works after all the bad ones.
    EXPECT_EQ(codeText(post("e_lumora_app.php", {{"action", "get_levels"}})), "20000");
}

TEST_F(BadInputTest, BodiesBeyondTheLibraryLimitAndUnknownPathsStillGetEnvelopes) {
    Answer huge = postText("e_lumora_app.php", std::string(9 * 1024 * 1024, ' '));
    // With 9 MiB of spaces the connection may be closed while the client is still sending, which
    // it sees as no reply (status 0). Both outcomes are accepted, and the envelope is checked only
    // when there is one.
    EXPECT_TRUE(huge.status == 413 || huge.status == 0) << huge.status;
    if (huge.status == 413) expectFailure(huge.json, 40013);

    auto c = client();
    // The script exists for POST; asked for with GET it is an unknown path.
    Answer missing = answer(c.Get("/php/api/login.php"));
    EXPECT_EQ(missing.status, 404);
    expectFailure(missing.json, 40004);
    // Decoded, %2F is a slash, so this path climbs two folders up to the database file. It must
    // get the same 404 as a name that doesn't exist.
    Answer file = answer(c.Get("/files/packages/..%2F..%2Fdevserver.sqlite3"));
    EXPECT_EQ(file.status, 404);
    expectFailure(file.json, 40004);
    Answer upload = answer(c.Get("/files/uploads/0123456789abcdef0123456789abcdef.png"));
    EXPECT_EQ(upload.status, 404);
    EXPECT_EQ(codeText(post("e_lumora_app.php", {{"action", "get_levels"}})), "20000");
}

TEST_F(BadInputTest, AdminEndpointNeedsItsKey) {
    Answer a = admin("bump", {{"node_id", 100}}, "wrong");
    EXPECT_EQ(a.status, 403);
    expectFailure(a.json, 40003);
    // The version is still 1, the value in a fresh data folder, so the refused bump changed
    // nothing.
    EXPECT_EQ(server_->protocol().version(100), 1);
    auto c = client();
    // admin() always adds a key header, so the case with no header at all needs the bare client.
    EXPECT_EQ(answer(c.Post("/admin/bump", R"({"node_id":100})", "application/json")).status, 403);
}

}  // namespace devtest
