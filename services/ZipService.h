#pragma once
// Zip archives of folders: packing a folder without compression, and unpacking an archive held in
// memory into a folder (entry by entry; unsafe names are not written; other files stay).
#include <cstdint>
#include <string>
#include <vector>

#include "services/Singleton.h"

class ZipService : public Singleton<ZipService> {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Every file under folder, named by its path below it, stored with its time, size and CRC-32.
    bool createZip(const std::string& folder, const std::string& zipPath);
    // False (with an error line) when the bytes are no readable archive or a file cannot be written.
    bool unzipFileStream(const Bytes& archive, const std::string& folder);
};
