#include "engine/platform/UrlOpener.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/FrameHooks.h"
#include "engine/core/Log.h"

extern char** environ;

namespace engine {

namespace {

constexpr std::size_t kMaxAddress = 4096;

bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Printable ASCII without spaces: a well-formed address has its other bytes percent-encoded.
bool plainText(const std::string& s) {
    for (unsigned char c : s)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}

bool webAddress(const std::string& a) {
    std::size_t rest;
    if (startsWithNoCase(a, "http://")) rest = 7;
    else if (startsWithNoCase(a, "https://")) rest = 8;
    else return false;
    // A host must follow; "http:///etc/passwd" and "http://" are not pages.
    std::size_t end = a.find_first_of("/?#", rest);
    std::string authority = a.substr(rest, end == std::string::npos ? std::string::npos : end - rest);
    auto at = authority.rfind('@');
    std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
}

bool storePage(const std::string& a) {
    std::size_t n = std::strlen(kStorePagePrefix);
    if (a.compare(0, n, kStorePagePrefix) != 0 || a.size() == n) return false;
    for (std::size_t i = n; i < a.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(a[i]);
        if (!(std::isalnum(c) || c == '.' || c == '_' || c == '-')) return false;
    }
    return true;
}

// Addresses reach the log; keep them on one line and of a sane length.
std::string forLog(const std::string& a) {
    std::string out;
    for (std::size_t i = 0; i < a.size() && i < 200; ++i) {
        unsigned char c = static_cast<unsigned char>(a[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (a.size() > 200) out += "...";
    return out;
}

bool checkAddress(const std::string& address) {
    if (isOpenableAddress(address)) return true;
    warning("Refused to open address: " + forLog(address));
    return false;
}

UrlOpener* g_opener = nullptr;

}  // namespace

bool isOpenableAddress(const std::string& address) {
    if (address.empty() || address.size() > kMaxAddress || !plainText(address)) return false;
    return webAddress(address) || storePage(address);
}

// --- system ---------------------------------------------------------------------------------------

SystemUrlOpener::SystemUrlOpener(std::string program) : program_(std::move(program)) {}

SystemUrlOpener::~SystemUrlOpener() {
    if (hookId_) removeFrameHook(hookId_);
    // Children still running are left to finish; init adopts them once this process ends.
    reapFinished();
}

bool SystemUrlOpener::open(const std::string& address) {
    if (!checkAddress(address)) return false;
    reapFinished();
    std::vector<char*> argv{program_.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    // The child gets no input of ours, its own process group (a Ctrl-C on the app leaves the
    // browser alone) and a clean signal mask.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setpgroup(&attr, 0);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    int rc = ::posix_spawnp(&pid, program_.c_str(), &actions, &attr, argv.data(), environ);
    ::posix_spawnattr_destroy(&attr);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error("Cannot open address: " + program_ + " did not start: " + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    if (!hookId_) hookId_ = addFrameHook(FramePhase::BeginFrame, "platform.urlOpener", [this] { reapFinished(); });
    log("Opening address: " + forLog(address));
    return true;
}

void SystemUrlOpener::reapFinished() {
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        pid_t r = ::waitpid(*it, &status, WNOHANG);
        if (r == 0) {
            ++it;
            continue;
        }
        if (r == *it && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            warning(program_ + " ended with status " + std::to_string(WEXITSTATUS(status)));
        it = children_.erase(it);  // ended, or no longer ours to wait for
    }
    if (children_.empty() && hookId_) {
        removeFrameHook(hookId_);
        hookId_ = 0;
    }
}

// --- double ---------------------------------------------------------------------------------------

bool RecordingUrlOpener::open(const std::string& address) {
    bool ok = checkAddress(address);
    calls_.push_back({address, ok});
    return ok;
}

std::vector<std::string> RecordingUrlOpener::opened() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.accepted) out.push_back(c.address);
    return out;
}

UrlOpener& urlOpener() {
    if (g_opener) return *g_opener;
    // Never destroyed: its frame hook must not outlive the hook list at exit.
    static auto* system = new SystemUrlOpener;
    return *system;
}

void setUrlOpener(UrlOpener* opener) { g_opener = opener; }

}  // namespace engine
