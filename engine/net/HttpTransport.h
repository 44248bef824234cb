#pragma once
// What the HTTP client needs from a transport: start a transfer, move every transfer on without
// blocking, report the ones that ended. The app runs the curl backend; tests may script a fake.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/net/Http.h"

namespace engine::net {

class HttpTransport {
public:
    using Id = std::uint64_t;

    struct Progress {
        std::uint64_t received = 0, expected = 0;  // expected 0: not known (yet)
        std::uint64_t sent = 0, toSend = 0;
    };
    struct Completion {
        Id id;
        HttpResult result;
    };

    virtual ~HttpTransport() = default;

    // The address has already passed the client's address policy. Never completes inside start.
    virtual Id start(const HttpRequest& request, const HttpLimits& limits) = 0;
    // Drops a transfer; it is never reported.
    virtual void cancel(Id id) = 0;
    // Does whatever work is ready, never blocks, and returns the transfers that ended.
    virtual std::vector<Completion> poll() = 0;
    virtual Progress progress(Id id) const = 0;
    // Blocks up to timeoutMs or until there is network activity (tools and tests, never a frame).
    virtual void wait(int timeoutMs) = 0;
};

std::unique_ptr<HttpTransport> makeCurlTransport();

}  // namespace engine::net
