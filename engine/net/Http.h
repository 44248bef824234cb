#pragma once
// Plain records of one HTTP exchange: what is asked, what came back, and the limits every transfer
// runs under. Shared by the client, its transports and the services that wrap them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

using Bytes = std::vector<std::uint8_t>;
using Header = std::pair<std::string, std::string>;

enum class HttpMethod { Get, Post, Put };

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<Header> headers;  // sent as given ("Content-Type", "png")
    Bytes body;                   // POST and PUT only
};

enum class HttpOutcome {
    Success,          // a reply with a status below 400
    ConnectionError,  // no reply at all: refused, timed out, stalled, refused address, size cap
    ProtocolError,    // a reply with a status of 400 or more; its body is kept
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::ConnectionError;
    long status = 0;  // 0 when no reply came
    // Empty on success; the transport's own text for a connection error; the status line
    // ("HTTP/1.1 500 Internal Server Error") for a protocol error.
    std::string error;
    Bytes body;

    bool ok() const { return outcome == HttpOutcome::Success; }
    std::string text() const { return std::string(body.begin(), body.end()); }
};

// Every transfer runs under these. There is deliberately no total time limit: a slow but moving
// download is fine, a silent one is cut by the low-speed abort.
struct HttpLimits {
    long connectTimeoutSeconds = 30;
    long lowSpeedBytesPerSecond = 1;  // below this for lowSpeedSeconds: the transfer fails
    long lowSpeedSeconds = 60;
    std::uint64_t maxDownloadBytes = 512ull * 1024 * 1024;
    int maxRedirects = 5;
};

const char* methodName(HttpMethod method);
// The standard reason phrase of a status ("Internal Server Error"), or "" for an unknown one.
const char* reasonPhrase(long status);
// "HTTP/1.1 500 Internal Server Error"; used where a transport has no status line of its own.
std::string statusLine(long status, const std::string& version = "HTTP/1.1");

// Error texts of our own making, kept in one place so tests and services can compare them.
inline constexpr const char* kSizeCapText = "Maximum file size exceeded";
inline constexpr const char* kCancelledText = "Request cancelled";

}  // namespace engine::net
