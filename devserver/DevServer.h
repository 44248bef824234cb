#pragma once
// The local web service over HTTP on loopback: the server scripts under "/php/api/", package and
// worksheet-page downloads, worksheet uploads by PUT, and an admin endpoint for tests (faults,
// package versions, the offered app version, token expiry). Runs its own listening thread, so a
// test or a bench can start it in-process on a free port.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devserver/Faults.h"
#include "devserver/Protocol.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace devserver {

struct DevServerOptions {
    int port = 0;  // 0: pick a free port
    std::string dataDir;
    std::string contentDir = LUMORA_CONTENT_DIR;
    std::int64_t tokenTtlSeconds = 24 * 3600;
    int threads = 64;
    std::size_t maxJsonBody = 64 * 1024;
    std::size_t maxUpload = 8 * 1024 * 1024;
    std::vector<Fault> faults;
    std::string adminKey;  // empty: a random one, written to <dataDir>/admin.key
    bool verbose = false;  // one log line per request
    std::function<std::int64_t()> clock;
};

class DevServer {
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Opens the database, builds the packages, binds 127.0.0.1 and starts serving. False on failure.
    bool start();
    void stop();
    // Blocks until stop() is called from elsewhere.
    void wait();

    int port() const { return port_; }
    std::string baseUrl() const;  // "http://127.0.0.1:PORT"
    std::string apiUrl() const;   // baseUrl() + "/php/api/"
    const std::string& adminKey() const { return options_.adminKey; }

    Protocol& protocol() { return protocol_; }
    FaultInjector& faults() { return faults_; }

private:
    void routes();
    void postScript(const httplib::Request& req, httplib::Response& res);
    void getFile(const std::string& kind, const std::string& name, const httplib::Request& req, httplib::Response& res);
    void putUpload(const httplib::Request& req, httplib::Response& res);
    void admin(const httplib::Request& req, httplib::Response& res);
    // Applies a fault plan's change to a finished reply; false when the connection was dropped.
    bool applyFault(const FaultInjector::Plan& plan, const httplib::Request& req, httplib::Response& res);

    DevServerOptions options_;
    Protocol protocol_;
    FaultInjector faults_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace devserver
