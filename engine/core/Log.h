#pragma once
// The engine's log: plain lines of three kinds, written to stderr and capturable by tests.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogKind { Log, Warning, Error };

struct LogLine {
    LogKind kind;
    std::string text;
};

void log(const std::string& text);
void warning(const std::string& text);
void error(const std::string& text);

// Collects every line written while it lives (tests); lines still reach stderr unless muted.
class LogCapture {
public:
    explicit LogCapture(bool mute = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;
    bool containsExact(const std::string& line) const;
    int count(const std::string& fragment) const;
    std::string text() const;  // every line, one per row
    void clear() { lines_.clear(); }

private:
    friend void writeLog(LogKind, const std::string&);
    std::vector<LogLine> lines_;
    bool mute_;
    LogCapture* previous_;
};

void writeLog(LogKind kind, const std::string& text);

}  // namespace engine
