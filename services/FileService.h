#pragma once
// Whole-file reading and writing of bytes on the device, with the app's log lines. Failures are
// values: loadFile answers none and saveFile false, never an exception.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/Singleton.h"

class FileService : public Singleton<FileService> {
public:
    using Bytes = std::vector<std::uint8_t>;

    std::optional<Bytes> loadFile(const std::string& path);
    // Writes beside the target first and renames over it, so a crash never leaves half a file;
    // makes any missing folders.
    bool saveFile(const std::string& path, const Bytes& fileBytes);

    // The path as the log shows it: every "/" written as "\".
    static std::string backslashed(const std::string& path);
};
