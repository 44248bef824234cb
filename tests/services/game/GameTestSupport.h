#pragma once
// Shared by the game service tests: a loopback server that records request bodies and answers
// scripts and file addresses as the test sets them, and a booted engine pointed at it.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "engine/io/Json.h"
#include "engine/platform/AppInfo.h"
#include "engine/testing/TestEngine.h"
#include "services/ConfigService.h"
#include "services/GameService.h"
#include "services/HttpService.h"
#include "support/Pump.h"

namespace gametest {

struct Answer {
    int status = 200;
    std::string body;
    std::string type = "application/json";
};

class RecordingServer {
public:
    RecordingServer() {
        server_.Post(R"(/php/api/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> l(m_);
            std::string script = req.matches[1];
            requests.push_back({script, req.body});
            auto it = scripts_.find(script);
            Answer a = it != scripts_.end() ? it->second : Answer{200, R"({"code":"20000","data":[]})"};
            res.status = a.status;
            res.set_content(a.body, a.type);
        });
        server_.Get(R"(/files/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> l(m_);
            std::string name = req.matches[1];
            ++fileGets[name];
            auto it = files_.find(name);
            if (it == files_.end()) {
                res.status = 404;
                return;
            }
            res.status = it->second.status;
            res.set_content(it->second.body, it->second.type);
        });
        // One request per connection, so that stopping never waits out a kept-alive socket.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the listen loop has begun would be lost and join() would hang.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RecordingServer() {
        server_.stop();
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string fileUrl(const std::string& name) const { return base() + "/files/" + name; }

    void answer(const std::string& script, const std::string& body, int status = 200) {
        std::lock_guard<std::mutex> l(m_);
        scripts_[script] = {status, body};
    }
    void file(const std::string& name, std::string bytes, int status = 200, std::string type = "application/zip") {
        std::lock_guard<std::mutex> l(m_);
        files_[name] = {status, std::move(bytes), std::move(type)};
    }
    int gets(const std::string& name) {
        std::lock_guard<std::mutex> l(m_);
        return fileGets[name];
    }
    std::size_t requestCount() {
        std::lock_guard<std::mutex> l(m_);
        return requests.size();
    }
    // The last body posted to a script, parsed.
    std::optional<engine::Json> lastBody(const std::string& script) {
        std::lock_guard<std::mutex> l(m_);
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if (it->first == script) return engine::parseJson(it->second);
        return std::nullopt;
    }

    std::vector<std::pair<std::string, std::string>> requests;  // script, body
    std::map<std::string, int> fileGets;

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::map<std::string, Answer> scripts_;
    std::map<std::string, Answer> files_;
};

// A fresh run: services forgotten, the transport's rules reset, the server address set.
class GameServiceTest : public ::testing::Test {
protected:
    GameServiceTest() {
        resetSingletonsForTests();
        HttpService::resetForTests();
        ConfigService::setServerAddress(server.base());
    }
    ~GameServiceTest() override {
        engine::setPlatformKindOverride(std::nullopt);
        ConfigService::setServerAddress(ConfigService::DEFAULT_SERVER_ADDRESS);
    }
    GameService& game() {
        auto* g = GameService::Instance();
        EXPECT_NE(g, nullptr);
        return *g;
    }

    engine::testkit::TestEngine te;
    RecordingServer server;
};

}  // namespace gametest
