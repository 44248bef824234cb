/*
 * Sends each log line to stderr after offering it to the current capture. Captures stack up
 * through a global pointer and their previous_ links, so only the newest live one records a line.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

namespace {
LogCapture* g_capture = nullptr;
}

void writeLog(LogKind kind, const std::string& text) {
    bool mute = false;
    // Recording comes before the mute test, so a muted line is still captured.
    if (g_capture) {
        g_capture->lines_.push_back({kind, text});
        mute = g_capture->mute_;
    }
    if (mute) return;
    const char* prefix = kind == LogKind::Error ? "[error] " : kind == LogKind::Warning ? "[warning] " : "";
    std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
}

void log(const std::string& text) { writeLog(LogKind::Log, text); }
void warning(const std::string& text) { writeLog(LogKind::Warning, text); }
void error(const std::string& text) { writeLog(LogKind::Error, text); }

LogCapture::LogCapture(bool mute) : mute_(mute), previous_(g_capture) { g_capture = this; }
// Captures must end in reverse order of creation, since each restores the pointer it found.
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

bool LogCapture::containsExact(const std::string& line) const {
    for (const auto& l : lines_)
        if (l.text == line) return true;
    return false;
}

// Counts matching lines, not occurrences: "aa" in the line "aaaa" adds 1.
int LogCapture::count(const std::string& fragment) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

std::string LogCapture::text() const {
    std::string out;
    for (const auto& l : lines_) out += l.text + "\n";
    return out;
}

}  // namespace engine
