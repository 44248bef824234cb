// The HTTP transport of the app: libcurl's multi interface, moved on by poll() once per frame, so
// the engine never starts a thread for the network (curl's resolver may use one of its own).
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <strings.h>

#include "engine/core/Log.h"
#include "engine/net/HttpTransport.h"
#include "engine/net/UrlPolicy.h"

namespace engine::net {

namespace {

// curl's global setup must precede its other calls and run once per process, however many
// transports are constructed.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The statuses finish() follows; others below 400, such as 304, end as ordinary replies.
bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request across all its redirect legs. curl holds bare pointers to this object and its error
// buffer, so it must not move while easy exists.
struct Transfer {
    HttpTransport::Id id = 0;
    HttpRequest request;  // the current leg: method, address and body change on redirects
    HttpLimits limits;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    Bytes received;
    std::string statusLine;
    // Set by onWrite() before it aborts, so that finish() can tell the size cap from other write
    // errors.
    bool overCap = false;
    int redirects = 0;
    HttpTransport::Progress progress;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() { release(); }
    // The easy handle goes first because it still points at the header list, which curl does not
    // copy. It must already be out of the multi handle.
    void release() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
        easy = nullptr;
        headers = nullptr;
    }
};

// Returning fewer bytes than were offered makes curl fail the transfer. With a cap of 10 and 8
// bytes held, a chunk of 2 fits exactly, while a chunk of 3 is refused whole.
size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Content-Length is checked by curl itself; this catches replies that do not announce one.
    if (t->received.size() + n > t->limits.maxDownloadBytes) {
        t->overCap = true;
        return 0;
    }
    if (t->received.empty() && t->received.capacity() == 0) {
        // Grow once to the announced size instead of doubling through a large download (each
        // doubling copies everything so far inside one frame).
        curl_off_t announced = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // The size stays -1 when the server announces none; the vector then grows as data arrives.
        if (announced > 0 && std::uint64_t(announced) <= t->limits.maxDownloadBytes)
            t->received.reserve(static_cast<std::size_t>(announced));
    }
    t->received.insert(t->received.end(), data, data + n);
    return n;
}

// curl passes one header line per call, without a terminating zero. Trailing spaces are trimmed
// because finish() looks for a second space to detect a reason phrase.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
    // Every response (100 Continue, then the real one) starts with its status line; keep the last.
    if (line.rfind("HTTP/", 0) == 0) t->statusLine = line;
    return n;
}

// Totals are 0 while unknown. Returning anything but 0 would normally abort the transfer.
int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* t = static_cast<Transfer*>(user);
    t->progress.expected = std::uint64_t(std::max<curl_off_t>(dlTotal, 0));
    t->progress.received = std::uint64_t(std::max<curl_off_t>(dlNow, 0));
    t->progress.toSend = std::uint64_t(std::max<curl_off_t>(ulTotal, 0));
    t->progress.sent = std::uint64_t(std::max<curl_off_t>(ulNow, 0));
    return 0;
}

// Owns the multi handle and its transfers. An entry keeps its id from start() through every
// redirect until poll() reports it or cancel() drops it. There is no locking, so calls must not
// overlap.
class CurlTransport final : public HttpTransport {
public:
    CurlTransport() {
        globalInit();
        multi_ = curl_multi_init();
    }
    // Easy handles have to leave the multi handle before either side is cleaned up. Unfinished
    // transfers end without a completion.
    ~CurlTransport() override {
        for (auto& [id, t] : transfers_)
            if (t->easy) curl_multi_remove_handle(multi_, t->easy);
        transfers_.clear();
        curl_multi_cleanup(multi_);
    }

    // This only sets the transfer up; the network work happens in poll(). The caller gets an id
    // even when launching fails.
    Id start(const HttpRequest& request, const HttpLimits& limits) override {
        auto t = std::make_unique<Transfer>();
        t->id = nextId_++;
        t->request = request;
        t->limits = limits;
        Id id = t->id;
        if (!launch(*t)) {
            // Reported on the next poll, like every other ending.
            failed_.push_back({id, connectionError("Cannot start the request")});
            return id;
        }
        // Moving the unique_ptr leaves the Transfer at its address, so the pointers launch() gave
        // to curl stay valid.
        transfers_[id] = std::move(t);
        return id;
    }

    // No completion follows for this id. An unknown id is ignored, and a launch failure still
    // waiting for poll() is dropped too.
    void cancel(Id id) override {
        auto it = transfers_.find(id);
        if (it != transfers_.end()) {
            curl_multi_remove_handle(multi_, it->second->easy);
            transfers_.erase(it);
        }
        failed_.erase(std::remove_if(failed_.begin(), failed_.end(), [&](auto& c) { return c.id == id; }),
                      failed_.end());
    }

    std::vector<Completion> poll() override {
        std::vector<Completion> done;
        done.swap(failed_);
        if (transfers_.empty()) return done;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t) continue;
            // Read the code now: removing the handle invalidates msg.
            CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi_, t->easy);
            // Without a result, finish() has already added the next leg under the same id, so the
            // entry stays for later polls.
            if (auto result = finish(*t, code)) {
                done.push_back({t->id, std::move(*result)});
                transfers_.erase(t->id);
            }
        }
        return done;
    }

    Progress progress(Id id) const override {
        auto it = transfers_.find(id);
        return it == transfers_.end() ? Progress{} : it->second->progress;
    }

    // Only waits; poll() must still be called to move transfers on. A negative timeout counts as
    // 0.
    void wait(int timeoutMs) override {
        curl_multi_poll(multi_, nullptr, 0, std::max(timeoutMs, 0), nullptr);
    }

private:
    static HttpResult connectionError(std::string text) {
        HttpResult r;
        r.outcome = HttpOutcome::ConnectionError;
        r.error = std::move(text);
        return r;
    }

    // Starts one leg, the first or a redirect's. A fresh easy handle keeps options of the previous
    // leg, such as a custom PUT verb, from leaking into this one. On failure the handle stays in t
    // and is freed with it.
    bool launch(Transfer& t) {
        t.release();
        t.received.clear();
        t.statusLine.clear();
        t.progress = {};
        t.errorText[0] = 0;
        CURL* e = t.easy = curl_easy_init();
        if (!e) return false;
        const HttpRequest& r = t.request;
        // Lets poll() get from a finished easy handle back to its Transfer.
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed by finish(), so every hop passes the address policy.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // A proxy from the environment never sees requests to this machine.
        if (isLoopbackAddress(r.url)) curl_easy_setopt(e, CURLOPT_PROXY, "");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, t.limits.connectTimeoutSeconds);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, t.limits.lowSpeedBytesPerSecond);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, t.limits.lowSpeedSeconds);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.limits.maxDownloadBytes));
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        // curl calls the progress function only when this is off.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        switch (r.method) {
            case HttpMethod::Get: curl_easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
            // PUT is sent as a POST with the verb replaced, so both share the in-memory body
            // below.
            case HttpMethod::Put: curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT"); [[fallthrough]];
            case HttpMethod::Post:
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
                // curl keeps this pointer instead of copying, so the body must stay unchanged
                // until the leg ends. An empty vector may give null, which would make curl ask a
                // read callback for the data; "" avoids that.
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.empty() ? "" : (const char*)r.body.data());
                break;
        }
        // No "Expect: 100-continue" round trip before a body.
        t.headers = curl_slist_append(t.headers, "Expect:");
        for (const auto& [name, value] : r.headers) {
            // curl takes "Name:" without a value as an order to drop the header; "Name;" sends it
            // empty.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t.headers = curl_slist_append(t.headers, line.c_str());
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        return curl_multi_add_handle(multi_, e) == CURLM_OK;
    }

    // The result of a finished leg, or none when the transfer goes on to a redirect's target.
    std::optional<HttpResult> finish(Transfer& t, CURLcode code) {
        if (code != CURLE_OK) {
            if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) return connectionError(kSizeCapText);
            // The buffer holds the more specific message, but curl may leave it empty.
            return connectionError(t.errorText[0] ? t.errorText : curl_easy_strerror(code));
        }
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        // curl resolves a relative Location against the current address, so this is the absolute
        // target.
        curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
        if (isRedirect(status) && location && *location) {
            // With a limit of 5, five redirects are followed and the sixth ends the request.
            if (t.redirects >= t.limits.maxRedirects) return connectionError("Too many redirects");
            std::string why;
            // Copied because location belongs to the easy handle, which launch() frees.
            std::string target = location;
            if (!addressAllowed(target, &why)) {
                engine::warning("HTTP redirect refused: " + why + " (" + urlForLog(target) + ")");
                return connectionError("Redirect refused. " + why);
            }
            ++t.redirects;
            HttpRequest& r = t.request;
            r.url = target;
            // 303 turns every method but GET into GET; 301 and 302 do so only for POST. A PUT
            // answered with 302 is repeated as PUT, and 307 and 308 keep both method and body.
            bool toGet = status == 303 ? r.method != HttpMethod::Get : (status == 301 || status == 302) && r.method == HttpMethod::Post;
            if (toGet) {
                r.method = HttpMethod::Get;
                r.body.clear();
                // Content-Type described the body just dropped. Header names compare without
                // regard to case.
                r.headers.erase(std::remove_if(r.headers.begin(), r.headers.end(),
                                               [](const Header& h) { return strcasecmp(h.first.c_str(), "Content-Type") == 0; }),
                                r.headers.end());
            }
            if (!launch(t)) return connectionError("Cannot follow the redirect");
            return std::nullopt;
        }
        HttpResult result;
        result.status = status;
        result.body = std::move(t.received);
        if (status >= 400) {
            result.outcome = HttpOutcome::ProtocolError;
            // HTTP/2 status lines carry no reason phrase; give the standard one.
            std::string line = t.statusLine;
            std::size_t sp = line.find(' ');
            std::string version = sp == std::string::npos ? "HTTP/1.1" : line.substr(0, sp);
            // "HTTP/1.1 404 Not Found" has a second space and is used as it is. "HTTP/2 404" has
            // none, so the text is built from the status and "HTTP/2".
            bool hasReason = sp != std::string::npos && line.find(' ', sp + 1) != std::string::npos;
            result.error = hasReason ? line : statusLine(status, version);
        } else {
            result.outcome = HttpOutcome::Success;
        }
        return result;
    }

    CURLM* multi_ = nullptr;
    Id nextId_ = 1;
    std::map<Id, std::unique_ptr<Transfer>> transfers_;
    // Requests that could not be launched, handed out by the next poll() even when no transfer is
    // running.
    std::vector<Completion> failed_;
};

}  // namespace

std::unique_ptr<HttpTransport> makeCurlTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace engine::net
