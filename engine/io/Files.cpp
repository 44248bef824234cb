/*
 * Reads, writes, lists, copies and removes files and folders, turning failures into return values
 * through std::error_code. Text and byte writes all end in one function that fills a temporary
 * file and renames it over the target. The only state kept between calls is the data folder,
 * chosen on first use, and a counter that keeps temporary names apart.
 */
#include "engine/io/Files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine::files {

namespace {
std::string g_dataFolder;

std::string defaultDataFolder() {
    // A variable that is set but empty counts as unset, otherwise the folder would land at the
    // root as "/lumora".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/lumora";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/lumora";
    return "./lumora-data";
}
}  // namespace

std::string dataFolder() {
    // The default is worked out once and kept, so later changes to the environment have no effect.
    // An empty string means "not chosen yet": setting an empty path brings the default back on the
    // next call.
    if (g_dataFolder.empty()) g_dataFolder = defaultDataFolder();
    return g_dataFolder;
}

void setDataFolder(const std::string& path) { g_dataFolder = path; }

std::optional<Bytes> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    // tellg gives -1 when the seek failed, which must not reach the cast to an unsigned size.
    if (size < 0) return std::nullopt;
    in.seekg(0, std::ios::beg);
    Bytes data(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) return std::nullopt;
    return data;
}

std::optional<std::string> readText(const std::string& path) {
    auto bytes = readBytes(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool writeBytes(const std::string& path, const void* data, std::size_t size) {
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The process id separates running programs and the counter separates calls within one, as in
    // "save.json.tmp-4242-0". Staying in the target's folder keeps the rename within one file
    // system, where it replaces the target in one step.
    std::string tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    {
        std::FILE* f = std::fopen(tmp.c_str(), "wb");
        if (!f) {
            error("Cannot write file: " + path);
            return false;
        }
        // No bytes still counts as success and leaves an empty file. In the steps below ok stands
        // on the right of &&, so each call runs even after a failure and the file does get closed.
        bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
        ok = (std::fflush(f) == 0) && ok;
        // The data must reach the disk before the rename, or a power loss could leave the target's
        // name on incomplete contents.
        ok = (::fsync(::fileno(f)) == 0) && ok;
        ok = (std::fclose(f) == 0) && ok;
        if (!ok) {
            fs::remove(tmp, ec);
            error("Cannot write file: " + path);
            return false;
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        error("Cannot replace file: " + path);
        return false;
    }
    return true;
}

bool writeBytes(const std::string& path, const Bytes& data) { return writeBytes(path, data.data(), data.size()); }
bool writeText(const std::string& path, const std::string& text) { return writeBytes(path, text.data(), text.size()); }

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}
bool isFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}
bool isFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool makeFolders(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that was already there, so the answer comes
    // from looking at the result.
    return fs::is_directory(path, ec);
}

std::vector<std::string> listFiles(const std::string& folder, const std::string& ext) {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that can't be opened sets ec and the loop ends at once, giving an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        auto p = it->path();
        // The comparison is case-sensitive and sees the last extension only: "a.tar.gz" matches
        // ".gz", and "a.PNG" does not match ".png".
        if (!ext.empty() && p.extension().string() != ext) continue;
        out.push_back(p.filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> listFolders(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool copyFile(const std::string& from, const std::string& to, bool overwrite) {
    std::error_code ec;
    fs::path target(to);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Skipping an existing target is not an error, so without overwrite the call still returns
    // true and the old file stays.
    auto opt = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing;
    fs::copy_file(from, to, opt, ec);
    return !ec;
}

bool copyTree(const std::string& from, const std::string& to, bool overwrite) {
    std::error_code ec;
    auto opt = fs::copy_options::recursive |
               (overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing);
    // Copying merges into the target folder: files found only there are kept.
    fs::create_directories(to, ec);
    fs::copy(from, to, opt, ec);
    return !ec;
}

bool removeFile(const std::string& path) {
    std::error_code ec;
    // A missing path sets no error but makes remove return false, so the result tells whether
    // something was really deleted.
    return fs::remove(path, ec) && !ec;
}

bool removeTree(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at a link itself, so a dangling link still counts as present and is
    // removed. A path that is already gone is a success.
    if (!fs::exists(fs::symlink_status(path, ec))) return true;
    // Removing an entry needs write permission on its folder: open every folder up first.
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        for (fs::recursive_directory_iterator it(path, fs::directory_options::none, ec), end; !ec && it != end;
             it.increment(ec)) {
            // Each folder is opened up before the iterator steps into it on the next increment.
            // Links match neither branch, so the permissions of what they point to stay unchanged.
            auto st = it->symlink_status(ec);
            if (fs::is_directory(st))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
            else if (fs::is_regular_file(st))
                fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
        }
    }
    // Failures while changing permissions don't decide the result; only remove_all does.
    ec.clear();
    fs::remove_all(path, ec);
    return !ec;
}

bool renamePath(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

}  // namespace engine::files
