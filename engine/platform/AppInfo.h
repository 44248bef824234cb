#pragma once
// What the app knows about its own build and the machine it runs on: the version text sent to the
// version check, the company and product names that make up the store address, and the platform
// kind. Each can be overridden (the app's start-up, tests).
#include <optional>
#include <string>

namespace engine {

enum class PlatformKind {
    Android,
    IOS,
    DesktopLinux,
    // A development run inside an editor, with the operating system it runs on.
    EditorWindows,
    EditorMacOS,
};

struct AppInfo {
    std::string version;      // "1.4.2"
    std::string companyName;
    std::string productName;
};

const AppInfo& appInfo();
void setAppInfo(const AppInfo& info);

// The kind this build runs as, unless an override is set.
PlatformKind platformKind();
void setPlatformKindOverride(std::optional<PlatformKind> kind);

bool isEditor(PlatformKind kind);
inline bool runningInEditor() { return isEditor(platformKind()); }

// "android", "ios", "linux", "editor-windows", "editor-macos" (for a command-line switch).
const char* platformKindName(PlatformKind kind);
std::optional<PlatformKind> parsePlatformKind(const std::string& name);

}  // namespace engine
