#pragma once
// Lesson packages built from the content catalog: what each archive holds, the hash of its sources
// (so a changed source gets a new version) and the archive file itself.
#include <cstdint>
#include <string>
#include <vector>

#include "devserver/Catalog.h"

namespace devserver {

struct PackageEntry {
    std::string name;    // path inside the archive
    std::string source;  // file to copy, or empty when `bytes` holds the content
    std::string bytes;
};

class Packages {
public:
    explicit Packages(const Catalog& catalog) : catalog_(catalog) {}

    // The entries of a package at a version; empty when the id has no package or a source is
    // missing (logged).
    std::vector<PackageEntry> entries(std::int64_t id, int version) const;
    // The lesson configuration ("config.json") of a unit or school lesson.
    Json lessonConfig(const Node& lesson, int version) const;
    // SHA-256 of the package's sources, independent of its version.
    std::string sourceHash(std::int64_t id) const;
    // Writes the archive (stored entries, fixed times) atomically; false on failure.
    bool build(std::int64_t id, int version, const std::string& path) const;

    static std::string fileName(std::int64_t id, int version);

private:
    const Catalog& catalog_;
};

}  // namespace devserver
