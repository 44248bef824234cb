/*
 * Decides whether a transfer may reach an address and shortens addresses for the log. For the
 * decision, libcurl's URL parser splits the address, and its scheme and host are compared in lower
 * case with a short list. Log text is cut by plain string searches instead, so it also works on an
 * address the parser would reject.
 */
#include "engine/net/UrlPolicy.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>

namespace engine::net {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Accepts exactly four dotted decimal parts with 127 first. A last part of 256 fails the range
// check, and 127.1 stops at two parts.
bool isIpv4Loopback(const std::string& host) {
    int parts = 0;
    std::size_t i = 0;
    int first = -1;
    while (i <= host.size()) {
        std::size_t j = host.find('.', i);
        if (j == std::string::npos) j = host.size();
        std::string part = host.substr(i, j - i);
        // The length limit comes before stoi, so the number cannot overflow. The empty check also
        // turns away doubled and trailing dots.
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit)) return false;
        int v = std::stoi(part);
        if (v > 255) return false;
        if (parts == 0) first = v;
        ++parts;
        i = j + 1;
        if (j == host.size()) break;
    }
    return parts == 4 && first == 127;
}

// Owns one libcurl URL handle for the length of a scope; h is null when curl_url() fails, so
// callers test it first. part() gives an empty string for a part the address lacks.
struct CurlUrl {
    CURLU* h = curl_url();
    ~CurlUrl() { curl_url_cleanup(h); }
    std::string part(CURLUPart what) const {
        char* out = nullptr;
        if (curl_url_get(h, what, &out, 0) != CURLUE_OK || !out) return {};
        std::string s(out);
        curl_free(out);
        return s;
    }
};

}  // namespace

bool isLoopbackHost(const std::string& rawHost) {
    std::string host = lower(rawHost);
    return host == "localhost" || host == "[::1]" || host == "::1" || isIpv4Loopback(host);
}

bool isLoopbackAddress(const std::string& url) {
    CurlUrl u;
    if (!u.h || curl_url_set(u.h, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return false;
    return isLoopbackHost(u.part(CURLUPART_HOST));
}

bool addressAllowed(const std::string& url, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    CurlUrl u;
    if (!u.h) return refuse("Refused address: cannot parse it");
    // Unknown schemes must parse too, so that they are refused by name rather than as unreadable.
    if (curl_url_set(u.h, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return refuse("Refused address: not a valid absolute address");
    std::string scheme = lower(u.part(CURLUPART_SCHEME));
    if (scheme != "http" && scheme != "https") return refuse("Refused address: only http and https are allowed");
    std::string host = u.part(CURLUPART_HOST);
    if (host.empty()) return refuse("Refused address: no host");
    if (scheme == "http" && !isLoopbackHost(host))
        return refuse("Refused address: plain http is allowed only to this machine, use https");
    return true;
}

std::string urlForLog(const std::string& url) {
    std::string out = url.substr(0, url.find_first_of("?#"));
    // Drop "user:password@" from the authority.
    std::size_t scheme = out.find("://");
    std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    std::size_t end = out.find('/', start);
    if (end == std::string::npos) end = out.size();
    // Searching backwards from the first slash finds the last @ of the authority and leaves the
    // path alone: u:p@host/a@b becomes host/a@b.
    std::size_t at = out.rfind('@', end);
    if (at != std::string::npos && at >= start) out.erase(start, at + 1 - start);
    return out;
}

std::string downloadErrorLine(const std::string& errorText, const std::string& url) {
    return "Error: " + errorText + "@" + urlForLog(url);
}

}  // namespace engine::net
