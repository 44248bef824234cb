#pragma once
// The folders the app reads and writes outside its data store: the desktop (where the authoring
// tool writes its output), the built-in assets and the streaming assets (pages the web view shows).
// Each has an override; an empty override means "find it as usual".
#include <optional>
#include <string>

namespace engine::paths {

// The persistent data folder (engine::files::dataFolder, repeated here so callers need one header).
std::string dataFolder();

// XDG_DESKTOP_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/ without it), else ~/Desktop.
std::string desktopFolder();
void setDesktopFolderOverride(const std::string& folder);

// Built-in assets: the override, else $LUMORA_ASSETS_DIR, else the repository's assets/ folder as
// known when the engine was built.
std::string builtinAssetsFolder();
void setBuiltinAssetsFolder(const std::string& folder);

// Streaming assets: the override, else "streaming" inside the built-in assets.
std::string streamingAssetsFolder();
void setStreamingAssetsFolder(const std::string& folder);

// Reads one entry ("XDG_DESKTOP_DIR") out of the text of a user-dirs.dirs file. Values are
// "$HOME/..." or absolute paths; anything else is ignored, as the xdg-user-dirs tools do.
std::optional<std::string> parseUserDir(const std::string& fileText, const std::string& key,
                                        const std::string& home);

}  // namespace engine::paths
