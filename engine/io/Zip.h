#pragma once
// Zip archives over libzip: read an archive held in memory, unpack it into a folder safely (whole,
// or a slice at a time so a routine can spread a big package over frames), and write archives of
// stored entries.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct zip zip_t;
typedef struct zip_file zip_file_t;

namespace engine::zip {

using Bytes = std::vector<std::uint8_t>;

struct ZipEntry {
    std::string name;            // as stored in the archive
    bool isDirectory = false;    // the name ends with a separator
    bool isSymlink = false;      // made on a Unix system as a symbolic link
    std::uint64_t size = 0;      // unpacked
    std::uint64_t compressedSize = 0;
    std::uint32_t crc = 0;
    std::time_t modified = 0;
    bool stored = false;         // kept without compression
};

// An archive held in memory, read entry by entry.
class ZipReader {
public:
    // None, with an error line naming `what`, when the bytes are not a readable zip archive
    // (a truncated download, an HTML error page ...).
    static std::optional<ZipReader> open(std::shared_ptr<const Bytes> archive, const std::string& what = "archive");
    static std::optional<ZipReader> open(Bytes archive, const std::string& what = "archive");

    ZipReader(ZipReader&& other) noexcept;
    ZipReader& operator=(ZipReader&& other) noexcept;
    ~ZipReader();

    const std::vector<ZipEntry>& entries() const { return entries_; }
    // The whole of one entry, checked against its CRC-32; none with an error line on failure.
    std::optional<Bytes> read(std::size_t index) const;
    std::optional<Bytes> read(const std::string& name) const;

    zip_t* handle() const { return zip_; }

private:
    friend class Unpacker;
    ZipReader() = default;
    std::shared_ptr<const Bytes> data_;
    zip_t* zip_ = nullptr;
    std::vector<ZipEntry> entries_;
};

// The relative path an entry is written to, with "/" between its steps: backslashes count as
// separators (archives made on Windows), empty and "." steps are dropped. None when the entry must
// not be written: an absolute name, a ".." step, a drive letter, or nothing left.
std::optional<std::string> safeEntryPath(const std::string& name);

struct UnpackLimits {
    std::uint64_t maxTotalBytes = 4ull * 1024 * 1024 * 1024;  // unpacked, all entries together
    std::size_t maxEntries = 100000;
};

struct UnpackResult {
    bool ok = false;
    std::string error;                  // why it failed (ok false)
    std::size_t filesWritten = 0;
    std::uint64_t bytesWritten = 0;
    std::vector<std::string> refused;   // entries not written for safety, by their stored names
};

// Unpacks an archive into a folder, entry by entry in archive order. Directory entries are
// skipped (files make their folders); unsafe names and symbolic links are refused and reported;
// existing files are overwritten and other files in the folder are left alone. The archive is
// checked against the limits before anything is written. A read or write error ends the unpack
// as a failure; files written before it stay.
class Unpacker {
public:
    Unpacker(std::shared_ptr<const Bytes> archive, std::string folder, UnpackLimits limits = {});
    Unpacker(Bytes archive, std::string folder, UnpackLimits limits = {});
    ~Unpacker();
    Unpacker(const Unpacker&) = delete;
    Unpacker& operator=(const Unpacker&) = delete;

    // Works for about `budget`, at least one small piece, and returns; true once finished.
    bool step(std::chrono::microseconds budget);
    // Runs to the end.
    const UnpackResult& run();

    bool done() const { return done_; }
    float progress() const;  // 0 to 1, by bytes
    const UnpackResult& result() const { return result_; }

private:
    bool begin();
    bool openEntry();
    bool copySome();
    void closeEntry(bool keepFile);
    void fail(const std::string& why);
    void finishOk();

    std::shared_ptr<const Bytes> data_;
    std::string folder_;
    UnpackLimits limits_;
    std::optional<ZipReader> reader_;
    UnpackResult result_;
    bool started_ = false, done_ = false;
    std::size_t next_ = 0;              // next entry to open
    zip_file_t* entry_ = nullptr;       // the entry being copied
    int fd_ = -1;
    std::string entryPath_;
    std::uint64_t totalBytes_ = 0;
    std::vector<std::string> madeFolders_;
    Bytes buffer_;
};

UnpackResult unpackToFolder(std::shared_ptr<const Bytes> archive, const std::string& folder, UnpackLimits limits = {});
UnpackResult unpackToFolder(Bytes archive, const std::string& folder, UnpackLimits limits = {});

// Writes archives of stored (uncompressed) entries with their time, size and CRC-32, "/" as the
// separator and no folder entries.
class ZipWriter {
public:
    // `name` may use "\" or "/"; it is written with "/". Time defaults to now.
    void addBytes(const std::string& name, Bytes data, std::optional<std::time_t> time = {});
    void addFile(const std::string& name, const std::string& path, std::optional<std::time_t> time = {});
    std::size_t size() const { return items_.size(); }

    // The file is replaced only once the whole archive is written. False with an error line.
    bool writeTo(const std::string& archivePath);
    std::optional<Bytes> toBytes();

private:
    struct Item {
        std::string name;
        Bytes data;
        std::string path;  // a file to read instead of data
        std::time_t time;
    };
    bool addAll(zip_t* za);
    std::vector<Item> items_;
};

// Every file under `folder` at any depth, named by its path below it, sorted by name.
bool zipFolder(const std::string& folder, const std::string& archivePath);

}  // namespace engine::zip
