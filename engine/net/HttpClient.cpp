/*
 * Checks an address, hands the request to the transport and later matches completions to handles
 * by id. The state sits in a shared core: the client owns it, handles refer to it weakly, so a
 * handle may outlive its client. Each ending, whether reply, refusal or cancellation, goes through
 * complete(), which runs the callback on the calling thread. Requests are taken off the core's
 * lists before their callbacks run, because a callback may send or cancel others.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <exception>

#include "engine/core/FrameHooks.h"
#include "engine/core/Log.h"
#include "engine/net/UrlPolicy.h"

namespace engine::net {

struct HttpClientCore {
    std::unique_ptr<HttpTransport> transport;
    HttpLimits limits;
    std::map<HttpTransport::Id, HttpRequestPtr> active;
    std::vector<HttpRequestPtr> refused;  // ended before reaching the transport; reported on poll

    // done_ is set before the callback runs, so cancelling from inside it does nothing. The
    // callback is moved out so that whatever it captured is freed afterwards, even a pointer to
    // this very request. Exceptions stop here and are logged, so the remaining requests still
    // complete.
    static void complete(const HttpRequestPtr& req, HttpResult result) {
        if (req->done_) return;
        req->done_ = true;
        req->result_ = std::move(result);
        HttpCallback cb = std::move(req->callback_);
        req->callback_ = nullptr;
        if (!cb) return;
        try {
            cb(req->result_);
        } catch (const std::exception& e) {
            engine::error(std::string("HTTP callback failed: ") + e.what());
        } catch (...) {
            engine::error("HTTP callback failed");
        }
    }

    // The outcome is already ConnectionError by default.
    static HttpResult cancelled() {
        HttpResult r;
        r.error = kCancelledText;
        return r;
    }

    void cancel(const HttpRequestPtr& req) {
        if (req->done_) return;
        // A refused request keeps id 0 and is found in the other list instead.
        if (auto it = active.find(req->id_); it != active.end() && it->second == req) {
            transport->cancel(req->id_);
            active.erase(it);
        }
        std::erase(refused, req);
        complete(req, cancelled());
    }

    void cancelAll() {
        // Both lists are emptied first, so callbacks cannot disturb the loops below.
        auto pending = std::move(active);
        active.clear();
        auto early = std::move(refused);
        refused.clear();
        for (auto& [id, req] : pending) {
            transport->cancel(id);
            complete(req, cancelled());
        }
        for (auto& req : early) complete(req, cancelled());
    }
};

// The download's share counts once its size is known; before that, the upload's share until the
// first byte arrives. With 250 of 1000 bytes received this gives 0.25, and with neither size known
// 0.
float HttpRequestHandle::progress() const {
    if (done_) return 1.0f;
    auto core = core_.lock();
    if (!core) return 0.0f;
    auto p = core->transport->progress(id_);
    double f = 0.0;
    if (p.expected > 0)
        f = double(p.received) / double(p.expected);
    else if (p.toSend > 0 && p.received == 0)
        f = double(p.sent) / double(p.toSend);
    // 1 means ended; a finished body still waits for its completion.
    return float(std::min(f, 0.999));
}

void HttpRequestHandle::cancel() {
    auto core = core_.lock();
    if (!core || done_) return;
    // Take a reference of our own: the core lets go of its one while cancelling.
    HttpRequestPtr self;
    if (auto it = core->active.find(id_); it != core->active.end() && it->second.get() == this) self = it->second;
    for (auto& r : core->refused)
        if (r.get() == this) self = r;
    if (self) core->cancel(self);
}

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport) : core_(std::make_shared<HttpClientCore>()) {
    core_->transport = std::move(transport);
}

// Callbacks of unfinished requests run inside this destructor.
HttpClient::~HttpClient() { core_->cancelAll(); }

HttpClient& HttpClient::shared() {
    // Never destroyed: callbacks must not run during static destruction, after the services.
    static HttpClient* client = [] {
        auto* c = new HttpClient();
        // The hook's bare pointer stays valid because the client is never deleted.
        addFrameHook(FramePhase::BeginFrame, "http", [c] { c->poll(); });
        return c;
    }();
    return *client;
}

HttpRequestPtr HttpClient::send(HttpRequest request, HttpCallback done) {
    auto req = std::make_shared<HttpRequestHandle>();
    req->core_ = core_;
    req->url_ = request.url;
    req->callback_ = std::move(done);
    std::string why;
    if (!addressAllowed(request.url, &why)) {
        engine::error("HTTP request refused: " + why + " (" + urlForLog(request.url) + ")");
        // The request is not done yet: its callback waits for poll(), so the caller has the handle
        // before it runs.
        req->result_.error = why;  // handed over, with the outcome, on the next poll
        core_->refused.push_back(req);
        return req;
    }
    req->id_ = core_->transport->start(request, core_->limits);
    core_->active[req->id_] = req;
    return req;
}

HttpRequestPtr HttpClient::get(const std::string& url, HttpCallback done) {
    HttpRequest r;
    r.method = HttpMethod::Get;
    r.url = url;
    return send(std::move(r), std::move(done));
}

HttpRequestPtr HttpClient::postJson(const std::string& url, const std::string& jsonText, HttpCallback done) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = url;
    r.headers.push_back({"Content-Type", "application/json"});
    r.body.assign(jsonText.begin(), jsonText.end());
    return send(std::move(r), std::move(done));
}

HttpRequestPtr HttpClient::put(const std::string& url, Bytes body, const std::string& contentType, HttpCallback done) {
    HttpRequest r;
    r.method = HttpMethod::Put;
    r.url = url;
    r.headers.push_back({"Content-Type", contentType});
    r.body = std::move(body);
    return send(std::move(r), std::move(done));
}

void HttpClient::poll() {
    // Keep the core alive even if a callback drops the last reference to this client.
    auto core = core_;
    // A request refused while these callbacks run goes into the emptied list and is reported by
    // the next poll.
    auto early = std::move(core->refused);
    core->refused.clear();
    for (auto& req : early) {
        HttpResult r;
        r.outcome = HttpOutcome::ConnectionError;
        r.error = req->result_.error;
        HttpClientCore::complete(req, std::move(r));
    }
    if (core->active.empty()) return;
    for (auto& c : core->transport->poll()) {
        auto it = core->active.find(c.id);
        // A callback earlier in this loop may have cancelled this request, which then has already
        // ended.
        if (it == core->active.end()) continue;
        // Hold a reference, since erasing the entry may drop the last other one.
        auto req = it->second;
        core->active.erase(it);
        HttpClientCore::complete(req, std::move(c.result));
    }
}

void HttpClient::wait(int timeoutMs) { core_->transport->wait(timeoutMs); }
void HttpClient::cancelAll() { core_->cancelAll(); }
// Refused requests count until they are reported.
std::size_t HttpClient::inFlight() const { return core_->active.size() + core_->refused.size(); }
// Applies to requests sent from now on.
void HttpClient::setLimits(const HttpLimits& limits) { core_->limits = limits; }
const HttpLimits& HttpClient::limits() const { return core_->limits; }

void HttpClient::setTransport(std::unique_ptr<HttpTransport> transport) {
    // Must come before the swap: the active ids belong to the old transport, which has to be told
    // to drop them.
    core_->cancelAll();
    core_->transport = std::move(transport);
}

HttpTransport& HttpClient::transport() { return *core_->transport; }

}  // namespace engine::net
