/*
 * Runs the HTTP and remote file services against a real loopback server and checks their node list
 * functions without any network. A test sets a reply per script, posts through the service, and
 * compares what reaches the callback with what was logged. Token failures are followed over
 * several requests, because one such reply changes how later ones are treated until a login
 * request. The services keep their state in singletons and statics, so the fixture resets them
 * before each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <httplib.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/testing/TestEngine.h"
#include "services/HttpService.h"
#include "services/RemoteFileService.h"
#include "support/Pump.h"

using engine::Json;

namespace {
// A loopback server whose replies the test sets per path.
class ReplyServer {
public:
    ReplyServer() {
        server_.Post(R"(/php/api/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's own threads while the test sets replies from its
            // thread, so both sides take m_.
            std::lock_guard<std::mutex> l(m_);
            bodies.push_back(req.body);
            auto it = replies.find(req.matches[1]);
            if (it == replies.end()) {
                // A script without a set reply answers with success and an empty list.
                res.set_content("{\"code\":\"20000\",\"data\":[]}", "application/json");
                return;
            }
            res.status = it->second.first;
            res.set_content(it->second.second, "application/json");
        });
        server_.Get(R"(/files/(.*))", [](const httplib::Request& req, httplib::Response& res) {
            // The one file name that fails. Any other name answers with its own text, so /files/a
            // gives "bytes of a" and a saved file shows which request it came from.
            if (req.matches[1] == "missing") {
                res.status = 404;
                return;
            }
            res.set_content("bytes of " + std::string(req.matches[1]), "application/octet-stream");
        });
        server_.Put("/upload", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> l(m_);
            // Kept so that the test can look at the upload after it has ended.
            putType = req.get_header_value("Content-Type");
            putBody = req.body;
            res.status = 200;
        });
        // One request per connection, so that stopping never waits out a kept-alive socket.
        server_.set_keep_alive_max_count(1);
        // Binding happens here and not in the thread, so port_ is known before url() is first
        // used. The system picks a free port, which keeps parallel runs apart.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the listen loop has begun would be lost and join() would hang.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ReplyServer() {
        // stop() makes the listen loop return. Without it join() would wait forever, and a thread
        // still joinable at destruction would end the program.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Setting the same script again replaces its reply, so a test can change the answer between
    // requests.
    void reply(const std::string& script, int status, const std::string& body) {
        std::lock_guard<std::mutex> l(m_);
        replies[script] = {status, body};
    }

    std::map<std::string, std::pair<int, std::string>> replies;
    std::vector<std::string> bodies;
    std::string putType, putBody;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex m_;
};

using testsupport::pump;
using testsupport::runRoutine;

// Base of the tests that need the engine and a server. expiredLoads counts how often the token
// scene has opened.
struct Fixture : ::testing::Test {
    engine::testkit::TestEngine te;
    ReplyServer server;
    int expiredLoads = 0;
    void SetUp() override {
        // Dropping of replies is static state, so without these resets a token failure in one test
        // would swallow replies in the next.
        resetSingletonsForTests();
        HttpService::resetForTests();
        // An empty scene is enough: the service only needs a name it can load, and the listener
        // below counts the loads.
        engine::SceneManager::registerScene("TokenExpiredScene", [](engine::Scene&) {});
        engine::SceneManager::sceneLoaded().add([this](const std::string& n) {
            if (n == "TokenExpiredScene") ++expiredLoads;
        });
    }
    // The listener holds a pointer to this fixture and must not outlive it.
    void TearDown() override { engine::SceneManager::sceneLoaded().clear(); }

    // Posts and waits; none when the reply was dropped.
    std::optional<Json> post(const std::string& script, Json body = Json::object()) {
        std::optional<Json> got;
        // An empty script name stands for an empty address and not for the bare API folder.
        std::string url = script.empty() ? std::string() : server.url("/php/api/" + script);
        // The callback writes to a local by reference, which holds as long as the routine ends
        // before this returns. If it is never called, got stays empty, and that is how a dropped
        // reply is told from an empty one.
        EXPECT_TRUE(runRoutine(HttpService::Instance()->post(body, url, [&](const Json& r) { got = r; })));
        return got;
    }
};
}  // namespace

TEST_F(Fixture, RepliesAreRepairedIntoEnvelopes) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        const char* expected;  // reply handed over
        bool logged;           // the "http error" line
    };
    // The body decides, not the status: an object sent with status 500 passes through unchanged,
    // while an array sent with 200 is replaced. The empty array is a case of its own and becomes
    // an object with null data, without an error code.
    const Case cases[] = {
        {"empty list", 200, "[]", R"({"data":null})", true},
        {"array", 200, "[1]", R"({"code":"-1","data":{"en":"Failed to connect to server."}})", true},
        {"html", 502, "<html><body>Bad gateway</body></html>", R"({"code":"-1","data":{"en":"Failed to connect to server."}})", true},
        {"500 with an object", 500, R"({"code":"20000","data":[]})", R"({"code":"20000","data":[]})", false},
        {"plain object", 200, R"({"code":20000,"data":{"a":1}})", R"({"code":20000,"data":{"a":1}})", false},
    };
    for (const auto& c : cases) {
        server.reply("s.php", c.status, c.body);
        engine::LogCapture log;
        auto got = post("s.php", Json{{"action", "get_levels"}});
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(engine::jsonDump(*got), c.expected) << c.name;
        // The search text includes the request, so the line must show what was asked as well as
        // that it failed.
        EXPECT_EQ(log.count("http error || request-> {\"action\":\"get_levels\"} || respond-> "), c.logged ? 1 : 0)
            << c.name;
    }
    EXPECT_EQ(expiredLoads, 0);

    // No connection at all, and a role script that has no address.
    auto refused = std::optional<Json>();
    ASSERT_TRUE(runRoutine(HttpService::Instance()->post(Json::object(), "http://127.0.0.1:1/php/api/x.php",
                                                         [&](const Json& r) { refused = r; })));
    ASSERT_TRUE(refused);
    // A failed connection gives the same code as an unreadable reply, so callers need only one
    // error path.
    EXPECT_EQ((*refused)["code"], "-1");
    // Taken before the call, because the cases above have already left their bodies on the server.
    std::size_t sent = server.bodies.size();
    auto none = post("", Json::object());
    ASSERT_TRUE(none);
    EXPECT_EQ((*none)["code"], "-1");
    EXPECT_EQ(server.bodies.size(), sent) << "an empty address sends nothing";
}

TEST_F(Fixture, TokenFailureDropsRepliesUntilALoginRequest) {
    // The failure comes in two codes, once as text and once as a number, and both must be
    // recognised.
    for (const char* code : {R"("40009")", "40007"}) {
        HttpService::resetForTests();
        expiredLoads = 0;
        std::string token = "tok-1";
        // The lambda reads the local variable each time it is asked, so the assignment further
        // down changes the current token without registering a new source.
        HttpService::setCurrentTokenSource([&] { return token; });
        server.reply("staff.php", 200, std::string(R"({"code":)") + code + R"(,"data":{}})");

        // A burst of three requests all answered with the token failure: one scene load, one reply.
        int calls = 0, ended = 0;
        Json body{{"action", "x"}, {"access_token", token}};
        // The coroutine reaches its captures through the lambda object, so run has to stay alive
        // until all three routines have ended. The wait for ended == 3 sees to that.
        auto run = [&]() -> engine::Routine {
            co_await HttpService::Instance()->post(body, server.url("/php/api/staff.php"), [&](const Json&) { ++calls; });
            ++ended;
        };
        // All three are started before the wait, so they overlap.
        for (int i = 0; i < 3; ++i) engine::startTask(run());
        ASSERT_TRUE(pump([&] { return ended == 3; })) << code;
        // The first failure is handed over and starts the dropping. The other two routines still
        // end, but their callbacks are not called.
        EXPECT_EQ(calls, 1) << code;
        EXPECT_TRUE(HttpService::drop_all_request());
        ASSERT_TRUE(pump([&] { return expiredLoads > 0; }));
        // One more step after the first load gives a second one the chance to show up before the
        // count is checked.
        engine::Engine::step();
        EXPECT_EQ(expiredLoads, 1) << code;

        // Still dropping: an ordinary reply goes nowhere.
        server.reply("app.php", 200, R"({"code":"20000","data":[]})");
        EXPECT_FALSE(post("app.php"));

        // A login request ends it; then a late failure for the old token is dropped and sets nothing.
        server.reply("login.php", 200, R"({"code":"20000","data":{"access_token":"tok-2"}})");
        // The login's own reply has to come through although dropping is still on, or nobody could
        // log in again.
        EXPECT_TRUE(post("login.php", Json{{"key", "e_lumora_login"}, {"password", "x"}}));
        EXPECT_FALSE(HttpService::drop_all_request());
        token = "tok-2";
        // staff.php still answers with the failure code, but the request carries tok-1 while the
        // current token is now tok-2. The reply says nothing about the new session, so it must not
        // start the dropping again.
        EXPECT_FALSE(post("staff.php", Json{{"action", "logout"}, {"access_token", "tok-1"}}));
        EXPECT_FALSE(HttpService::drop_all_request());
        engine::Engine::step();
        EXPECT_EQ(expiredLoads, 1);
    }
}

TEST_F(Fixture, LogLineLeavesOutSecrets) {
    Json req{{"key", "e_lumora_login"}, {"account", "mia"}, {"password", "abc"}, {"access_token", "t"}, {"code", "1234"}};
    // Only the account is left. The key goes as well, along with the password, the token and the
    // code.
    EXPECT_EQ(HttpService::redactedRequestText(req), R"({"account":"mia"})");
    EXPECT_EQ(HttpService::getErrorMessage(Json::parse(R"({"data":{"en":"Wrong password"}})")), "Wrong password");
    // Data that is no object with an "en" text falls back to a fixed message.
    EXPECT_EQ(HttpService::getErrorMessage(Json::parse(R"({"data":"x"})")), "Unknown error");
}

namespace {
Json node(const std::string& id, const std::string& parent, int type, const std::string& time = "") {
    Json n{{"id", id}, {"parent_node_id", parent}, {"type", type}};
    // Left out when empty, so that a test can build a node that has no time at all.
    if (!time.empty()) n["last_update_time"] = time;
    return n;
}
// Writes a list as text: "r A[v] B " means that A holds the component v, with a space after each
// node. "none" stands for no list, which is not the same as an empty one.
std::string ids(const std::optional<Json>& list) {
    if (!list) return "none";
    std::string out;
    for (auto& n : *list) {
        out += n["id"].get<std::string>();
        if (n.contains("component_list")) {
            out += "[";
            for (auto& c : n["component_list"]) out += c["id"].get<std::string>();
            out += "]";
        }
        out += " ";
    }
    return out;
}
}  // namespace

TEST(NodeLists, LessonListOrdering) {
    struct Case {
        const char* name;
        Json input;
        bool byTime;
        const char* expected;
    };
    // The nodes are given out of order. r has no parent and comes first, A follows r and B follows
    // A. v is not of type 1 and becomes a component of its parent A, and C is left out because its
    // parent Z is not in the input.
    Json chain = Json::array({node("r", "", 1), node("B", "A", 1), node("A", "r", 1), node("v", "A", 13),
                              node("C", "Z", 1)});
    // The chain is r A B C D E. By time the root is left out and the newest comes first: E (July),
    // B (June), then C and A, which share one time and appear with the later link first. D has no
    // time and goes last.
    Json timed = Json::array({node("r", "", 1), node("A", "r", 1, "2021-05-01 10:00:00"),
                              node("B", "A", 1, "2021-06-01 09:00:00"), node("C", "B", 1, "2021-05-01 10:00:00"),
                              node("D", "C", 1), node("E", "D", 1, "2021-07-01 00:00:00")});
    // Ids and types come as numbers or as text, and the root's parent may be null instead of an
    // empty string.
    Json numeric = Json::array({Json{{"id", 5}, {"parent_node_id", nullptr}, {"type", 1}},
                                Json{{"id", "6"}, {"parent_node_id", 5}, {"type", "1"}},
                                Json{{"id", 7}, {"parent_node_id", "6"}, {"type", 41}}});
    // Without a root there is no list at all. A lone root sorted by time gives an empty list,
    // because the root itself is left out there.
    const std::vector<Case> cases = {
        Case{"chain", chain, false, "r A[v] B "},
        Case{"by time", timed, true, "E B C A D "},
        Case{"empty", Json::array(), false, "none"},
        Case{"no root", Json::array({node("A", "x", 1)}), false, "none"},
        Case{"only a root, by time", Json::array({node("r", "", 1)}), true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ids(HttpService::processNodeTreeArray(c.input, c.byTime)), c.expected) << c.name;
    auto n = HttpService::processNodeTreeArray(numeric, false);
    ASSERT_TRUE(n);
    ASSERT_EQ(n->size(), 2u) << "ids compare by their text: 5 and \"5\" are one node";
    // Node 6 has its type as the text "1" and still counts as a lesson, so it can take 7 as a
    // component.
    EXPECT_EQ((*n)[1]["component_list"][0]["id"], 7);
    EXPECT_FALSE(chain[2].contains("component_list")) << "the input is left as it was";
}

TEST(NodeLists, EReaderChain) {
    struct Case {
        Json input;
        const char* expected;
    };
    // Unlike lessons, nodes outside the chain are kept: x follows at the end. Without a root the
    // input order stays, so b comes before its parent a. A missing parent_node_id marks a root
    // just as an empty one does.
    const std::vector<Case> cases = {
        Case{Json::array({node("e2", "e1", 2), node("e1", "r", 2), node("r", "", 2), node("x", "q", 2)}), "r e1 e2 x "},
        Case{Json::array({node("b", "a", 2), node("a", "z", 2)}), "b a "},
        Case{Json::array({Json{{"id", "r"}, {"type", 2}}, node("c", "r", 2)}), "r c "},
    };
    for (const auto& c : cases) EXPECT_EQ(ids(HttpService::processeReaderNodeArray(c.input)), c.expected);
}

TEST_F(Fixture, RemoteFilesDownloadSaveAndUpload) {
    auto* rf = RemoteFileService::Instance();
    ASSERT_NE(rf, nullptr);
    std::optional<RemoteFileService::Bytes> got;
    engine::LogCapture log;
    ASSERT_TRUE(runRoutine(rf->downloadFileByte(server.url("/files/missing?X-Signature=secret"),
                                                [&](std::optional<RemoteFileService::Bytes> b) { got = b; })));
    EXPECT_FALSE(got);
    EXPECT_TRUE(log.contains("@" + server.url("/files/missing")));
    EXPECT_FALSE(log.contains("secret")) << "an address is logged without its query";

    std::string dir = engine::files::join(te.dataDir(), "dl");
    // Starts as true, so that finding it false proves that the callback ran.
    bool flag = true;
    // The failing address sits in the middle, which lets the checks tell the file before it from
    // the one after it.
    std::vector<std::string> urls{server.url("/files/a"), server.url("/files/missing"), server.url("/files/c")};
    std::vector<std::string> paths{dir + "/a", dir + "/b", dir + "/c"};
    ASSERT_TRUE(runRoutine(rf->downloadAndSaveFiles(urls, paths, [&](bool ok) { flag = ok; })));
    EXPECT_FALSE(flag);
    EXPECT_EQ(engine::files::readText(dir + "/a").value_or(""), "bytes of a") << "what was saved before stays";
    // The server would have answered for c, but nothing after the failed file is saved.
    EXPECT_FALSE(engine::files::exists(dir + "/c"));
    EXPECT_TRUE(log.contains("failed to download" + server.url("/files/missing")));

    RemoteFileService::Bytes png{0x89, 'P', 'N', 'G'};
    ASSERT_TRUE(runRoutine(rf->uploadFile(png, server.url("/upload"), [&](bool ok) { flag = ok; })));
    // The failed download left the flag false, so true can only come from the upload.
    EXPECT_TRUE(flag);
    // The content type is sent as the bare word "png" and not as a full media type, and this check
    // pins that exact text.
    EXPECT_EQ(server.putType, "png");
    EXPECT_EQ(server.putBody.size(), 4u);
}
