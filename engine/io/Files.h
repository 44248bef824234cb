#pragma once
// Whole-file access and folder helpers over std::filesystem. Failures are values (false / none)
// with a log line, never exceptions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::files {

using Bytes = std::vector<std::uint8_t>;

// The persistent data folder: --data-dir, else $XDG_DATA_HOME/lumora, else ~/.local/share/lumora.
std::string dataFolder();
void setDataFolder(const std::string& path);

std::optional<Bytes> readBytes(const std::string& path);
std::optional<std::string> readText(const std::string& path);
// Written to a temporary file beside the target and renamed over it, so a crash never leaves a
// half-written file. Makes missing parent folders.
bool writeBytes(const std::string& path, const Bytes& data);
bool writeBytes(const std::string& path, const void* data, std::size_t size);
bool writeText(const std::string& path, const std::string& text);

bool exists(const std::string& path);
bool isFile(const std::string& path);
bool isFolder(const std::string& path);
bool makeFolders(const std::string& path);
// Names (not paths) of the files in a folder whose extension is exactly ext (".png"), sorted.
std::vector<std::string> listFiles(const std::string& folder, const std::string& ext = "");
std::vector<std::string> listFolders(const std::string& folder);
bool copyFile(const std::string& from, const std::string& to, bool overwrite);
bool copyTree(const std::string& from, const std::string& to, bool overwrite = true);
bool removeFile(const std::string& path);
// Removes a folder and everything in it, read-only files and folders included.
bool removeTree(const std::string& path);
bool renamePath(const std::string& from, const std::string& to);

std::string join(const std::string& a, const std::string& b);

}  // namespace engine::files
