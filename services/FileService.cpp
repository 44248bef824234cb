/*
 * Reads and writes whole files of bytes, turning each failure it detects into a log line and a
 * plain return value. The two public calls do the logging, while the helpers above them do the
 * disk work and hand back a reason as text. A save goes to a temporary file beside the target and
 * then takes the target's name.
 */
#include "services/FileService.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// "x/a.bin" gives "x"; a bare "a.bin" has an empty parent, which is no usable folder name, so it
// becomes ".".
fs::path folderOf(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Reads a whole file; on failure leaves the reason in why.
std::optional<FileService::Bytes> readAll(const std::string& path, std::string& why) {
    std::error_code ec;
    // Some systems let a directory be opened as a stream, so it is refused here with its own
    // reason.
    if (fs::is_directory(path, ec)) {
        why = std::strerror(EISDIR);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    FileService::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        why = "read error";
        return std::nullopt;
    }
    return bytes;
}

// The target is untouched until the final rename, so a failed write leaves its former content in
// place.
bool writeAll(const std::string& path, const FileService::Bytes& bytes, std::string& why) {
    std::error_code ec;
    fs::path folder = folderOf(path);
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            why = ec.message();
            return false;
        }
    }
    // Same folder, so the rename never crosses file systems.
    std::string temp = path + ".saving";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            why = std::strerror(errno);
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Pushes the buffered bytes out now, so that a full disk shows in the check below; an
        // error met first in the destructor would go unnoticed.
        out.flush();
        if (!out) {
            why = "write error";
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    // The block above has closed the stream by now, which matters where an open file cannot be
    // renamed.
    fs::rename(temp, path, ec);
    if (ec) {
        why = ec.message();
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    return true;
}

}  // namespace

std::string FileService::backslashed(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::optional<FileService::Bytes> FileService::loadFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(folderOf(path), ec)) {
        engine::warning("Directory does not exist" + path);
        return std::nullopt;
    }
    // A missing file gets a plain log line, a missing folder a warning; the caller sees none for
    // both.
    if (!fs::exists(path, ec)) {
        engine::log("File does not exist" + path);
        return std::nullopt;
    }
    std::string why;
    auto bytes = readAll(path, why);
    if (!bytes) {
        engine::warning("Failed To Load Data from: " + backslashed(path));
        engine::warning("Error: " + why);
        return std::nullopt;
    }
    return bytes;
}

bool FileService::saveFile(const std::string& path, const Bytes& fileBytes) {
    std::string why;
    if (!writeAll(path, fileBytes, why)) {
        engine::warning("Failed To Save Data to: " + backslashed(path));
        engine::warning("Error: " + why);
        return false;
    }
    engine::log("Saved Data to: " + backslashed(path));
    return true;
}
