/*
 * Gives login tests an app whose web requests end at a server inside the test process. A test sets
 * replies, opens a scene, clicks through the driver, and then pumps until a condition holds, since
 * the answers arrive from the server's own threads. Requests pass through handlers that record
 * them and look up the reply under one mutex, and the test reads copies of those records. The app
 * fixture points the configuration at the server's address before any scene is opened, and undoes
 * its global hooks when it ends.
 */
#pragma once
// A headless app with the start-up and login scenes registered against a fake web service on
// loopback: it records every script request (by its "action" or "key", or the script's name for
// the version check), answers from a table of replies, and serves package files that can be made
// to fail a number of times first. The scenes these screens lead to are empty arrival scenes.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/io/Json.h"
#include "engine/io/Settings.h"
#include "engine/platform/SecretStore.h"
#include "engine/platform/UrlOpener.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTestDriver.h"
#include "scenes/login/LoginScenes.h"
#include "scenes/shell/ShellWidgets.h"
#include "services/ConfigService.h"
#include "services/HttpService.h"
#include "services/Singleton.h"
#include "services/UserService.h"
#include "support/Pump.h"

namespace logintest {

using engine::Json;

// Handlers run on server threads while the test thread sets replies and reads results, so the
// shared tables are touched under m_. A script without a set reply gets a success code with an
// empty list, so a test needs to name just the replies it cares about.
class FakeService {
public:
    // name is the key the reply was looked up by. body is the parsed JSON, or nlohmann's discarded
    // value when the request was not valid JSON.
    struct Request {
        std::string name;
        Json body;
    };

    FakeService() {
        server_.Post(R"(/php/api/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            // Parsing with exceptions off returns a discarded value for bad input. That is not an
            // object, so the name taken from the path stays.
            Json body = Json::parse(req.body, nullptr, false);
            std::string name = req.matches[1];
            // "action" wins over "key", and "key" over the path. A body of
            // {"key":"send_login_otp_sms"} is filed under that name, whichever script it was
            // posted to.
            if (body.is_object()) name = body.value("action", body.value("key", name));
            std::function<std::string(const Json&)> answer;
            {
                std::lock_guard<std::mutex> l(m_);
                requests_.push_back({name, body});
                auto it = replies_.find(name);
                // The function is copied under the lock and called after it is released. An answer
                // can therefore use this class's own locking methods, such as count(), without
                // deadlocking on m_.
                if (it != replies_.end()) answer = it->second;
            }
            res.set_content(answer ? answer(body) : R"({"code":"20000","data":[]})", "application/json");
        });
        server_.Get(R"(/files/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            // A unique_lock is needed because wait_for gives the mutex up while it waits;
            // otherwise hold(false) could not get in to end the wait.
            std::unique_lock<std::mutex> l(m_);
            // A held download waits (a bounded while) until the test lets it go.
            released_.wait_for(l, std::chrono::seconds(5), [this] { return !holding_; });
            // Counts downloads after the wait and before the lookup, so failed and unknown paths
            // are included but a held one is not yet.
            ++gets_;
            auto it = files_.find(req.matches[1]);
            // With failFirst = 2 the first two requests get status 500 and the third gets the
            // bytes. An unknown path gets 500 each time.
            if (it == files_.end() || it->second.failuresLeft > 0) {
                if (it != files_.end()) --it->second.failuresLeft;
                res.status = 500;
                return;
            }
            res.set_content(std::string(it->second.bytes.begin(), it->second.bytes.end()), "application/zip");
        });
        server_.set_keep_alive_max_count(1);  // stopping never waits out a kept-alive socket
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The port is already fixed here, so address() is valid as soon as the constructor ends.
        // The loop below holds the constructor until the server runs, so a quick destructor does
        // not ask it to stop before it has begun.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeService() {
        // A held download is let go first, or stopping could wait for its five seconds to run out.
        // The thread is joined before the members it uses are destroyed.
        hold(false);
        server_.stop();
        thread_.join();
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    void reply(const std::string& name, const std::string& body) {
        reply(name, [body](const Json&) { return body; });
    }
    // A later reply for the same name replaces the earlier one and applies from the next request
    // on, which lets one test go through several answers.
    void reply(const std::string& name, std::function<std::string(const Json&)> answer) {
        std::lock_guard<std::mutex> l(m_);
        replies_[name] = std::move(answer);
    }
    // Setting a path again replaces the bytes and starts its failure count afresh.
    void file(const std::string& path, std::vector<std::uint8_t> bytes, int failFirst = 0) {
        std::lock_guard<std::mutex> l(m_);
        files_[path] = {std::move(bytes), failFirst};
    }
    // Returns copies in order of arrival, so the caller can read them without the lock while more
    // requests come in.
    std::vector<Request> requests(const std::string& name) {
        std::lock_guard<std::mutex> l(m_);
        std::vector<Request> out;
        for (auto& r : requests_)
            if (r.name == name) out.push_back(r);
        return out;
    }
    std::size_t count(const std::string& name) { return requests(name).size(); }
    void hold(bool on) {
        {
            std::lock_guard<std::mutex> l(m_);
            holding_ = on;
        }
        // Notified after the lock is released, so a woken download can take the mutex at once.
        released_.notify_all();
    }
    int fileGets() {
        std::lock_guard<std::mutex> l(m_);
        return gets_;
    }

private:
    struct File {
        std::vector<std::uint8_t> bytes;
        int failuresLeft = 0;
    };
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Guards holding_, replies_, files_, requests_ and gets_. The port and the thread are set in
    // the constructor and need no lock.
    std::mutex m_;
    std::condition_variable released_;
    bool holding_ = false;
    std::map<std::string, std::function<std::string(const Json&)>> replies_;
    std::map<std::string, File> files_;
    std::vector<Request> requests_;
    int gets_ = 0;
};

// The arrival scenes: each holds one object named "Arrived <scene>".
inline void registerArrival(const std::string& scene) {
    // The name is captured by value because the registered function outlives this call and its
    // argument.
    engine::SceneManager::registerScene(scene, [scene](engine::Scene& s) { s.create("Arrived " + scene); });
}

// Starts each test from clean process-wide state. The members exist before the constructor's body
// runs, so the server already has an address when the configuration is pointed at it.
class LoginAppTest : public ::testing::Test {
protected:
    LoginAppTest() {
        // State left by an earlier test goes first; clearing it after the set-up below would undo
        // that set-up.
        resetSingletonsForTests();
        HttpService::resetForTests();
        engine::Input::reset();
        engine::EventSystem::resetPointers();
        ConfigService::setServerAddress(server.address());
        secrets = std::make_shared<engine::MemorySecretStore>();
        // Tokens go to a store in memory, so a test neither reads nor changes the secrets of the
        // machine it runs on.
        if (auto* users = UserService::Instance()) users->useSecretStore(secrets);
        engine::setUrlOpener(&urls);
        shell::registerShellWidgetTemplates();
        registerStartupAndLoginScenes();
        for (const char* s : {"Main Menu", "School Zone", "AssignLessonScene"}) registerArrival(s);
        // The global package is current unless a test says otherwise, so its toast stays away.
        engine::Settings::setString(ConfigService::GLOBAL_PACKAGE_PREF_KEY, R"({"version":1})");
        // The reply names version 1, the same as the version stored above, so the check finds
        // nothing newer to fetch.
        server.reply("get_global_pack_info",
                     R"({"code":"20000","data":{"url":")" + server.address() + R"(/files/global.zip","version":1}})");
    }
    ~LoginAppTest() override {
        // The opener points at the urls member, so it is cleared here, before that member is
        // destroyed.
        engine::setUrlOpener(nullptr);
        engine::Input::reset();
        ConfigService::setServerAddress(ConfigService::DEFAULT_SERVER_ADDRESS);
    }

    // Returns false when the scene cannot be loaded; otherwise runs one frame so the scene has
    // been updated once before the test touches it.
    bool open(const std::string& scene) {
        if (!te.load(scene)) return false;
        te.frames(1);
        return true;
    }
    bool until(const std::function<bool()>& pred, double seconds = 10.0) { return testsupport::pump(pred, seconds); }
    bool arriveAt(const std::string& scene) {
        return until([&] { return engine::SceneManager::activeSceneName() == scene; });
    }
    // A missing toast and an empty one both read as "", so toastSays("") would succeed with no
    // toast on screen.
    std::string toastText() { return driver.textOf("ToastMessage(Clone)/Text").value_or(""); }
    bool toastSays(const std::string& message) {
        return until([&] { return toastText() == message; });
    }
    bool active(const std::string& name) { return driver.isActive(name); }
    // Stores a logged-in user of that type as a login would have.
    void storeUser(int type) {
        // The type and the token are written first because loadUserData reads what is stored.
        engine::Settings::setInt("user_type_id", type);
        secrets->set(UserService::TOKEN_KEY, "stored-token");
        if (auto* users = UserService::Instance()) users->loadUserData();
    }

    // Declared first and so destroyed last: the engine and its scenes go away while the server can
    // still answer them.
    FakeService server;
    engine::testkit::TestEngine te;
    engine::UiTestDriver driver;
    engine::RecordingUrlOpener urls;
    std::shared_ptr<engine::MemorySecretStore> secrets;
};

}  // namespace logintest
