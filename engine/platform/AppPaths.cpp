/*
 * Resolves each folder by trying sources in order: a stored override, then the environment or a
 * config file, then a fixed fallback. Whether a folder exists is not checked. Results are not
 * cached, so a changed variable or override shows at the next call. The streaming folder follows
 * the built-in assets unless it has its own override.
 */
#include "engine/platform/AppPaths.h"

#include <cstdlib>
#include <sstream>

#include "engine/io/Files.h"

namespace engine::paths {

namespace {

std::string g_desktopOverride;
std::string g_assetsOverride;
std::string g_streamingOverride;

// Unset and empty variables give the same result, and callers treat both as missing.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string homeFolder() {
    std::string home = env("HOME");
    return home.empty() ? std::string(".") : home;
}

// The repository's assets/ folder at build time. A build can name it with a compile definition;
// otherwise it follows from where this source file sits (engine/platform/ below the root).
std::string builtAssetsFolder() {
#ifdef LUMORA_ASSETS_DIR_DEFAULT
    return LUMORA_ASSETS_DIR_DEFAULT;
#else
    std::string self = __FILE__;
    const std::string tail = "engine/platform/AppPaths.cpp";
    // A path such as /src/engine/platform/AppPaths.cpp yields /src/assets. If the path is just the
    // tail, the fallback below gives the same relative result as cutting would.
    if (self.size() > tail.size() && self.compare(self.size() - tail.size(), tail.size(), tail) == 0)
        return self.substr(0, self.size() - tail.size()) + "assets";
    return "assets";
#endif
}

// A lone "/" survives, and an empty path stays empty, so setters can still clear an override.
std::string stripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string dataFolder() { return files::dataFolder(); }

// Works line by line; a malformed line is skipped and does not undo an earlier match. With home
// /home/me, XDG_DESKTOP_DIR="$HOME/Desk/" gives /home/me/Desk.
std::optional<std::string> parseUserDir(const std::string& fileText, const std::string& key,
                                        const std::string& home) {
    std::optional<std::string> found;
    std::istringstream in(fileText);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#') continue;
        // Matches only a prefix; the check for '=' below rejects longer names such as
        // XDG_DESKTOP_DIRS.
        if (line.compare(i, key.size(), key) != 0) continue;
        i += key.size();
        i = line.find_first_not_of(" \t", i);
        if (i == std::string::npos || line[i] != '=') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line[i] != '"') continue;
        ++i;
        std::string value;
        bool closed = false;
        for (; i < line.size(); ++i) {
            char c = line[i];
            // A backslash makes the next character literal, so an escaped quote does not end the
            // value.
            if (c == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (c == '"') {
                closed = true;
                break;
            } else {
                value += c;
            }
        }
        if (!closed) continue;
        std::string path;
        // Requiring the slash rejects names like $HOMEWORK. Cutting five characters removes
        // "$HOME" and keeps the slash.
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
            path = stripTrailingSlashes(home) + value.substr(5);
        else if (!value.empty() && value[0] == '/')
            path = value;
        else
            continue;
        found = stripTrailingSlashes(path);  // the last valid line wins, as in a shell
    }
    return found;
}

std::string desktopFolder() {
    if (!g_desktopOverride.empty()) return g_desktopOverride;
    std::string home = homeFolder();
    std::string config = env("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative config path, so it is handled like an unset one.
    if (config.empty() || config[0] != '/') config = files::join(home, ".config");
    if (auto text = files::readText(files::join(config, "user-dirs.dirs")))
        if (auto dir = parseUserDir(*text, "XDG_DESKTOP_DIR", home)) return *dir;
    return files::join(home, "Desktop");
}

void setDesktopFolderOverride(const std::string& folder) { g_desktopOverride = folder; }

std::string builtinAssetsFolder() {
    if (!g_assetsOverride.empty()) return g_assetsOverride;
    std::string fromEnv = env("LUMORA_ASSETS_DIR");
    if (!fromEnv.empty()) return stripTrailingSlashes(fromEnv);
    return builtAssetsFolder();
}

void setBuiltinAssetsFolder(const std::string& folder) { g_assetsOverride = stripTrailingSlashes(folder); }

std::string streamingAssetsFolder() {
    if (!g_streamingOverride.empty()) return g_streamingOverride;
    return files::join(builtinAssetsFolder(), "streaming");
}

void setStreamingAssetsFolder(const std::string& folder) { g_streamingOverride = stripTrailingSlashes(folder); }

}  // namespace engine::paths
