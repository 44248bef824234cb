#pragma once
// Shared helpers of the platform tests: a fresh folder per test, environment changes that are
// undone, and stepping frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/FrameHooks.h"
#include "engine/io/Files.h"

namespace platform_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = ::testing::TempDir() + "lumora-platform-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        path_ = ::mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
    }
    ~TempFolder() { engine::files::removeTree(path_); }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return engine::files::join(path_, name); }

private:
    std::string path_;
};

class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = std::string(old);
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvGuard() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

inline void stepFrameHooks() { engine::runFrameHooks(engine::FramePhase::BeginFrame); }

}  // namespace platform_test
