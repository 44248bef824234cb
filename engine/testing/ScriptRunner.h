#pragma once
// Runs a script of steps, one a line, against the running engine (headless end-to-end checks and
// looking at screens by eye):
//   wait SECONDS | frames N | timeout SECONDS
//   click NAME_OR_PATH | click-at X Y | drag NAME X Y | type NAME TEXT | key KEY
//   expect-scene NAME | expect-text NAME TEXT | expect-active NAME | expect-log TEXT
//   screenshot FILE.png | log TEXT
//   capture VAR FILE REGEX   (waits until FILE holds a match; VAR = its first group)
// ${VAR} in an argument is a captured value, else the environment variable of that name.
// Names may hold spaces where they end the line; elsewhere quote them ("Scroll View").
// Blank lines and lines starting with '#' are skipped. Expectations are retried frame by frame until
// they hold or the timeout (real seconds, default 10) runs out; the first failure stops the script.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class LogCapture;
}

namespace engine::testkit {

// What the runner needs from the UI and render layers; the app wires the real one.
class ScriptDriver {
public:
    virtual ~ScriptDriver() = default;
    // Each returns an empty string when it worked, else what went wrong.
    virtual std::string click(const std::string& nameOrPath) = 0;
    virtual std::string clickAt(float x, float y) = 0;  // design-screen coordinates, origin bottom-left
    virtual std::string drag(const std::string& nameOrPath, float x, float y) = 0;
    virtual std::string type(const std::string& nameOrPath, const std::string& text) = 0;
    virtual std::string key(const std::string& key) = 0;
    virtual std::string screenshot(const std::string& file) = 0;
    // The shown text of an object (its text or input-field component), none when it has none.
    virtual std::optional<std::string> textOf(const std::string& nameOrPath) = 0;
};

struct ScriptStep {
    int line = 0;
    std::string command;
    std::vector<std::string> args;  // the last argument of a text step keeps its spaces
    std::string source;
};

struct ScriptResult {
    bool ok = true;
    std::string message;  // the failure: file, line, step and what was found
    int stepsRun = 0;
};

// Parses a script; a malformed line is a failure result naming the line.
std::optional<std::vector<ScriptStep>> parseScript(const std::string& text, const std::string& fileName,
                                                   std::string* problem);

class ScriptRunner {
public:
    ScriptRunner(std::vector<ScriptStep> steps, std::string fileName, ScriptDriver& driver);
    ~ScriptRunner();
    static std::unique_ptr<ScriptRunner> fromFile(const std::string& path, ScriptDriver& driver, std::string* problem);

    // Runs one frame's worth: the caller steps the engine between calls. True while unfinished.
    bool tick();
    // Runs to the end, stepping the engine itself.
    ScriptResult runToEnd();
    const ScriptResult& result() const { return result_; }
    bool finished() const { return finished_; }

private:
    bool runStep(const ScriptStep& s);  // false: not yet (wait, retry)
    void fail(const ScriptStep& s, const std::string& what);
    std::string expand(const std::string& text) const;

    std::vector<ScriptStep> steps_;
    std::string fileName_;
    ScriptDriver& driver_;
    std::size_t next_ = 0;
    bool stepStarted_ = false;
    double stepDeadlineReal_ = 0;
    double waitUntil_ = 0;
    long framesLeft_ = 0;
    double timeout_ = 10.0;
    std::string lastFound_;
    bool finished_ = false;
    ScriptResult result_;
    std::unique_ptr<LogCapture> tap_;
    std::map<std::string, std::string> variables_;  // the log lines seen while the script runs (expect-log)
};

}  // namespace engine::testkit
