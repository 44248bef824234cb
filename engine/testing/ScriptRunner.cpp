/*
 * Parses a line-based test script and plays it against the engine, one step after another.
 * parseScript() checks the shape of each line up front, so tick() can index a step's arguments
 * freely. tick() sets up the current step once, then tries it again on each call until it is done
 * or has failed. Clicks, typing and the like go out through the ScriptDriver, whose error texts
 * become the reason for a retry or a failure. Time limits run on the real clock, while "wait"
 * counts engine time.
 */
#include "engine/testing/ScriptRunner.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/io/Files.h"

namespace engine::testkit {

namespace {
// How many words a step takes before its text argument (-1: no text argument).
struct Shape {
    int words;        // fixed arguments
    bool textTail;    // a final argument that runs to the end of the line
};
// The single list of known steps; parseScript() refuses a name that is not in it. With {1, true},
// "type Name Hello there" yields the arguments "Name" and "Hello there".
const std::map<std::string, Shape>& shapes() {
    static const std::map<std::string, Shape> m = {
        {"wait", {1, false}},         {"frames", {1, false}},        {"timeout", {1, false}},
        {"click", {0, true}},         {"click-at", {2, false}},      {"drag", {0, true}},
        {"type", {1, true}},          {"key", {1, false}},           {"expect-scene", {0, true}},
        {"expect-text", {1, true}},   {"expect-active", {0, true}}, {"expect-log", {0, true}},
        {"screenshot", {0, true}},   {"log", {0, true}},          {"capture", {2, true}},
    };
    return m;
}

// Seconds on a steady clock, so setting the system time cannot move a deadline. The starting point
// is arbitrary: only differences mean anything.
double realNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool parseNumber(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        // The whole string must be used up: "3x" stops after one character and is refused. Empty
        // or out-of-range input makes stod throw.
        return used == s.size();
    } catch (...) {
        return false;
    }
}

std::string trim(const std::string& s) {
    // The "\r" is there for files with CRLF line ends, since getline leaves it on the line.
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Words of a line; a word may be quoted to hold spaces ("Main Menu").
std::vector<std::string> splitWords(const std::string& s, std::size_t& pos, int count) {
    // Moves pos past the words taken, so the caller can read the rest of the line as a text
    // argument. Returns fewer than count words when the line ends early.
    std::vector<std::string> out;
    while (static_cast<int>(out.size()) < count) {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
        if (pos >= s.size()) break;
        std::string w;
        if (s[pos] == '"') {
            auto end = s.find('"', pos + 1);
            // An unclosed quote runs to the end of the line. pos then lands one past the end,
            // which is why parseScript() limits it before calling substr.
            if (end == std::string::npos) end = s.size();
            w = s.substr(pos + 1, end - pos - 1);
            pos = end + 1;
        } else {
            auto end = s.find_first_of(" \t", pos);
            if (end == std::string::npos) end = s.size();
            w = s.substr(pos, end - pos);
            pos = end;
        }
        out.push_back(w);
    }
    return out;
}

std::string unquote(std::string s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

}  // namespace

// Stops at the first bad line and returns no steps at all; problem may be null when the caller
// does not want the reason.
std::optional<std::vector<ScriptStep>> parseScript(const std::string& text, const std::string& fileName,
                                                   std::string* problem) {
    std::vector<ScriptStep> steps;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::size_t pos = 0;
        auto cmd = splitWords(line, pos, 1);
        ScriptStep step;
        step.line = lineNo;
        step.command = cmd[0];
        step.source = line;
        auto it = shapes().find(step.command);
        if (it == shapes().end()) {
            if (problem) *problem = fileName + ":" + std::to_string(lineNo) + ": unknown step '" + step.command + "'";
            return std::nullopt;
        }
        step.args = splitWords(line, pos, it->second.words);
        if (it->second.textTail) {
            std::string tail = unquote(trim(line.substr(std::min(pos, line.size()))));
            step.args.push_back(tail);
        }
        if (step.command == "drag") {
            // drag NAME X Y: the name may hold spaces, the point is the last two words.
            std::istringstream words(step.args[0]);
            std::vector<std::string> w;
            for (std::string x; words >> x;) w.push_back(x);
            // Too few words leave the arguments empty, which the check below reports as missing.
            if (w.size() >= 3) {
                std::string name = step.args[0].substr(0, step.args[0].rfind(w[w.size() - 2]));
                step.args = {unquote(trim(name)), w[w.size() - 2], w[w.size() - 1]};
            } else {
                step.args = {};
            }
        }
        int need = step.command == "drag" ? 3 : it->second.words + (it->second.textTail ? 1 : 0);
        // The count is tested first, so back() is not called on an empty list. An empty text
        // argument counts as missing except for "type", where it means typing an empty text.
        bool missing = static_cast<int>(step.args.size()) < need || (it->second.textTail && step.args.back().empty() &&
                                                                     step.command != "type");
        if (missing) {
            if (problem) *problem = fileName + ":" + std::to_string(lineNo) + ": '" + line + "' is missing an argument";
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

// Holds the driver by reference, so the driver must outlive the runner.
ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, std::string fileName, ScriptDriver& driver)
    : steps_(std::move(steps)),
      fileName_(std::move(fileName)),
      driver_(driver),
      tap_(std::make_unique<LogCapture>(false)) {}

// Defined here because the header only declares LogCapture, and deleting it through unique_ptr
// needs the full type.
ScriptRunner::~ScriptRunner() = default;

std::unique_ptr<ScriptRunner> ScriptRunner::fromFile(const std::string& path, ScriptDriver& driver,
                                                     std::string* problem) {
    auto text = files::readText(path);
    if (!text) {
        if (problem) *problem = "cannot read script " + path;
        return nullptr;
    }
    auto steps = parseScript(*text, path, problem);
    if (!steps) return nullptr;
    return std::make_unique<ScriptRunner>(std::move(*steps), path, driver);
}

// Setting finished_ is what ends the run: tick() looks at it after each try, so a failed step is
// not repeated.
void ScriptRunner::fail(const ScriptStep& s, const std::string& what) {
    result_.ok = false;
    result_.message = fileName_ + ":" + std::to_string(s.line) + ": " + s.source + ": " + what;
    finished_ = true;
}

// Runs as many steps as complete at once and returns at the first that has to wait. Two actions in
// a row can therefore happen with no engine frame between them; a "frames 1" separates them.
bool ScriptRunner::tick() {
    while (!finished_) {
        // Running out of steps without a failure leaves result_.ok at its initial true.
        if (next_ >= steps_.size()) {
            finished_ = true;
            break;
        }
        const ScriptStep& s = steps_[next_];
        if (!stepStarted_) {
            stepStarted_ = true;
            // Fixed when the step begins, so retries do not extend it.
            stepDeadlineReal_ = realNow() + timeout_;
            lastFound_.clear();
            if (s.command == "wait") {
                double secs = 0;
                if (!parseNumber(s.args[0], secs)) {
                    fail(s, "not a number of seconds");
                    break;
                }
                waitUntil_ = Time::unscaledTime() + secs;
            } else if (s.command == "frames") {
                double n = 0;
                if (!parseNumber(s.args[0], n)) {
                    fail(s, "not a number of frames");
                    break;
                }
                framesLeft_ = static_cast<long>(n);
            }
        }
        bool done;
        if (s.command == "expect-log") {
            done = tap_->contains(s.args[0]);
            if (!done) lastFound_ = "no such log line";
        } else {
            done = runStep(s);
        }
        // Must come before done is looked at: "timeout" returns true even after a bad number, and
        // would otherwise count as a step that ran.
        if (finished_) break;
        if (!done) {
            bool isExpectation = s.command.rfind("expect-", 0) == 0;
            // Only expectations time out here; actions and "capture" check the deadline in
            // runStep(). "wait" and "frames" have none, so a wait of 30 seconds survives a timeout
            // of 10.
            if (isExpectation && realNow() > stepDeadlineReal_) {
                fail(s, "after " + std::to_string(static_cast<int>(timeout_)) + " s found " + lastFound_);
                break;
            }
            return true;  // try again next frame
        }
        ++result_.stepsRun;
        ++next_;
        stepStarted_ = false;
    }
    return !finished_;
}

// Captured values win over the environment, and an unknown name becomes nothing. With DIR captured
// as "tmp", "out/${DIR}/a.png" gives "out/tmp/a.png". An inserted value is not expanded again, and
// "${" without a closing brace is copied as it stands.
std::string ScriptRunner::expand(const std::string& text) const {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '{') {
            auto end = text.find('}', i + 2);
            if (end != std::string::npos) {
                std::string name = text.substr(i + 2, end - i - 2);
                if (auto it = variables_.find(name); it != variables_.end())
                    out += it->second;
                else if (const char* env = std::getenv(name.c_str()))
                    out += env;
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Expands a copy, so the stored step keeps its placeholders. False means either "not yet" or
// "failed"; tick() tells them apart by finished_.
bool ScriptRunner::runStep(const ScriptStep& raw) {
    ScriptStep s = raw;
    for (auto& a : s.args) a = expand(a);
    const std::string& c = s.command;
    auto num = [&](std::size_t i, double& out) {
        if (!parseNumber(s.args[i], out)) {
            // Fails at once rather than retrying, without waiting for the deadline.
            fail(raw, "'" + s.args[i] + "' is not a number");
            return false;
        }
        return true;
    };
    // The slack accepts a clock that lands a hair below the target through rounding, instead of
    // waiting another frame.
    if (c == "wait") return Time::unscaledTime() + 1e-6 >= waitUntil_;
    // For "frames 1" the first try sees 1 and waits, the next sees 0 and passes; "frames 0" passes
    // at once.
    if (c == "frames") return framesLeft_-- <= 0;
    if (c == "timeout") {
        double t = 0;
        // Takes effect from the next step, as this one's deadline is already set.
        if (num(0, t)) timeout_ = t;
        return true;
    }
    if (c == "log") {
        log("[script] " + s.args[0]);
        return true;
    }
    if (c == "capture") {
        // capture VAR FILE REGEX: the first group of the last match in the file, once there is one.
        auto text = files::readText(s.args[1]);
        // Compiled before the file is considered, so a bad pattern fails even while the file does
        // not exist.
        std::regex re;
        try {
            re = std::regex(s.args[2]);
        } catch (const std::regex_error&) {
            fail(raw, "'" + s.args[2] + "' is not a regular expression");
            return false;
        }
        // Each match overwrites the one before: "port=1 port=2" with "port=(\d+)" ends as "2". A
        // pattern without a group gives the whole match, and an empty result is retried like no
        // match.
        std::string found;
        if (text)
            for (std::sregex_iterator it(text->begin(), text->end(), re), end; it != end; ++it)
                found = it->size() > 1 ? (*it)[1].str() : (*it)[0].str();
        if (found.empty()) {
            lastFound_ = text ? "no match in " + s.args[1] : "no file " + s.args[1];
            if (realNow() > stepDeadlineReal_) fail(raw, lastFound_);
            return false;
        }
        variables_[s.args[0]] = found;
        return true;
    }
    if (c == "expect-scene") {
        std::string name = SceneManager::activeSceneName();
        // Noted on every try, so a timeout reports the latest state.
        lastFound_ = "scene \"" + name + "\"";
        return name == s.args[0];
    }
    if (c == "expect-active") {
        auto* g = GameObject::findByName(s.args[0]);
        lastFound_ = g ? "it active" : "no active object of that name";
        return g != nullptr;
    }
    if (c == "expect-text") {
        auto t = driver_.textOf(s.args[0]);
        lastFound_ = t ? "\"" + *t + "\"" : "no text on an active object of that name";
        // Spaces at either end are ignored; those inside must match exactly.
        return t && trim(*t) == trim(s.args[1]);
    }
    // Actions: an action on an object that is not there yet is retried like an expectation.
    std::string problem;
    if (c == "click") {
        problem = driver_.click(s.args[0]);
    } else if (c == "click-at") {
        double x, y;
        if (!num(0, x) || !num(1, y)) return false;
        problem = driver_.clickAt(static_cast<float>(x), static_cast<float>(y));
    } else if (c == "drag") {
        double x, y;
        if (!num(1, x) || !num(2, y)) return false;
        problem = driver_.drag(s.args[0], static_cast<float>(x), static_cast<float>(y));
    } else if (c == "type") {
        problem = driver_.type(s.args[0], s.args[1]);
    } else if (c == "key") {
        problem = driver_.key(s.args[0]);
    } else if (c == "screenshot") {
        problem = driver_.screenshot(s.args[0]);
        // Not retried, unlike the other actions: the first problem ends the script.
        if (!problem.empty()) fail(raw, problem);
        return problem.empty();
    }
    if (problem.empty()) return true;
    lastFound_ = problem;
    // Until the deadline the action is simply tried again on the next tick.
    if (realNow() > stepDeadlineReal_) fail(raw, problem);
    return false;
}

// The engine steps only after a tick that left work to do, so no extra frame runs once the script
// has ended.
ScriptResult ScriptRunner::runToEnd() {
    while (tick()) Engine::step();
    return result_;
}

}  // namespace engine::testkit
