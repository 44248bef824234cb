#pragma once
// A scripted HTTP transport for tests of code above the client (services), so they run without a
// server: replies are chosen by method and address, every request is recorded, and a reply can be
// held back for a number of polls to test requests in flight. Never used by the app itself.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/HttpTransport.h"

namespace engine::net {

class FakeHttpTransport final : public HttpTransport {
public:
    struct Reply {
        long status = 200;
        std::string body;
        // Set: the request fails with this connection error text instead of getting a reply.
        std::optional<std::string> connectionError;
        int polls = 1;  // the reply arrives on this poll after the start (1: the next one)
    };
    using Handler = std::function<Reply(const HttpRequest&)>;

    static Reply ok(std::string body) { return Reply{200, std::move(body), std::nullopt, 1}; }
    static Reply status(long code, std::string body = "") { return Reply{code, std::move(body), std::nullopt, 1}; }
    static Reply fail(std::string text) { return Reply{0, "", std::move(text), 1}; }

    // Every request to exactly this method and address gets the reply (the latest rule wins).
    void on(HttpMethod method, const std::string& url, Reply reply);
    // Asked for every request that no rule matches; without one such a request fails with a
    // connection error naming no address.
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    const std::vector<HttpRequest>& requests() const { return requests_; }
    const HttpRequest* lastRequest() const { return requests_.empty() ? nullptr : &requests_.back(); }
    std::size_t inFlight() const { return pending_.size(); }

    Id start(const HttpRequest& request, const HttpLimits& limits) override;
    void cancel(Id id) override;
    std::vector<Completion> poll() override;
    Progress progress(Id id) const override;
    void wait(int timeoutMs) override;

private:
    struct Pending {
        Id id;
        int pollsLeft;
        HttpResult result;
    };
    std::map<std::pair<HttpMethod, std::string>, Reply> rules_;
    Handler handler_;
    std::vector<HttpRequest> requests_;
    std::vector<Pending> pending_;
    Id nextId_ = 1;
};

}  // namespace engine::net
