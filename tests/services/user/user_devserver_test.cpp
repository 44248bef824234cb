// The user service against the local web service, run as its own process on a free port: the
// requests are the ones the real protocol accepts, and the replies read as the scenes expect.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include <httplib.h>

#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/testing/TestEngine.h"
#include "services/ConfigService.h"
#include "services/HttpService.h"
#include "services/UserService.h"
#include "support/Pump.h"

// POSIX leaves this declaration to the program; it is passed on so that the server inherits the
// test's environment.
extern char** environ;

using engine::Json;
using testsupport::runRoutine;

#ifdef LUMORA_DEVSERVER_EXE
namespace {

// Owns one server process and its temporary folder: the constructor starts it and waits for its
// port, the destructor stops it and removes the folder. A failed spawn or an early exit is not
// thrown but shows as running() answering false.
class DevServerProcess {
public:
    DevServerProcess() {
        dir_ = engine::testkit::makeTempFolder("lumora-user-devserver");
        logPath_ = engine::files::join(dir_, "server.log");
        const std::string portFile = engine::files::join(dir_, "port");
        const std::string dataDir = engine::files::join(dir_, "data");
        std::vector<std::string> args = {LUMORA_DEVSERVER_EXE, "--data-dir", dataDir, "--port-file", portFile};
        // posix_spawn wants mutable char pointers ending in null. They point into args, so args
        // must not change or go away before the spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        // Standard input reads nothing, and both output streams share one log file, which log()
        // and smsCode() read later. Descriptor 1 is opened on the file before descriptor 2 is made
        // a copy of it; the other way round, error output would miss the log.
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 1, logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
        int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns its error code; pid_ is put back to -1 so that the destructor
        // signals nobody.
        if (rc != 0) {
            pid_ = -1;
            return;
        }
        // The packages are built before it listens.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            auto text = engine::files::readText(portFile);
            // A port counts only once its line end is there, so a half-written number is not taken
            // for the whole.
            if (text && text->find('\n') != std::string::npos) {
                port_ = std::atoi(text->c_str());
                break;
            }
            int status = 0;
            // The server ended before its port was read. This waitpid has reaped it, so the pid is
            // dropped: the system may give the number to another process.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~DevServerProcess() {
        // Also true after the 60 s wait ran out with port_ still 0, so a server that never
        // reported a port is stopped too. waitpid then blocks until the process has ended, before
        // its folder is removed.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        engine::files::removeTree(dir_);
    }
    bool running() const { return pid_ > 0 && port_ > 0; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string log() const { return engine::files::readText(logPath_).value_or(""); }

    // The last SMS code the server "sent" to a phone (it writes it to its log instead).
    std::string smsCode(const std::string& phone) const {
        std::string text = log();
        std::regex line("devserver: SMS code for " + phone + ": ([0-9]{6})");
        std::string code;
        // Each match overwrites the one before, so a phone that asked twice yields its newest
        // code; no match yields an empty text.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
            code = (*it)[1];
        return code;
    }

    // A request outside the app, to see what the server holds.
    Json post(const std::string& script, const Json& body) const {
        httplib::Client c("127.0.0.1", port_);
        auto r = c.Post(("/php/api/" + script).c_str(), body.dump(), "application/json");
        // No connection gives null; a reply that is not JSON gives a discarded value, as parse is
        // told not to throw.
        return r ? Json::parse(r->body, nullptr, false) : Json();
    }

private:
    std::string dir_, logPath_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Records what an action passes to its callback. The sinks hold a pointer to this object, so it
// must stay in place until the routine has ended.
struct Outcome {
    int calls = 0;
    std::optional<Json> value;
    UserService::Result sink() {
        return [this](const std::optional<Json>& r) {
            ++calls;
            value = r;
        };
    }
    UserService::FlagResult flagSink() {
        return [this](bool b) {
            ++calls;
            // Flags are stored as JSON too, so one wait() serves both callback types.
            value = Json(b);
        };
    }
};

class UserServiceDevServer : public ::testing::Test {
protected:
    // One server serves the whole suite, so what a test changes there, such as an activated
    // account, is still changed for the tests after it.
    static void SetUpTestSuite() { server_ = new DevServerProcess(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        // On failure the server's own log becomes the message, which can tell why it did not
        // start.
        ASSERT_TRUE(server_->running()) << server_->log();
        resetSingletonsForTests();
        HttpService::resetForTests();
        ConfigService::setServerAddress(server_->address());
        engine::SceneManager::registerScene("TokenExpiredScene", [](engine::Scene&) {});
        // The token store is swapped before any login can write to it.
        user().useSecretStore(std::make_shared<engine::MemorySecretStore>());
    }
    void TearDown() override { ConfigService::setServerAddress(ConfigService::DEFAULT_SERVER_ADDRESS); }

    UserService& user() { return *UserService::Instance(); }

    // Runs the action to its end, with 10.0 as the limit, and checks that it called back exactly
    // once. None in the result therefore means that the callback got no value, not that it was
    // left out.
    std::optional<Json> wait(engine::Routine r, Outcome& o) {
        EXPECT_TRUE(runRoutine(std::move(r), 10.0));
        EXPECT_EQ(o.calls, 1);
        return o.value;
    }
    std::optional<Json> login(const std::string& account, const std::string& password, bool reset = false) {
        Outcome o;
        return wait(user().login(account, password, reset, o.sink()), o);
    }

    static std::vector<long long> ids(const Json& list) {
        std::vector<long long> out;
        // An id that cannot be read becomes -1, so it shows up in the comparison instead of being
        // dropped.
        for (const auto& n : list) out.push_back(engine::jsonInt(n["id"]).value_or(-1));
        return out;
    }

    engine::testkit::TestEngine te;
    static DevServerProcess* server_;
};
DevServerProcess* UserServiceDevServer::server_ = nullptr;

}  // namespace

TEST_F(UserServiceDevServer, StaffSessionWalksEveryStaffAction) {
    auto wrong = login("teacher", "wrong");
    ASSERT_TRUE(wrong);
    EXPECT_FALSE(UserService::isLoginSuccess(*wrong));
    EXPECT_EQ(engine::jsonInt((*wrong)["code"]), 40005);
    EXPECT_FALSE(user().loadUserData());

    auto ok = login("teacher", "teacher123");
    ASSERT_TRUE(ok && UserService::isLoginSuccess(*ok)) << (ok ? ok->dump() : "none");
    auto& u = user();
    EXPECT_EQ(u.user_type_id, 4);
    EXPECT_EQ(u.user_name, "Ms Lee");

    Outcome classes;
    auto list = wait(u.getClassList(classes.sink()), classes);
    ASSERT_TRUE(list);
    EXPECT_EQ(ids(*list), (std::vector<long long>{7, 8}));

    Outcome lessons;
    auto k1a = wait(u.getSchoolLessonsList(lessons.sink(), 7), lessons);
    // The first two entries are read below, so a shorter list ends the test here.
    ASSERT_TRUE(k1a && k1a->size() >= 2) << (k1a ? k1a->dump() : "none");
    EXPECT_EQ(engine::jsonInt((*k1a)[0]["id"]), 5000) << "the root leads the chain";
    EXPECT_TRUE((*k1a)[1]["component_list"].is_array());

    // Each call has its own Outcome, since wait() expects a count of exactly one.
    Outcome node, details, students, assigned, video, units, activities, sections, readers, score, portrait;
    auto n = wait(u.getSchoolLessonsNode(5101, node.sink()), node);
    ASSERT_TRUE(n);
    EXPECT_EQ(engine::jsonInt((*n)["id"]), 5101);
    auto d = wait(u.getComponentNodeDetails(5102, details.sink()), details);
    ASSERT_TRUE(d);
    EXPECT_FALSE((*d)["resource_list"].empty());
    EXPECT_TRUE(wait(u.getWorksheetStudentList(7, 5100, 5102, students.sink()), students));
    EXPECT_EQ(wait(u.assignLesson(5300, 8, assigned.flagSink()), assigned), Json(true));
    auto v = wait(u.getVideoInfo(1002, video.sink()), video);
    ASSERT_TRUE(v);
    EXPECT_EQ(engine::jsonInt((*v)["node_id"]), 1002);
    auto un = wait(u.getUnits(10, units.sink()), units);
    ASSERT_TRUE(un);
    EXPECT_FALSE(un->empty());
    auto ac = wait(u.getActivities(100, activities.sink()), activities);
    ASSERT_TRUE(ac);
    EXPECT_FALSE(ac->empty());
    auto se = wait(u.getSectionList(sections.sink()), sections);
    ASSERT_TRUE(se);
    EXPECT_EQ(se->size(), 3u);
    auto er = wait(u.getEReaderList(readers.sink()), readers);
    ASSERT_TRUE(er);
    EXPECT_FALSE(er->empty());
    EXPECT_EQ(wait(u.setNodeScore(1001, 3, score.flagSink()), score), Json(true));
    auto p = wait(u.getPortraitEntry(u.user_id, 4, portrait.sink(), 1), portrait);
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)["code"], "20073");
    EXPECT_TRUE(runRoutine(u.downloadPackage("")));

    // The logout request ends the session on the server too.
    const std::string token = u.access_token;
    // logout empties access_token at once, so the token is copied first. Its request runs on the
    // service in the background; pumping until no routine is left gives the server time to deal
    // with it before the token is tried again.
    u.logout();
    ASSERT_TRUE(testsupport::pump([&] { return u.runningRoutines() == 0; }, 10.0));
    // Sent past the app, because the service itself no longer has a token to send.
    Json after = server_->post("e_lumora_app_staff.php", Json{{"action", "get_section_list"}, {"access_token", token}});
    EXPECT_EQ(engine::jsonInt(after.value("code", Json())), 40007) << after.dump();
}

TEST_F(UserServiceDevServer, AccessLimitAndActivation) {
    auto busy = login("busyteacher", "busy123");
    ASSERT_TRUE(busy);
    EXPECT_EQ(engine::jsonInt((*busy)["code"]), 40259) << "handed over unchanged for the prompt";
    // The third argument asks for the access limit to be reset, and the same account then gets in.
    auto reset = login("busyteacher", "busy123", true);
    ASSERT_TRUE(reset && UserService::isLoginSuccess(*reset));

    auto first = login("newparent", "newparent123");
    ASSERT_TRUE(first) << "the activation succeeded";
    // status belongs to the login reply, which is handed over as received even though the
    // activation came after it.
    EXPECT_EQ((*first)["data"]["status"], "2009");
    EXPECT_EQ(user().user_type_id, 5);
    EXPECT_EQ(user().student_id, 202);
    auto again = login("newparent", "newparent123");
    ASSERT_TRUE(again);
    EXPECT_FALSE((*again)["data"].contains("status")) << "activated on the server";
}

TEST_F(UserServiceDevServer, ParentLogsInBySmsCode) {
    Outcome unknown;
    auto refused = wait(user().sendLoginOTPSMS("85200000000", unknown.sink()), unknown);
    ASSERT_TRUE(refused);
    EXPECT_TRUE((*refused)["en"].is_string()) << refused->dump();

    Outcome sent;
    EXPECT_FALSE(wait(user().sendLoginOTPSMS("85260000002", sent.sink()), sent)) << "none: the code was sent";
    std::string code;
    ASSERT_TRUE(testsupport::pump([&] { return !(code = server_->smsCode("85260000002")).empty(); }, 5.0));

    Outcome wrong;
    // Picks a code sure to be wrong: 000000, unless that is the real one, then 111111.
    auto bad = wait(user().loginByOTP("85260000002", code == "000000" ? "111111" : "000000", false, wrong.sink()), wrong);
    ASSERT_TRUE(bad);
    EXPECT_EQ(engine::jsonInt((*bad)["code"]), 40006);

    Outcome right;
    auto ok = wait(user().loginByOTP("85260000002", code, false, right.sink()), right);
    ASSERT_TRUE(ok && UserService::isLoginSuccess(*ok)) << (ok ? ok->dump() : "none");
    auto& u = user();
    EXPECT_EQ(u.user_type_id, 5);
    EXPECT_EQ(u.student_id, 201);
    EXPECT_EQ(u.student_name, "Mia Chan");

    // A parent's lessons come newest first, without the root.
    Outcome lessons;
    auto list = wait(u.getSchoolLessonsList(lessons.sink(), 0), lessons);
    ASSERT_TRUE(list);
    EXPECT_EQ(ids(*list), (std::vector<long long>{5200, 5100}));

    // Staff-only actions are refused to a parent: none.
    Outcome classes;
    EXPECT_FALSE(wait(u.getClassList(classes.sink()), classes));
}
#endif
