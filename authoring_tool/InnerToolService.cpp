/*
 * Deletes a folder tree for the content tool. deleteFolder accepts only a path that is itself a
 * directory, then removeTree empties it and calls itself for the sub-folders. A failure is logged
 * and the work carries on, so the folder may still be there afterwards and the caller is not told.
 */
#include "authoring_tool/InnerToolService.h"

#include <filesystem>
#include <vector>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

void fail(const fs::path& p, const std::string& what, const std::error_code& ec) {
    engine::error("[InnerToolService] " + what + " " + p.string() + ": " + ec.message());
}

void removeTree(const fs::path& dir) {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    if (ec) fail(dir, "cannot make writable", ec);

    std::vector<fs::path> files, folders;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // This looks at the entry itself, so a link to a folder counts as a file and is never
        // descended into.
        auto st = it->symlink_status(ec);
        if (ec) break;
        (fs::is_directory(st) ? folders : files).push_back(it->path());
    }
    if (ec) fail(dir, "cannot list", ec);

    for (const auto& f : files) {
        std::error_code fec;
        // Changing permissions follows links, so without this test a link's target outside the
        // tree would be altered.
        if (!fs::is_symlink(fs::symlink_status(f, fec)))
            fs::permissions(f, fs::perms::owner_write, fs::perm_options::add, fec);
        fec.clear();
        fs::remove(f, fec);
        if (fec) fail(f, "cannot delete", fec);
    }
    for (const auto& sub : folders) removeTree(sub);

    fs::remove(dir, ec);
    if (ec) fail(dir, "cannot delete", ec);
}

}  // namespace

void InnerToolService::deleteFolder(const std::string& target_dir) {
    std::error_code ec;
    auto st = fs::symlink_status(target_dir, ec);
    if (ec || !fs::is_directory(st)) {
        engine::error("[InnerToolService] Directory not found: " + target_dir);
        return;
    }
    removeTree(target_dir);
}
