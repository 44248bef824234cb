/*
 * Thin checks and log lines around the engine's zip calls, with no state of its own: packing
 * refuses a source that is no folder, and unpacking turns the engine's result into a bool.
 */
#include "services/ZipService.h"

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Zip.h"

bool ZipService::createZip(const std::string& folder, const std::string& zipPath) {
    if (!engine::files::isFolder(folder)) {
        engine::error("createZip: no folder " + folder);
        return false;
    }
    return engine::zip::zipFolder(folder, zipPath);
}

bool ZipService::unzipFileStream(const Bytes& archive, const std::string& folder) {
    auto result = engine::zip::unpackToFolder(archive, folder);
    if (!result.ok) engine::error("unzipFileStream into " + folder + ": " + result.error);
    return result.ok;
}
