/*
 * Gives each test its own server and data folder and the calls to talk to it. SetUp picks the
 * folder and starts the server; requests then go over HTTP through a new client each time and come
 * back as an Answer or as its JSON. The role helpers put a token from tokenOf into the body, so a
 * login has to come first. A test may change contentDir_ and restart the server to work on other
 * content, and the data folder outlives that restart. TearDown stops the server and deletes the
 * folder.
 */
#pragma once
// A devserver started in-process on a free port with a fresh data folder and a clock the test moves
// by hand, plus a client that speaks to it the way the app does.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

#include "devserver/Crypto.h"
#include "devserver/DevServer.h"
#include "engine/io/Files.h"

namespace devtest {

using Json = devserver::Json;

// With no reply the body is empty and json is null, so json.is_discarded() is true only for a
// reply that came but didn't parse.
struct Answer {
    int status = 0;       // 0: no reply at all
    std::string body;
    Json json;            // discarded when the body is not JSON
};

class DevServerTest : public ::testing::Test {
protected:
    // Seconds on the test's own clock, which stands still unless a test moves it. A token given
    // out at START therefore ages only when clock_ is changed, and TTL is counted in the same
    // unit.
    static constexpr std::int64_t START = 1'725'000'000;
    static constexpr std::int64_t TTL = 3600;

    void SetUp() override {
        // The test's name, the process id and this counter together keep folders apart when tests
        // run in parallel processes or are repeated within one.
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir_ = std::string(LUMORA_BINARY_DIR) + "/test-data/devserver/" + info->test_suite_name() + "." +
                   info->name() + "." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        // Process ids are used again, so a folder left by a run that broke off could have the same
        // name.
        engine::files::removeTree(dataDir_);
        startServer();
    }

    void TearDown() override {
        // The server goes first, so that it no longer uses the files when the folder is deleted.
        server_.reset();
        engine::files::removeTree(dataDir_);
    }

    // The folders are read at each call, so a changed contentDir_ counts from the next start. The
    // fatal check at the end leaves only this method.
    void startServer() {
        devserver::DevServerOptions o;
        o.dataDir = dataDir_;
        if (!contentDir_.empty()) o.contentDir = contentDir_;
        o.tokenTtlSeconds = TTL;
        o.threads = 8;
        o.adminKey = "test-admin-key";
        // The server calls this while the test may be writing the time, so clock_ is atomic. It
        // captures this, so the server must not outlive the fixture.
        o.clock = [this] { return clock_.load(); };
        server_ = std::make_unique<devserver::DevServer>(o);
        ASSERT_TRUE(server_->start());
    }

    void restartServer() {
        // The old server must be gone before the new one is built; the assignment in startServer
        // alone would have both open on one data folder for a moment. The port may change, so
        // addresses taken earlier may no longer fit.
        server_.reset();
        startServer();
    }

    httplib::Client client() {
        httplib::Client c("127.0.0.1", server_->port());
        // A reply that hangs becomes status 0 after ten seconds instead of blocking the test.
        c.set_read_timeout(10, 0);
        return c;
    }

    static Answer answer(const httplib::Result& r) {
        Answer a;
        if (!r) return a;
        a.status = r->status;
        a.body = r->body;
        // The last argument turns exceptions off, so a body that isn't JSON gives a discarded
        // value that tests can check for.
        a.json = Json::parse(a.body, nullptr, false);
        return a;
    }

    Answer postText(const std::string& script, const std::string& body) {
        auto c = client();
        return answer(c.Post(("/php/api/" + script).c_str(), body, "application/json"));
    }
    // Only the JSON is passed on; a test that needs the status or the raw text uses postText.
    Json post(const std::string& script, const Json& body) { return postText(script, body.dump()).json; }

    Answer get(const std::string& url) {
        const std::string base = server_->baseUrl();
        // The address must begin with this server's own base, which is cut off because the client
        // wants only the path.
        EXPECT_EQ(url.rfind(base, 0), 0u) << url;
        auto c = client();
        return answer(c.Get(url.substr(base.size()).c_str()));
    }

    Answer put(const std::string& url, const std::string& bytes, const std::string& type = "png") {
        const std::string base = server_->baseUrl();
        auto c = client();
        return answer(c.Put(url.substr(base.size()).c_str(), bytes, type.c_str()));
    }

    // The default key is the one startServer sets; a test passes another to be refused.
    Answer admin(const std::string& what, const Json& body, const std::string& key = "test-admin-key") {
        auto c = client();
        httplib::Headers h{{"X-Admin-Key", key}};
        return answer(c.Post(("/admin/" + what).c_str(), h, body.dump(), "application/json"));
    }

    // The app's password login: the password goes as its MD5 text.
    Json login(const std::string& account, const std::string& password, bool resetLimit = false) {
        Json body{{"account", account}, {"password", devserver::md5Hex(password)}, {"key", "e_lumora_login"}};
        // The data member is left out altogether unless the reset is asked for.
        if (resetLimit) body["data"] = Json{{"is_reset_limit", true}};
        return post("login.php", body);
    }

    std::string tokenOf(const std::string& account, const std::string& password) {
        Json r = login(account, password);
        EXPECT_TRUE(r.contains("data") && r["data"].contains("access_token")) << r.dump();
        // A refused login is reported above and, if its reply has a data object, gives an empty
        // token.
        return r["data"].value("access_token", "");
    }

    // A role action: "action" and "access_token" first, then the members.
    Json role(const std::string& script, const std::string& action, const std::string& token, const Json& members = Json::object()) {
        Json body{{"action", action}, {"access_token", token}};
        // Members are written last, so one named "action" or "access_token" replaces the value
        // given above.
        for (auto& [k, v] : members.items()) body[k] = v;
        return post(script, body);
    }
    Json staff(const std::string& action, const std::string& token, const Json& members = Json::object()) {
        return role("e_lumora_app_staff.php", action, token, members);
    }
    Json parent(const std::string& action, const std::string& token, const Json& members = Json::object()) {
        return role("e_lumora_app_parent.php", action, token, members);
    }

    // Success codes come as texts and error codes as numbers; both become text here, so 20000 and
    // "20000" compare equal. A reply without a code gives an empty text.
    static std::string codeText(const Json& reply) {
        if (!reply.is_object() || !reply.contains("code")) return "";
        const Json& c = reply["code"];
        return c.is_string() ? c.get<std::string>() : c.dump();
    }

    // An error envelope: a numeric code and message texts in "en" and the Chinese locale.
    static void expectFailure(const Json& reply, int code) {
        // A fatal check here ends only this helper, and the calling test goes on.
        ASSERT_TRUE(reply.is_object()) << reply.dump();
        EXPECT_EQ(reply.value("code", 0), code) << reply.dump();
        ASSERT_TRUE(reply.contains("data") && reply["data"].is_object()) << reply.dump();
        EXPECT_TRUE(reply["data"].contains("en") && reply["data"]["en"].is_string()) << reply.dump();
        EXPECT_TRUE(reply["data"].contains("cn")) << reply.dump();
    }

    std::string dataDir_;
    std::string contentDir_;  // empty: the tree's content/
    std::atomic<std::int64_t> clock_{START};
    // Declared last so that it is destroyed first, while clock_, which its clock function reads,
    // still exists.
    std::unique_ptr<devserver::DevServer> server_;
};

}  // namespace devtest
