#pragma once
// The local web service started in-process on a free port with a data folder of its own, for
// end-to-end checks of the real protocol and packages. The app's server address points at it
// while it lives.
#include <memory>
#include <string>

#include "devserver/DevServer.h"
#include "engine/io/Files.h"
#include "engine/net/HttpClient.h"
#include "engine/testing/TestEngine.h"
#include "services/ConfigService.h"

namespace testsupport {

class LocalWebService {
public:
    LocalWebService() {
        dataDir_ = engine::testkit::makeTempFolder("lumora-devserver");
        devserver::DevServerOptions o;
        o.dataDir = dataDir_;
        o.threads = 8;
        o.adminKey = "test-admin-key";
        server_ = std::make_unique<devserver::DevServer>(o);
        started_ = server_->start();
        if (started_) ConfigService::setServerAddress(server_->baseUrl());
    }
    ~LocalWebService() {
        // A fresh transport closes the kept-alive connections, so the server stops at once
        // instead of waiting them out.
        engine::net::HttpClient::shared().setTransport(engine::net::makeCurlTransport());
        server_.reset();
        ConfigService::setServerAddress(ConfigService::DEFAULT_SERVER_ADDRESS);
        engine::files::removeTree(dataDir_);
    }
    LocalWebService(const LocalWebService&) = delete;
    LocalWebService& operator=(const LocalWebService&) = delete;

    bool started() const { return started_; }
    devserver::DevServer& server() { return *server_; }

    // The next `count` requests to `target` ("files", a script name, "all") meet the fault;
    // a count of -1 keeps it until cleared.
    void fault(const std::string& target, devserver::FaultKind kind, int count = -1, int delayMs = 0) {
        devserver::Fault f;
        f.target = target;
        f.kind = kind;
        f.delayMs = delayMs;
        f.remaining = count;
        server_->faults().add(f);
    }

private:
    std::string dataDir_;
    std::unique_ptr<devserver::DevServer> server_;
    bool started_ = false;
};

}  // namespace testsupport
