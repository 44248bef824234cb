/*
 * Holds the app's version and names and tells which platform kind it runs as. Defaults are fixed
 * at build time, by a definition for the version and the compiler's own macros for the platform,
 * and the setters replace them for the whole process. The shared state is not locked.
 */
#include "engine/platform/AppInfo.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {

namespace {

#ifndef LUMORA_APP_VERSION
#define LUMORA_APP_VERSION "1.0.0"
#endif

// Built on first use, so other static initialisers can already call it.
AppInfo& info() {
    static AppInfo i{LUMORA_APP_VERSION, "Lumora", "eLumora"};
    return i;
}

std::optional<PlatformKind> g_override;

constexpr PlatformKind builtKind() {
#if defined(__ANDROID__)
    return PlatformKind::Android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return PlatformKind::IOS;
#else
    return PlatformKind::EditorMacOS;
#endif
#elif defined(_WIN32)
    return PlatformKind::EditorWindows;
#else
    return PlatformKind::DesktopLinux;
#endif
}

struct KindName {
    PlatformKind kind;
    const char* name;
};
// Serves both directions of the conversion; a kind without a row prints as "unknown" and cannot be
// parsed.
constexpr KindName kNames[] = {
    {PlatformKind::Android, "android"},
    {PlatformKind::IOS, "ios"},
    {PlatformKind::DesktopLinux, "linux"},
    {PlatformKind::EditorWindows, "editor-windows"},
    {PlatformKind::EditorMacOS, "editor-macos"},
};

}  // namespace

const AppInfo& appInfo() { return info(); }
void setAppInfo(const AppInfo& i) { info() = i; }

PlatformKind platformKind() { return g_override ? *g_override : builtKind(); }
void setPlatformKindOverride(std::optional<PlatformKind> kind) { g_override = kind; }

bool isEditor(PlatformKind kind) { return kind == PlatformKind::EditorWindows || kind == PlatformKind::EditorMacOS; }

const char* platformKindName(PlatformKind kind) {
    for (const auto& k : kNames)
        if (k.kind == kind) return k.name;
    return "unknown";
}

std::optional<PlatformKind> parsePlatformKind(const std::string& name) {
    for (const auto& k : kNames)
        if (name == k.name) return k.kind;
    return std::nullopt;
}

}  // namespace engine
