/*
 * Tests UserService request by request against an HTTP server inside the test process. A test sets
 * a canned reply under the name of an action, runs the operation to its end and then checks what
 * was sent, what the callback got and what was stored. The server handles requests on threads of
 * its own, so replies and recorded requests are shared under a mutex, while the service is driven
 * from the test by runRoutine and pump. Signed-in state lives in the service's fields, the
 * settings and the secret store, and several tests clear one to look at another.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/testing/TestEngine.h"
#include "services/ConfigService.h"
#include "services/HttpService.h"
#include "services/UserService.h"
#include "support/Pump.h"

using engine::Json;
using testsupport::pump;
using testsupport::runRoutine;

namespace {

// A loopback server that records every script request and answers by the request's "action" (or
// "key"), with {"code": "20000", "data": []} unless told otherwise.
class RecordingServer {
public:
    // script is the path after /php/api/ and body the text exactly as received, so that tests can
    // compare it character by character.
    struct Request {
        std::string script;
        std::string body;
    };

    RecordingServer() {
        // The group captures the rest of the path, which names the script: a post to
        // /php/api/login.php is recorded as login.php.
        server_.Post(R"(/php/api/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> l(m_);
            // Recorded before the body is parsed or a reply chosen, so a malformed request counts
            // too.
            requests_.push_back({req.matches[1], req.body});
            Json body = Json::parse(req.body, nullptr, false);
            std::string name;
            // action wins over key when both are there. A body that is not an object leaves the
            // name empty and gets the default reply, unless a reply was set for the empty name.
            if (body.is_object()) name = body.value("action", body.value("key", std::string()));
            auto it = replies_.find(name);
            if (it == replies_.end()) {
                res.set_content(R"({"code":"20000","data":[]})", "application/json");
                return;
            }
            // first is the HTTP status and second the body, which is labelled as JSON even where a
            // test sets HTML or an empty text.
            res.status = it->second.first;
            res.set_content(it->second.second, "application/json");
        });
        // One request per connection, so that stopping never waits out a kept-alive socket.
        server_.set_keep_alive_max_count(1);
        // The port is bound here, before the thread starts, so address() is right as soon as the
        // constructor returns. The wait for is_running then keeps the first request, or an early
        // stop(), from coming before the server is up.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RecordingServer() {
        // stop() makes the listening call return, and only then can join() finish. Without the
        // join, destroying the still joinable thread would end the program.
        server_.stop();
        thread_.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void reply(const std::string& name, const std::string& body, int status = 200) {
        // Taken because a handler may be reading the map at this moment. A second reply for the
        // same name replaces the first.
        std::lock_guard<std::mutex> l(m_);
        replies_[name] = {status, body};
    }
    void clearReplies() {
        std::lock_guard<std::mutex> l(m_);
        replies_.clear();
    }
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> l(m_);
        // A copy, so that the caller can look through it without the lock while requests go on
        // arriving.
        return requests_;
    }
    std::size_t count() { return requests().size(); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::map<std::string, std::pair<int, std::string>> replies_;
    std::vector<Request> requests_;
};

// What an action handed to its callback.
struct Outcome {
    // Stays 0 when an action ends without calling back, which value alone could not tell from a
    // callback that got none.
    int calls = 0;
    std::optional<Json> value;

    UserService::Result sink() {
        // Captures this, so the Outcome must not go away before the routine that holds the
        // callback.
        return [this](const std::optional<Json>& r) {
            ++calls;
            value = r;
        };
    }
    UserService::FlagResult flagSink() {
        return [this](bool b) {
            ++calls;
            // Stored as JSON so that shown() prints true or false like any other result.
            value = Json(b);
        };
    }
    // Gives the tables one text to compare: "no call" when nothing came, "none" for a callback
    // without a value, or the JSON itself.
    std::string shown() const {
        if (calls == 0) return "no call";
        if (!value) return "none";
        return engine::jsonDump(*value);
    }
};

using Op = std::function<engine::Routine(UserService&, Outcome&)>;

// Every operation, started the way its callers start it.
const std::map<std::string, Op>& operations() {
    // Names with a suffix are variants of one operation: "reset" passes true for the reset flag,
    // and 0 or 7 is the class id. downloadPackage takes no callback, so its Outcome stays at "no
    // call".
    static const std::map<std::string, Op> ops = {
        {"login", [](UserService& u, Outcome& o) { return u.login("teacher", "teacher123", false, o.sink()); }},
        {"login reset", [](UserService& u, Outcome& o) { return u.login("teacher", "teacher123", true, o.sink()); }},
        {"loginByOTP", [](UserService& u, Outcome& o) { return u.loginByOTP("85260000002", "123456", false, o.sink()); }},
        {"loginByOTP reset",
         [](UserService& u, Outcome& o) { return u.loginByOTP("85260000002", "123456", true, o.sink()); }},
        {"sendLoginOTPSMS", [](UserService& u, Outcome& o) { return u.sendLoginOTPSMS("85260000002", o.sink()); }},
        {"ActivateAccount", [](UserService& u, Outcome& o) { return u.ActivateAccount(o.sink()); }},
        {"getSchoolLessonsList 0", [](UserService& u, Outcome& o) { return u.getSchoolLessonsList(o.sink(), 0); }},
        {"getSchoolLessonsList 7", [](UserService& u, Outcome& o) { return u.getSchoolLessonsList(o.sink(), 7); }},
        {"getSchoolLessonsNode", [](UserService& u, Outcome& o) { return u.getSchoolLessonsNode(5101, o.sink()); }},
        {"getEReaderList", [](UserService& u, Outcome& o) { return u.getEReaderList(o.sink()); }},
        {"getComponentNodeDetails", [](UserService& u, Outcome& o) { return u.getComponentNodeDetails(5102, o.sink()); }},
        {"getClassList", [](UserService& u, Outcome& o) { return u.getClassList(o.sink()); }},
        {"getWorksheetStudentList",
         [](UserService& u, Outcome& o) { return u.getWorksheetStudentList(7, 5100, 5102, o.sink()); }},
        {"assignLesson", [](UserService& u, Outcome& o) { return u.assignLesson(5300, 8, o.flagSink()); }},
        {"getVideoInfo", [](UserService& u, Outcome& o) { return u.getVideoInfo(1002, o.sink()); }},
        {"getUnits", [](UserService& u, Outcome& o) { return u.getUnits(10, o.sink()); }},
        {"getActivities", [](UserService& u, Outcome& o) { return u.getActivities(100, o.sink()); }},
        {"getSectionList", [](UserService& u, Outcome& o) { return u.getSectionList(o.sink()); }},
        {"setNodeScore", [](UserService& u, Outcome& o) { return u.setNodeScore(1001, 3, o.flagSink()); }},
        {"getPortraitEntry", [](UserService& u, Outcome& o) { return u.getPortraitEntry(17, 4, o.sink(), 9); }},
        {"downloadPackage", [](UserService& u, Outcome&) { return u.downloadPackage("unused"); }},
    };
    return ops;
}

// te is declared first and so destroyed last: the server is stopped while the engine still exists.
struct UserServiceTest : ::testing::Test {
    engine::testkit::TestEngine te;
    RecordingServer server;
    std::shared_ptr<engine::MemorySecretStore> secrets = std::make_shared<engine::MemorySecretStore>();
    int expiredLoads = 0;

    void SetUp() override {
        resetSingletonsForTests();
        HttpService::resetForTests();
        ConfigService::setServerAddress(server.address());
        engine::SceneManager::registerScene("TokenExpiredScene", [](engine::Scene&) {});
        // The handler captures the fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        engine::SceneManager::sceneLoaded().add([this](const std::string& n) {
            if (n == "TokenExpiredScene") ++expiredLoads;
        });
        // The test keeps its own pointer to the store, to see what the service wrote there.
        user().useSecretStore(secrets);
    }
    void TearDown() override {
        engine::SceneManager::sceneLoaded().clear();
        ConfigService::setServerAddress(ConfigService::DEFAULT_SERVER_ADDRESS);
    }

    UserService& user() { return *UserService::Instance(); }

    // Puts the service in a signed-in state through its fields alone, with no login request that
    // would add to the server's count.
    void beStaff(const std::string& token = "tok-S") {
        auto& u = user();
        u.access_token = token;
        u.user_type_id = ConfigService::UT_STAFF;
    }
    void beParent(const std::string& token = "tok-P") {
        auto& u = user();
        u.access_token = token;
        u.user_type_id = ConfigService::UT_PARENT;
    }

    // The callback writes into the local o, so the routine has to end before o is returned;
    // runRoutine drives it to that end, and the expectation reports one that does not get there. A
    // name missing from the table makes at() throw.
    Outcome run(const std::string& op) {
        Outcome o;
        EXPECT_TRUE(runRoutine(operations().at(op)(user(), o))) << op;
        return o;
    }

    std::string settingsFileText() {
        // Values set so far may exist in memory only; save puts them in the file before it is
        // read.
        engine::Settings::save();
        return engine::files::readText(engine::Settings::path()).value_or("");
    }
};

}  // namespace

TEST_F(UserServiceTest, RequestBodiesOfEveryOperation) {
    struct Case {
        const char* op;
        const char* script;
        const char* body;
    };
    // Bodies are compared as text, so the order of the members counts as well as their values. The
    // password goes out as its MD5 digest in hex, class_id is left out when the class is 0, and
    // the reset variants add a data object with is_reset_limit.
    const Case cases[] = {
        {"login", "login.php",
         R"({"account":"teacher","password":"a426dcf72ba25d046591f81a5495eab7","key":"e_lumora_login"})"},
        {"login reset", "login.php",
         R"({"account":"teacher","password":"a426dcf72ba25d046591f81a5495eab7","key":"e_lumora_login","data":{"is_reset_limit":true}})"},
        {"loginByOTP", "login.php",
         R"({"phone_number":"85260000002","code":"123456","key":"login_by_otp","login_type":"e_lumora_login"})"},
        {"loginByOTP reset", "login.php",
         R"({"phone_number":"85260000002","code":"123456","key":"login_by_otp","login_type":"e_lumora_login","data":{"is_reset_limit":true}})"},
        {"sendLoginOTPSMS", "login.php", R"({"key":"send_login_otp_sms","phone_number":"85260000002"})"},
        {"ActivateAccount", "e_lumora_app_staff.php", R"({"action":"active_account","access_token":"tok-S"})"},
        {"getSchoolLessonsList 0", "e_lumora_app_staff.php",
         R"({"action":"get_school_lessons_list","access_token":"tok-S"})"},
        {"getSchoolLessonsList 7", "e_lumora_app_staff.php",
         R"({"action":"get_school_lessons_list","access_token":"tok-S","class_id":7})"},
        {"getSchoolLessonsNode", "e_lumora_app_staff.php",
         R"({"action":"get_school_lesson_node","access_token":"tok-S","id":5101})"},
        {"getEReaderList", "e_lumora_app_staff.php", R"({"action":"get_e_reader_list","access_token":"tok-S"})"},
        {"getComponentNodeDetails", "e_lumora_app_staff.php",
         R"({"action":"get_component_node_details","access_token":"tok-S","id":5102})"},
        {"getClassList", "e_lumora_app_staff.php", R"({"action":"get_all_class_list","access_token":"tok-S"})"},
        {"getWorksheetStudentList", "e_lumora_app_staff.php",
         R"({"action":"get_worksheet_student_list","access_token":"tok-S","class_id":7,"node_id":5100,"worksheet_node_id":5102})"},
        {"assignLesson", "e_lumora_app_staff.php",
         R"({"action":"assign_lesson","access_token":"tok-S","node_id":5300,"class_id":8})"},
        {"getVideoInfo", "e_lumora_app_staff.php", R"({"action":"get_video_info","access_token":"tok-S","id":1002})"},
        {"getUnits", "e_lumora_app_staff.php", R"({"action":"get_units","access_token":"tok-S","level_id":10})"},
        {"getActivities", "e_lumora_app_staff.php", R"({"action":"get_activities","access_token":"tok-S","id":100})"},
        {"getSectionList", "e_lumora_app_staff.php", R"({"action":"get_section_list","access_token":"tok-S"})"},
        {"setNodeScore", "e_lumora_app_staff.php",
         R"({"action":"set_node_score","access_token":"tok-S","id":1001,"score":3})"},
        {"getPortraitEntry", "e_lumora_app_staff.php",
         R"({"action":"get_portrait_entry","access_token":"tok-S","data":{"user_id":17,"user_type_id":4,"remote_file_id":9}})"},
        {"downloadPackage", "e_lumora_app_staff.php", R"({"action":"get_e_reader_list","access_token":"tok-S"})"},
        {"logout", "e_lumora_app_staff.php", R"({"action":"logout","access_token":"tok-S"})"},
    };
    for (const auto& c : cases) {
        // Set again for every row, because a login or logout row may change the token and the
        // role.
        beStaff();
        std::size_t before = server.count();
        if (std::string(c.op) == "logout") {
            user().logout();
            // logout gives no routine to run, so the engine is pumped until the request has
            // arrived.
            ASSERT_TRUE(pump([&] { return server.count() > before; })) << "logout sends without being waited for";
        } else {
            run(c.op);
        }
        auto sent = server.requests();
        // Exactly one more than before: no row may send a second request, such as an activation
        // after a login.
        ASSERT_EQ(sent.size(), before + 1) << c.op;
        EXPECT_EQ(sent.back().script, c.script) << c.op;
        EXPECT_EQ(sent.back().body, c.body) << c.op;
    }

    // A parent's actions go to the parent script.
    beParent();
    // The action name and the shape of the body are the same as for staff; the role changes the
    // script, and the token is the parent's.
    run("getClassList");
    EXPECT_EQ(server.requests().back().script, "e_lumora_app_parent.php");
    EXPECT_EQ(server.requests().back().body, R"({"action":"get_all_class_list","access_token":"tok-P"})");
}

TEST_F(UserServiceTest, RepliesToResults) {
    // login hands this over as it is, while the other rows that use it expect none or false. Its
    // code is the text "-1", where refused below has a number, so both forms are covered.
    const char* failure = R"({"code":"-1","data":{"en":"Failed to connect to server."}})";
    const char* refused = R"({"code":40003,"data":{"en":"Not allowed for this account."}})";
    // Three flat nodes: r is the root with no parent, A hangs under r, and v, of type 13, under A.
    // For staff this becomes r followed by A, with v moved into A's component_list; for a parent r
    // is dropped, and A with its v remains.
    const char* lessons =
        R"({"code":"20000","data":[{"id":"r","parent_node_id":"","type":1},{"id":"A","parent_node_id":"r","type":1},{"id":"v","parent_node_id":"A","type":13}]})";
    struct Case {
        const char* op;
        const char* name;  // the reply is chosen by this action or key
        const char* reply;
        // In the form of Outcome::shown(): JSON text, or "none" for a callback without a value.
        const char* expected;
        // Rows leave this out when they are about staff; the parent row names its own role.
        int userType = ConfigService::UT_STAFF;
    };
    // Three rules are easy to miss. assignLesson needs code 20100, with or without data, so 20000
    // gives false. setNodeScore goes by data: true and 1 give true, while false and a missing data
    // give false. sendLoginOTPSMS is turned round: none means success, and a value holds the error
    // texts. A code counts the same as text or as a number, yet is handed on in the form it came:
    // ActivateAccount answers "20000" for one and 20000 for the other.
    const Case cases[] = {
        // The lesson list tells failures from "no lessons".
        {"getSchoolLessonsList 0", "get_school_lessons_list", failure, "none"},
        {"getSchoolLessonsList 0", "get_school_lessons_list", R"({"code":"20000","data":[]})", "[]"},
        {"getSchoolLessonsList 0", "get_school_lessons_list", "[]", "[]"},
        {"getSchoolLessonsList 0", "get_school_lessons_list", R"({"code":"20000"})", "[]"},
        {"getSchoolLessonsList 0", "get_school_lessons_list", refused, "none"},
        {"getSchoolLessonsList 0", "get_school_lessons_list", "<html>busy</html>", "none"},
        {"getSchoolLessonsList 0", "get_school_lessons_list", lessons,
         R"([{"id":"r","parent_node_id":"","type":1},{"id":"A","parent_node_id":"r","type":1,"component_list":[{"id":"v","parent_node_id":"A","type":13}]}])"},
        // Parents get the lessons by time, without the root.
        {"getSchoolLessonsList 0", "get_school_lessons_list", lessons,
         R"([{"id":"A","parent_node_id":"r","type":1,"component_list":[{"id":"v","parent_node_id":"A","type":13}]}])",
         ConfigService::UT_PARENT},
        {"getSchoolLessonsList 0", "get_school_lessons_list",
         R"({"code":"20000","data":[{"id":"A","parent_node_id":"x","type":1}]})", "none"},

        {"getSchoolLessonsNode", "get_school_lesson_node", R"({"code":"20000","data":{"id":5101,"name":"n"}})",
         R"({"id":5101,"name":"n"})"},
        {"getSchoolLessonsNode", "get_school_lesson_node", R"({"code":"20000","data":{"name":"n"}})", "none"},
        {"getSchoolLessonsNode", "get_school_lesson_node", failure, "none"},

        {"getEReaderList", "get_e_reader_list",
         R"({"code":"20000","data":[{"id":"b","parent_node_id":"a"},{"id":"a","parent_node_id":""}]})",
         R"([{"id":"a","parent_node_id":""},{"id":"b","parent_node_id":"a"}])"},
        {"getEReaderList", "get_e_reader_list", R"({"code":"20000","data":{"list1":[]}})", "none"},

        {"getComponentNodeDetails", "get_component_node_details",
         R"({"code":"20000","data":{"id":5102,"resource_list":[]}})", R"({"id":5102,"resource_list":[]})"},
        {"getComponentNodeDetails", "get_component_node_details",
         R"({"code":"20000","data":{"id":5102,"resource_list":"x"}})", "none"},
        {"getComponentNodeDetails", "get_component_node_details", R"({"code":"20000","data":{"id":5102}})", "none"},

        {"getClassList", "get_all_class_list", R"({"code":"20000","data":[{"id":7,"name":"K1A"}]})",
         R"([{"id":7,"name":"K1A"}])"},
        {"getClassList", "get_all_class_list", refused, "none"},

        {"getWorksheetStudentList", "get_worksheet_student_list", R"({"code":"20000","data":[]})", "[]"},
        {"getWorksheetStudentList", "get_worksheet_student_list", "[]", "none"},

        {"assignLesson", "assign_lesson", R"({"code":"20100","data":true})", "true"},
        {"assignLesson", "assign_lesson", R"({"code":20100})", "true"},
        {"assignLesson", "assign_lesson", R"({"code":"20000","data":true})", "false"},
        {"assignLesson", "assign_lesson", failure, "false"},

        {"getVideoInfo", "get_video_info", R"({"code":"20000","data":{"node_id":1002,"url":"u"}})",
         R"({"node_id":1002,"url":"u"})"},
        {"getVideoInfo", "get_video_info", R"({"code":"20000","data":{"url":"u"}})", "none"},

        {"getUnits", "get_units", R"({"code":"20000","data":[{"id":100}]})", R"([{"id":100}])"},
        {"getUnits", "get_units", R"({"code":40004,"data":{"en":"Not found."}})", "none"},
        {"getActivities", "get_activities", R"({"code":"20000","data":[{"id":1001}]})", R"([{"id":1001}])"},
        {"getActivities", "get_activities", failure, "none"},
        {"getSectionList", "get_section_list", R"({"code":"20000","data":[{"id":1}]})", R"([{"id":1}])"},
        {"getSectionList", "get_section_list", R"({"code":"20000","data":{}})", "none"},

        {"setNodeScore", "set_node_score", R"({"code":"20000","data":true})", "true"},
        {"setNodeScore", "set_node_score", R"({"code":"20000","data":false})", "false"},
        {"setNodeScore", "set_node_score", R"({"code":"20000","data":1})", "true"},
        {"setNodeScore", "set_node_score", R"({"code":"20000"})", "false"},

        {"getPortraitEntry", "get_portrait_entry", R"({"code":"20073"})", R"({"code":"20073"})"},
        {"getPortraitEntry", "get_portrait_entry", R"({"code":"20000","data":{"url":"p"}})", R"({"url":"p"})"},
        {"getPortraitEntry", "get_portrait_entry", R"({"code":"20000"})", "none"},

        {"ActivateAccount", "active_account", R"({"code":"20000","data":true})", R"("20000")"},
        {"ActivateAccount", "active_account", R"({"code":20000})", "20000"},
        {"ActivateAccount", "active_account", refused, "none"},

        // Only "20000" in "data" means the code was sent.
        {"sendLoginOTPSMS", "send_login_otp_sms", R"({"code":"20000","data":"20000"})", "none"},
        {"sendLoginOTPSMS", "send_login_otp_sms", R"({"code":"20000","data":20000})", "none"},
        {"sendLoginOTPSMS", "send_login_otp_sms", R"({"code":40004,"data":{"en":"Not registered","zh-Hans":"x"}})",
         R"({"en":"Not registered","zh-Hans":"x"})"},
        {"sendLoginOTPSMS", "send_login_otp_sms", R"({"code":"20000","data":null})", R"({"en":"Unknown error"})"},
        {"sendLoginOTPSMS", "send_login_otp_sms", R"({"code":"20000","data":"sent"})", R"({"en":"Unknown error"})"},
        {"sendLoginOTPSMS", "send_login_otp_sms", "[]", R"({"en":"Unknown error"})"},
        {"sendLoginOTPSMS", "send_login_otp_sms", "", R"({"en":"Failed to connect to server."})"},

        // Login failures reach the caller unchanged.
        {"login", "e_lumora_login", R"({"code":40259,"data":{"en":"Too many devices."}})",
         R"({"code":40259,"data":{"en":"Too many devices."}})"},
        {"login", "e_lumora_login", failure, failure},
        {"loginByOTP", "login_by_otp", R"({"code":40006,"data":{"en":"Wrong code."}})",
         R"({"code":40006,"data":{"en":"Wrong code."}})"},
    };
    engine::LogCapture log;
    for (const auto& c : cases) {
        // Drops the reply of the row before, so that an action which asks under another name gets
        // the default and not a leftover.
        server.clearReplies();
        server.reply(c.name, c.reply);
        auto& u = user();
        u.access_token = "tok";
        u.user_type_id = c.userType;
        Outcome o = run(c.op);
        // Every row must call back once, failures included; an action that ended silently would
        // leave its caller waiting.
        EXPECT_EQ(o.calls, 1) << c.op << " <- " << c.reply;
        EXPECT_EQ(o.shown(), c.expected) << c.op << " <- " << c.reply;
    }
}

TEST_F(UserServiceTest, StaffAndParentLoginsAreStored) {
    // A parent first, so that the staff login shows what it leaves alone.
    server.reply("e_lumora_login",
                 R"({"code":"20000","data":{"access_token":"tok-P","user_type_id":5,"country_id":1,"name":"Mr Chan","id":31,"student_id":"305","student_name":"Mia Chan"}})");
    // Both logins in this test send the same account; the role comes from the reply alone.
    Outcome parent = run("login");
    ASSERT_TRUE(parent.value);
    EXPECT_TRUE(UserService::isLoginSuccess(*parent.value));
    auto& u = user();
    EXPECT_EQ(u.user_type_id, 5);
    EXPECT_EQ(u.student_id, 305) << "a text of digits is read as its number";
    EXPECT_EQ(u.student_name, "Mia Chan");
    EXPECT_EQ(u.getAPIURL(), ConfigService::MAIN_URL() + "e_lumora_app_parent.php");

    // There is no logout in between, so what the parent login stored is still there for the staff
    // login to overwrite or leave.
    server.reply("e_lumora_login",
                 R"({"code":"20000","data":{"access_token":"tok-S","user_type_id":4,"country_id":9,"name":"Ms Lee","id":17}})");
    Outcome staff = run("login");
    ASSERT_TRUE(staff.value);
    EXPECT_EQ((*staff.value)["data"]["id"], 17) << "the reply is handed over unchanged";

    // What a later run finds in storage.
    u.clearData();
    // clearData emptied the fields but not the storage, so the values checked from here on were
    // read back and are not left over in memory.
    ASSERT_TRUE(u.loadUserData());
    EXPECT_EQ(u.access_token, "tok-S");
    EXPECT_EQ(u.user_type_id, 4);
    EXPECT_EQ(u.user_id, 17);
    EXPECT_EQ(u.country_id, 9);
    EXPECT_EQ(u.user_name, "Ms Lee");
    EXPECT_EQ(u.student_id, 305) << "a staff login keeps the student fields as they were";
    EXPECT_EQ(u.student_name, "Mia Chan");
    // The token has a place of its own, apart from the settings that hold the rest of the user.
    EXPECT_EQ(secrets->entries().at(UserService::TOKEN_KEY), "tok-S");
    EXPECT_EQ(u.getAPIURL(), ConfigService::MAIN_URL() + "e_lumora_app_staff.php");

    // A failed login changes nothing.
    server.reply("e_lumora_login", R"({"code":40005,"data":{"en":"Incorrect account or password."}})");
    run("login");
    EXPECT_EQ(u.access_token, "tok-S");
    // Storage is looked at as well as the field, since a failed login must touch neither.
    EXPECT_EQ(engine::Settings::getInt("user_type_id"), 4);
}

TEST_F(UserServiceTest, InactiveAccountIsActivatedAndStaysSaved) {
    const std::string reply =
        R"({"code":"20000","data":{"access_token":"tok-N","user_type_id":5,"country_id":1,"name":"Mrs Wong","id":40,"student_id":202,"student_name":"Leo Wong","status":"2009"}})";
    // Rows differ in the kind of login and in how the activation is answered; the login reply is
    // the same inactive account each time.
    struct Case {
        const char* op;
        const char* activation;
        bool handedOver;  // the login reply, else none
    };
    const Case cases[] = {
        {"login", R"({"code":"20000","data":true})", true},
        {"login", R"({"code":40003,"data":{"en":"Not allowed."}})", false},
        {"loginByOTP", R"({"code":20000,"data":true})", true},
        {"loginByOTP", "<html>down</html>", false},
    };
    for (const auto& c : cases) {
        // Storage and memory are both emptied, or a row could find the user of the row before and
        // pass without having saved anything.
        engine::Settings::deleteAll();
        user().clearData();
        server.reply("e_lumora_login", reply);
        server.reply("login_by_otp", reply);
        server.reply("active_account", c.activation);
        std::size_t before = server.count();
        Outcome o = run(c.op);
        EXPECT_EQ(o.calls, 1) << c.op << " " << c.activation;
        // The expected reply is parsed and dumped again, so that spacing cannot make the texts
        // differ. When the activation fails, the callback gets none although the login itself was
        // accepted.
        EXPECT_EQ(o.shown(), c.handedOver ? engine::jsonDump(Json::parse(reply)) : "none") << c.activation;

        auto sent = server.requests();
        // Two requests: the login, then the activation that the status "2009" in its reply sets
        // off.
        ASSERT_EQ(sent.size(), before + 2);
        EXPECT_EQ(sent.back().script, "e_lumora_app_parent.php") << "the new user's role script";
        EXPECT_EQ(sent.back().body, R"({"action":"active_account","access_token":"tok-N"})");

        // Saved either way: the next start finds this user logged in.
        user().clearData();
        EXPECT_TRUE(user().loadUserData()) << c.activation;
        EXPECT_EQ(user().student_id, 202);
        EXPECT_EQ(user().access_token, "tok-N");
    }

    // Without "status", or with another one, nothing is activated.
    server.reply("e_lumora_login", R"({"code":"20000","data":{"access_token":"t","user_type_id":4,"status":"1"}})");
    // The status is now "1", so the login must remain the only request.
    std::size_t before = server.count();
    run("login");
    EXPECT_EQ(server.count(), before + 1);
}

TEST_F(UserServiceTest, LogoutLeavesOnlyTheAgreement) {
    server.reply("e_lumora_login",
                 R"({"code":"20000","data":{"access_token":"tok-S","user_type_id":4,"country_id":9,"name":"Ms Lee","id":17}})");
    run("login");
    // Text, whole number and fraction are each set once, beyond what the login wrote, to show that
    // logout empties the settings as a whole and not just the user's fields.
    engine::Settings::setString(ConfigService::EREADER_PREFKEY, R"({"5101":1})");
    engine::Settings::setString("Global_Package_Version", R"({"version":3})");
    engine::Settings::setInt("arcade_coins", 120);
    engine::Settings::setFloat("arcade_best_score", 12.5);
    // Proves that there is a token to lose, so that the check for its absence below means
    // something.
    ASSERT_TRUE(secrets->get(UserService::TOKEN_KEY));

    std::size_t before = server.count();
    engine::LogCapture log;
    user().logout();
    EXPECT_TRUE(log.containsExact("Data Cleared"));

    // The engine has not been pumped since logout, so these checks show that the user is cleared
    // at once and not when the server answers.
    auto& u = user();
    EXPECT_EQ(u.user_type_id, 0);
    EXPECT_EQ(u.access_token, "");
    EXPECT_EQ(u.user_name, "");
    EXPECT_EQ(u.getAPIURL(), "");
    EXPECT_FALSE(u.loadUserData());
    EXPECT_FALSE(secrets->get(UserService::TOKEN_KEY));
    // The whole file is compared, so a leftover key of any name fails the test. The test never
    // sets User_Agreement_Status itself.
    EXPECT_EQ(engine::Json::parse(settingsFileText()), Json::parse(R"({"User_Agreement_Status":"true"})"));

    // The request still goes out, with the token the user had.
    ASSERT_TRUE(pump([&] { return server.count() > before; }));
    // The token was taken into the request before the field was emptied.
    EXPECT_EQ(server.requests().back().body, R"({"action":"logout","access_token":"tok-S"})");
    // Waits for the reply to be handled, so that the last check covers its effect too.
    ASSERT_TRUE(pump([&] { return u.runningRoutines() == 0; }));
    EXPECT_EQ(u.access_token, "") << "its reply changes nothing";
}

TEST_F(UserServiceTest, RoleScriptByUserType) {
    // Of the types tried, only 4 and 5 have a script; the others, including the 0 that logout
    // leaves behind, give an empty address.
    const std::pair<int, std::string> cases[] = {
        {0, ""},
        {4, ConfigService::MAIN_URL() + "e_lumora_app_staff.php"},
        {5, ConfigService::MAIN_URL() + "e_lumora_app_parent.php"},
        {6, ""},
        {7, ""},
    };
    for (const auto& [type, url] : cases) {
        user().user_type_id = type;
        EXPECT_EQ(user().getAPIURL(), url) << type;
    }

    // A student has no role script: the actions fail at once and nothing is sent.
    user().user_type_id = ConfigService::UT_STUDENT;
    user().access_token = "tok-6";
    // Serves as the reference for the parent check below as well, as nothing at all may be sent
    // from here on.
    std::size_t before = server.count();
    EXPECT_EQ(run("getSchoolLessonsList 0").shown(), "none");
    EXPECT_EQ(run("getClassList").shown(), "none");
    EXPECT_EQ(run("assignLesson").shown(), "false");
    EXPECT_EQ(server.count(), before);

    // The portrait entry is for staff only: a parent gets no call and sends nothing.
    beParent();
    // Unlike the student's actions above, which call back with none or false, this one does not
    // call back at all.
    EXPECT_EQ(run("getPortraitEntry").shown(), "no call");
    EXPECT_EQ(server.count(), before);
}

TEST(UserServiceMd5, DigestsOfUtf8Text) {
    // Digests are 32 lower-case hex digits over the UTF-8 bytes, so the two Chinese characters are
    // hashed as six bytes. A \x escape runs on for as long as hex digits follow, so a new case
    // must not put 0-9, a-f or A-F straight after one.
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},  // a leading zero digit is kept
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"teacher123", "a426dcf72ba25d046591f81a5495eab7"},
        {"\xE5\xAF\x86\xE7\xA0\x81", "a8105204604a0b11e916f3879aae3b0b"},  // two Chinese characters
        {"p\xC3\xA4ssw\xC3\xB6rd", "12841e4ba5e37d2fbfc78458c6714ade"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(UserService::Md5Sum(text), digest) << text;
}

TEST_F(UserServiceTest, TokenStaysOutOfSettingsAndLog) {
    // Unlike any other text in this test, so that finding it in the settings or the log can have
    // only one meaning.
    const std::string token = "secret-token-7f3a";
    server.reply("e_lumora_login", R"({"code":"20000","data":{"access_token":")" + token +
                                       R"(","user_type_id":5,"country_id":1,"name":"Mr Chan","id":31,"student_id":201,"student_name":"Mia Chan"}})");
    server.reply("get_school_lessons_list", R"({"code":"20000","data":[{"id":1,"parent_node_id":""}]})");
    server.reply("get_units", "<html>oops</html>");  // logged by the transport, request and all
    // Starts before the login, so that the log checked at the end covers the whole session, logout
    // included.
    engine::LogCapture log;
    run("login");
    run("getSchoolLessonsList 0");
    run("getUnits");
    user().showInfo();
    user().clearData();
    // The token comes back after memory was cleared, so it is stored somewhere; the checks below
    // show that this is the secret store and not the settings.
    ASSERT_TRUE(user().loadUserData());
    EXPECT_EQ(user().access_token, token);

    std::string settings = settingsFileText();
    EXPECT_NE(settings.find("Mr Chan"), std::string::npos) << "the rest of the user is in the settings";
    EXPECT_EQ(settings.find(token), std::string::npos);
    EXPECT_EQ(secrets->entries().at(UserService::TOKEN_KEY), token);

    user().logout();
    ASSERT_TRUE(pump([&] { return user().runningRoutines() == 0; }));
    // These two lines must be present, or a log without the token could merely be a log without
    // anything in it.
    EXPECT_TRUE(log.contains("Name: Mr Chan"));
    EXPECT_TRUE(log.contains("http error || request-> "));
    EXPECT_EQ(log.text().find(token), std::string::npos) << log.text();
}

TEST_F(UserServiceTest, DroppedReplyEndsWithoutCallback) {
    beStaff("tok-S");
    // This reply switches the dropping on: the requests after it end as "no call", which is not
    // the same as a callback with none.
    server.reply("get_all_class_list", R"({"code":40009,"data":{"en":"Expired."}})");
    // The reply that reports the expiry still reaches its caller.
    EXPECT_EQ(run("getClassList").shown(), "none");
    EXPECT_TRUE(HttpService::drop_all_request());
    EXPECT_EQ(run("getUnits").shown(), "no call");
    EXPECT_EQ(run("assignLesson").shown(), "no call");
    // One step lets a scene load that was asked for be carried out. The count must be 1 although
    // three actions ran, so dropped requests may not load the scene again.
    engine::Engine::step();
    EXPECT_EQ(expiredLoads, 1);

    // A login request ends the dropping.
    server.reply("e_lumora_login", R"({"code":"20000","data":{"access_token":"tok-2","user_type_id":4}})");
    EXPECT_EQ(run("login").calls, 1);
    EXPECT_FALSE(HttpService::drop_all_request());
}

namespace {
// Does nothing itself; it gives the coroutine an owner that goes away with its scene.
struct Caller : engine::Behaviour {};
}  // namespace

TEST_F(UserServiceTest, RequestOutlivesTheCallersScene) {
    engine::SceneManager::registerScene("Caller", [](engine::Scene& s) { s.create("Caller").add<Caller>(); });
    engine::SceneManager::registerScene("Next", [](engine::Scene& s) { s.create("Next"); });
    ASSERT_TRUE(te.load("Caller"));
    beStaff();
    Outcome o;
    auto* caller = te.find("Caller")->get<Caller>();
    // Started on the scene's object and not through run(), so leaving the scene ends this routine.
    // o belongs to the test and outlives the scene, so a late callback would still be counted.
    caller->startCoroutine(user().getClassList(o.sink()));
    std::size_t before = server.count();
    engine::SceneManager::loadScene("Next");
    // loadScene asks for the change; this step carries it out and destroys the caller.
    engine::Engine::step();
    ASSERT_EQ(te.find("Caller"), nullptr);

    // The post runs on the service's own object and finishes; nobody is called back.
    ASSERT_TRUE(pump([&] { return server.count() > before && user().runningRoutines() == 0; }));
    EXPECT_EQ(o.calls, 0);
}
