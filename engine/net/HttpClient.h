#pragma once
// The engine's HTTP client: many requests in flight over one transport, moved on by poll() once
// per frame (the shared client hooks itself into the frame loop), no threads of our own.
//
//   auto req = HttpClient::shared().postJson(url, body.dump(), [](const HttpResult& r) { ... });
//   co_await req;   // or: wait for req->isDone() and read req->result()
//
// Every address passes the address policy first (UrlPolicy.h); a refused one ends as a
// connection error without reaching the network.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Async.h"
#include "engine/net/Http.h"
#include "engine/net/HttpTransport.h"

namespace engine::net {

using HttpCallback = std::function<void(const HttpResult&)>;

struct HttpClientCore;

// One request. Its callback is called exactly once: from poll() when the request ends, or at
// once when it is cancelled (by cancel(), a transport swap or the client's end).
class HttpRequestHandle final : public AsyncOperation {
public:
    bool isDone() const override { return done_; }
    float progress() const override;   // 0 to 1: the download's share once its size is known
    const HttpResult& result() const { return result_; }  // meaningful once isDone()
    // Moves the body out of a finished request (a large download is not copied again).
    Bytes takeBody() { return std::move(result_.body); }
    const std::string& url() const { return url_; }
    void cancel();

private:
    friend struct HttpClientCore;
    friend class HttpClient;
    std::weak_ptr<HttpClientCore> core_;
    HttpTransport::Id id_ = 0;
    std::string url_;
    HttpCallback callback_;
    HttpResult result_;
    bool done_ = false;
};

using HttpRequestPtr = std::shared_ptr<HttpRequestHandle>;

class HttpClient {
public:
    explicit HttpClient(std::unique_ptr<HttpTransport> transport = makeCurlTransport());
    ~HttpClient();  // requests still in flight end as cancelled
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The app's client (curl), polled by a BeginFrame hook named "http". Lives for the whole run.
    static HttpClient& shared();

    HttpRequestPtr send(HttpRequest request, HttpCallback done = {});
    HttpRequestPtr get(const std::string& url, HttpCallback done = {});
    // The UTF-8 bytes of jsonText with "Content-Type: application/json".
    HttpRequestPtr postJson(const std::string& url, const std::string& jsonText, HttpCallback done = {});
    // contentType is sent as given, a media type or not ("png").
    HttpRequestPtr put(const std::string& url, Bytes body, const std::string& contentType, HttpCallback done = {});

    // Moves every request on and calls the callbacks of those that ended. Never blocks.
    void poll();
    // Blocks up to timeoutMs for network activity; for tools and tests that drive their own loop.
    void wait(int timeoutMs);
    void cancelAll();
    std::size_t inFlight() const;

    void setLimits(const HttpLimits& limits);
    const HttpLimits& limits() const;
    // Tests put a scripted transport in; requests in flight end as cancelled.
    void setTransport(std::unique_ptr<HttpTransport> transport);
    HttpTransport& transport();

private:
    std::shared_ptr<HttpClientCore> core_;
};

}  // namespace engine::net
