/*
 * Sorts links into direct media addresses, YouTube video pages and everything else by taking them
 * apart as text, without any network access. split cuts a link into its parts, isMediaAddress and
 * youTubeVideoId judge those parts, and localResolution turns their verdicts into a result. The
 * local resolver answers with that result at once; the scripted one does so only when its table
 * has no entry for the link. WebVideoPlayer::resolveOnly passes a link to its resolver and turns
 * the answer into one of two events, unless the player has been destroyed by then.
 */
#include "engine/platform/WebVideo.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::string lower(std::string s) {
    // tolower is undefined for negative values, so the character goes through unsigned char first.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Parts {
    std::string scheme;  // lower case
    std::string host;    // lower case, without port and user
    std::string path;    // from the first '/' after the host, without query and fragment
    std::string query;
};

std::optional<Parts> split(const std::string& link) {
    // Spaces, control characters and bytes outside ASCII reject the whole link, so they must
    // arrive percent-encoded.
    for (unsigned char c : link)
        if (c <= 0x20 || c >= 0x7f) return std::nullopt;
    Parts p;
    auto sep = link.find("://");
    if (sep == std::string::npos) return std::nullopt;
    p.scheme = lower(link.substr(0, sep));
    std::string rest = link.substr(sep + 3);
    // The fragment is cut before the query is looked for, since a '?' behind the '#' belongs to
    // the fragment: "/a#b?c" has no query.
    if (auto hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
    if (auto q = rest.find('?'); q != std::string::npos) {
        p.query = rest.substr(q + 1);
        rest.resize(q);
    }
    auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    p.path = slash == std::string::npos ? "" : rest.substr(slash);
    // User info goes before the port because it may hold a colon itself: "u:p@host:80" becomes
    // "host:80" and then "host". Cutting at the first colon straight away would leave "u".
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    if (auto colon = authority.find(':'); colon != std::string::npos) authority.resize(colon);
    p.host = lower(authority);
    return p;
}

bool validId(const std::string& id) {
    return id.size() == 11 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '_' || c == '-';
           });
}

// Returns the first match as written, without percent-decoding, and "" for a missing as well as an
// empty value. For "v" in "list=a&v=b", the first pair fails, start moves to 7 and "v=b" gives
// "b".
std::string queryValue(const std::string& query, const std::string& name) {
    std::size_t start = 0;
    while (start < query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        // The '=' is part of the comparison, so that "v" does not match "vq=1".
        if (pair.compare(0, name.size() + 1, name + "=") == 0) return pair.substr(name.size() + 1);
        start = end + 1;
    }
    return "";
}

// With the prefix "/embed/", "/embed/ID/x" gives "ID". A path with another prefix gives "", which
// validId later refuses.
std::string firstSegmentAfter(const std::string& path, const std::string& prefix) {
    if (path.compare(0, prefix.size(), prefix) != 0) return "";
    std::string rest = path.substr(prefix.size());
    return rest.substr(0, rest.find('/'));
}

bool hasMediaExtension(const std::string& path) {
    static const char* exts[] = {".mp4", ".m4v", ".mov", ".webm", ".mkv", ".ogv", ".m3u8", ".mpd"};
    std::string p = lower(path);
    for (const char* e : exts) {
        std::string ext(e);
        // A file name must stand before the extension: "/a.mp4" passes, while ".mp4" fails on its
        // size and "/.mp4" on the slash before the dot.
        if (p.size() > ext.size() && p.compare(p.size() - ext.size(), ext.size(), ext) == 0 &&
            p[p.size() - ext.size() - 1] != '/')
            return true;
    }
    return false;
}

}  // namespace

bool isMediaAddress(const std::string& link) {
    // File paths bypass split, so they may contain spaces and non-ASCII characters that a web
    // address may not.
    if (!link.empty() && link[0] == '/') {
        std::string path = link.substr(0, link.find_first_of("?#"));
        return hasMediaExtension(path);
    }
    auto p = split(link);
    if (!p || p->host.empty()) return false;
    if (p->scheme != "http" && p->scheme != "https") return false;
    return hasMediaExtension(p->path);
}

std::optional<std::string> youTubeVideoId(const std::string& link) {
    auto p = split(link);
    if (!p || (p->scheme != "http" && p->scheme != "https")) return std::nullopt;
    std::string host = p->host;
    for (const char* sub : {"www.", "m.", "music."})
        if (host.rfind(sub, 0) == 0) host = host.substr(std::string(sub).size());
    std::string id;
    if (host == "youtu.be") {
        id = firstSegmentAfter(p->path, "/");
    } else if (host == "youtube.com" || host == "youtube-nocookie.com") {
        if (p->path == "/watch" || p->path == "/watch/") {
            id = queryValue(p->query, "v");
        } else {
            for (const char* prefix : {"/embed/", "/shorts/", "/v/", "/live/"}) {
                id = firstSegmentAfter(p->path, prefix);
                if (!id.empty()) break;
            }
        }
    }
    // An unknown host or path leaves id empty, so it is turned down here together with malformed
    // ids.
    if (!validId(id)) return std::nullopt;
    return id;
}

namespace {
VideoResolution localResolution(const std::string& link) {
    // Media is tested first, so a YouTube link whose path is "/embed/abcdefghijk/a.mp4" passes
    // both tests and counts as media.
    if (isMediaAddress(link)) return {VideoResolveStatus::Resolved, link, ""};
    if (isYouTubeLink(link)) return {VideoResolveStatus::Unavailable, "", "no video page resolver on this machine"};
    return {VideoResolveStatus::Invalid, "", "not a video link"};
}
}  // namespace

void LocalVideoLinkResolver::resolve(const std::string& link, Done done) {
    auto r = localResolution(link);
    if (!r.ok()) warning("Video link unavailable (" + r.reason + "): " + link.substr(0, 200));
    if (done) done(r);
}

void ScriptedVideoLinkResolver::resolve(const std::string& link, Done done) {
    // The call is recorded before the lookup, so links that fall back to the local rules are
    // listed too, and done already sees its own call in the list.
    calls_.push_back(link);
    auto it = answers_.find(link);
    VideoResolution r = it == answers_.end() ? localResolution(link) : it->second;
    if (done) done(r);
}

// A null resolver is replaced by the local one, which lets resolveOnly and resolver() dereference
// resolver_ without a check.
WebVideoPlayer::WebVideoPlayer(std::shared_ptr<VideoLinkResolver> resolver)
    : resolver_(resolver ? std::move(resolver) : std::make_shared<LocalVideoLinkResolver>()),
      alive_(std::make_shared<bool>(true)) {}

WebVideoPlayer::~WebVideoPlayer() { *alive_ = false; }

void WebVideoPlayer::resolveOnly(const std::string& link) {
    // A resolver may answer after the player has gone (a scene change); then nobody is told.
    resolver_->resolve(link, [this, alive = std::weak_ptr<bool>(alive_)](const VideoResolution& r) {
        // This test has to come before any use of this. The callback holds the flag only weakly,
        // so lock gives null once the player's members are gone, and the flag reads false from the
        // start of the base destructor.
        auto a = alive.lock();
        if (!a || !*a) return;
        if (r.ok()) onStreamAddressReady.invoke(r.streamAddress);
        else onResolveFailed.invoke(r);
    });
}

}  // namespace engine
