/*
 * Gives the menu tests a web server on its own thread, builders for zip and PNG packages, and a
 * fixture that resets the process-wide services and points them at that server. A test sets
 * replies and files, opens a scene, taps through the driver and pumps frames until a condition
 * holds, because replies arrive while the engine runs. The handlers run on other threads than the
 * test, so the tables of replies, files, counts and requests share one mutex.
 */
#pragma once
// A headless app with the course menus registered against a fake web service on loopback: it
// records every script request (by its "action"), answers from a table of replies, and serves
// package archives that can be made to fail a number of times first. The scenes the menus lead
// to ("PreLoadingScene", "Reader Scene", "Free Storybooks Menu") are empty arrival scenes.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/io/Files.h"
#include "engine/io/ImageCodec.h"
#include "engine/io/Json.h"
#include "engine/io/Settings.h"
#include "engine/io/Zip.h"
#include "engine/platform/SecretStore.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiTestDriver.h"
#include "scenes/menus/MenuScenes.h"
#include "scenes/shell/ShellWidgets.h"
#include "services/ConfigService.h"
#include "services/GameService.h"
#include "services/HttpService.h"
#include "services/Singleton.h"
#include "services/UserService.h"
#include "support/Pump.h"

namespace menutest {

using engine::Json;
using Bytes = std::vector<std::uint8_t>;

// Listens from the end of its constructor until its destructor. Replies and files may be replaced
// in the middle of a test; the next request then sees the new entry, while recorded requests and
// download counts are kept.
class FakeService {
public:
    struct Request {
        std::string script;
        std::string action;
        Json body;
    };

    FakeService() {
        server_.Post(R"(/php/api/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            // Parsing without exceptions: a body that is no JSON gives a discarded value, which is
            // not an object, so the request is still recorded with an empty action.
            Json body = Json::parse(req.body, nullptr, false);
            std::string action = body.is_object() ? body.value("action", std::string()) : std::string();
            std::function<std::string(const Json&)> answer;
            {
                // The lock covers the record and the lookup. The answer is copied out and called
                // after the lock is released, so it could call this class's own locking methods
                // without a deadlock.
                std::lock_guard<std::mutex> l(m_);
                requests_.push_back({req.matches[1], action, body});
                auto it = replies_.find(action);
                if (it != replies_.end()) answer = it->second;
            }
            // An action without a reply gets a successful empty list, so a test need not prepare
            // requests it does not care about.
            res.set_content(answer ? answer(body) : R"({"code":"20000","data":[]})", "application/json");
        });
        server_.Get(R"(/files/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> l(m_);
            std::string name = req.matches[1];
            // Counted before the outcome is known, so failed downloads count as well: one failure
            // and one success make gets() return 2.
            ++gets_[name];
            auto it = files_.find(name);
            // An unknown name answers 500 at each request, a known one until its failures are used
            // up.
            if (it == files_.end() || it->second.failuresLeft > 0) {
                if (it != files_.end()) --it->second.failuresLeft;
                res.status = 500;
                return;
            }
            // Shared with the content provider, which runs after this handler has returned and
            // released the lock; by then the table entry may have been replaced.
            auto body = std::make_shared<std::string>(it->second.bytes.begin(), it->second.bytes.end());
            if (it->second.pauseMs <= 0) {
                res.set_content(*body, "application/zip");
                return;
            }
            // A slow download: the body comes in tenths with a pause before each.
            int pause = it->second.pauseMs;
            res.set_content_provider(body->size(), "application/zip",
                                     [body, pause](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                                         // The + 1 rounds the tenth up and keeps bodies shorter
                                         // than ten bytes moving. A body of 1000 bytes goes out as
                                         // nine pieces of 101 and a last one of 91.
                                         size_t n = std::min(body->size() - offset, body->size() / 10 + 1);
                                         return sink.write(body->data() + offset, n);
                                     });
        });
        server_.set_keep_alive_max_count(1);  // stopping never waits out a kept-alive socket
        // The system picks a free port, so test programs running side by side do not collide. It
        // is bound before the thread starts, so address() has its port from then on.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The wait below keeps the constructor from returning before the server runs, so neither a
        // first request nor an early stop can overtake the start.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeService() {
        // Stopping comes first: the thread stays in its listen call until then, and join() would
        // wait without end.
        server_.stop();
        thread_.join();
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string fileAddress(const std::string& name) const { return address() + "/files/" + name; }

    // Replies to an action: the envelope {"code": "20000", "data": data}, or a whole text.
    void replyData(const std::string& action, const Json& data) {
        Json reply = {{"code", "20000"}, {"data", data}};
        replyText(action, engine::jsonDump(reply));
    }
    void replyText(const std::string& action, const std::string& text) {
        std::lock_guard<std::mutex> l(m_);
        // The text is captured by value because the answer outlives this call. A later reply to
        // the same action replaces it.
        replies_[action] = [text](const Json&) { return text; };
    }
    // A package under /files/name; the first `failFirst` downloads answer 500.
    void file(const std::string& name, Bytes bytes, int failFirst = 0) {
        std::lock_guard<std::mutex> l(m_);
        // Setting a file again restarts its failure countdown but leaves its download count alone.
        files_[name] = {std::move(bytes), failFirst};
    }
    // A package that comes slowly: a tenth of it every pauseMs.
    void slowFile(const std::string& name, Bytes bytes, int pauseMs) {
        std::lock_guard<std::mutex> l(m_);
        files_[name] = {std::move(bytes), 0, pauseMs};
    }
    // Returns copies in order of arrival, so back() is the latest request and the result stays
    // valid while the server records more.
    std::vector<Request> requests(const std::string& action) {
        std::lock_guard<std::mutex> l(m_);
        std::vector<Request> out;
        for (auto& r : requests_)
            if (r.action == action) out.push_back(r);
        return out;
    }
    std::size_t count(const std::string& action) { return requests(action).size(); }
    int gets(const std::string& name) {
        std::lock_guard<std::mutex> l(m_);
        // A name that was not asked for yet gets a zero entry here, which is why the method is not
        // const.
        return gets_[name];
    }

private:
    // Filled by position in file() and slowFile(), so the order of the fields matters.
    struct File {
        Bytes bytes;
        int failuresLeft = 0;
        // Zero sends the body in one piece.
        int pauseMs = 0;
    };
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::map<std::string, std::function<std::string(const Json&)>> replies_;
    std::map<std::string, File> files_;
    std::map<std::string, int> gets_;
    std::vector<Request> requests_;
};

// A zip archive of the given entries.
inline Bytes zipOf(const std::vector<std::pair<std::string, Bytes>>& entries) {
    engine::zip::ZipWriter w;
    for (const auto& [name, data] : entries) w.addBytes(name, data);
    // An archive that could not be built becomes an empty byte list, not an error.
    return w.toBytes().value_or(Bytes{});
}
inline Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
// A plain PNG of a size.
inline Bytes pngOf(int width, int height) {
    engine::ImageData img;
    img.width = width;
    img.height = height;
    // The cast comes first so that the whole product is computed as size_t. An 8 x 6 picture takes
    // 192 bytes, each set to 200.
    img.rgba.assign(static_cast<std::size_t>(width) * height * 4, 200);
    return engine::encodePng(img).value_or(Bytes{});
}

// The name is captured by value because the builder runs later, when the scene is loaded.
inline void registerArrival(const std::string& scene) {
    engine::SceneManager::registerScene(scene, [scene](engine::Scene& s) { s.create("Arrived " + scene); });
}

// Engine, server and driver belong to one test, but the singletons and the server address belong
// to the process, so the constructor resets them and the destructor puts the address back.
class MenuTest : public ::testing::Test {
protected:
    MenuTest() {
        // The resets come before the set-up below, which would otherwise be applied to the
        // previous test's instances.
        resetSingletonsForTests();
        HttpService::resetForTests();
        engine::Input::reset();
        engine::EventSystem::resetPointers();
        ConfigService::setServerAddress(server.address());
        secrets = std::make_shared<engine::MemorySecretStore>();
        // Shared with the fixture, so storeUser() can place a token where the user service reads
        // it.
        if (auto* users = UserService::Instance()) users->useSecretStore(secrets);
        shell::registerShellWidgetTemplates();
        registerMenuScenes();
        for (const char* s : {kPreLoadingScene, kReaderScene, kFreeStorybooksMenuScene}) registerArrival(s);
    }
    ~MenuTest() override {
        engine::Input::reset();
        // The port dies with this test, so the address must not stay behind for the next one.
        ConfigService::setServerAddress(ConfigService::DEFAULT_SERVER_ADDRESS);
    }

    GameService& game() { return *GameService::Instance(); }
    bool open(const std::string& scene) {
        if (!te.load(scene)) return false;
        // One frame lets the new scene begin to run; tests that time an animation have to count
        // this frame.
        te.frames(1);
        return true;
    }
    bool until(const std::function<bool()>& pred, double seconds = 10.0) { return testsupport::pump(pred, seconds); }
    bool arriveAt(const std::string& scene) {
        // Scene changes follow replies from the service, so they are waited for while frames run.
        return until([&] { return engine::SceneManager::activeSceneName() == scene; });
    }
    std::string scene() const { return engine::SceneManager::activeSceneName(); }
    bool active(const std::string& name) { return driver.isActive(name); }
    std::string toastText() { return driver.textOf("ToastMessage(Clone)/Text").value_or(""); }
    std::string click(const std::string& name) { return driver.click(name); }
    // Stores a logged-in user of that type as a login would have.
    void storeUser(int type) {
        // The type lives in the settings and the token in the secret store; both must be in place
        // before loadUserData() reads them.
        engine::Settings::setInt("user_type_id", type);
        secrets->set(UserService::TOKEN_KEY, "stored-token");
        if (auto* users = UserService::Instance()) users->loadUserData();
    }
    // Names are appended directly, as in root() + "3", so the path has to end with a separator.
    static std::string root() { return GameService::getRootResourceFolderPath(); }

    // Declared before the engine: it is already listening when the constructor reads its address,
    // and it is destroyed after the engine that sends it requests.
    FakeService server;
    engine::testkit::TestEngine te;
    engine::UiTestDriver driver;
    std::shared_ptr<engine::MemorySecretStore> secrets;
    engine::LogCapture logs;
};

}  // namespace menutest
