/*
 * Reads, unpacks and writes zip archives through libzip. Reading and unpacking both open the
 * archive over shared bytes that libzip uses in place, so these bytes must outlive the handle.
 * Unpacker is a small state machine: step() first runs begin(), then alternates between
 * openEntry() and copySome() until finishOk() or fail() ends it. ZipWriter only collects items;
 * addAll() hands them to libzip, which reads their contents when the archive is closed.
 */
#include "engine/io/Zip.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace fs = std::filesystem;

namespace engine::zip {

namespace {

// The most that one copySome() call moves, so step() looks at its clock again after at most 256
// KiB of unpacked data.
constexpr std::size_t kChunk = 256 * 1024;
// Cap of 1 GiB for an entry read whole into memory, tested against the bytes really unpacked.
constexpr std::uint64_t kMaxReadBytes = 1ull << 30;

// Either `zip` is set and the caller must discard it, or `zip` is null and `error` says why.
struct Opened {
    zip_t* zip = nullptr;
    std::string error;
};

Opened openArchive(const Bytes& data) {
    Opened out;
    // libzip takes an empty buffer for an empty archive; a real one has at least its end record.
    if (data.size() < 22) {
        out.error = "not a readable zip archive (too short)";
        return out;
    }
    zip_error_t err;
    zip_error_init(&err);
    // The 0 tells libzip not to free the buffer; it reads from `data` in place, so the caller
    // keeps the bytes alive until the archive is discarded.
    zip_source_t* src = zip_source_buffer_create(data.empty() ? nullptr : data.data(), data.size(), 0, &err);
    if (src) {
        out.zip = zip_open_from_source(src, ZIP_RDONLY, &err);
        // A successful open hands the source over to the archive; after a failed one it is still
        // ours to free.
        if (!out.zip) zip_source_free(src);
    }
    if (!out.zip) out.error = std::string("not a readable zip archive (") + zip_error_strerror(&err) + ")";
    zip_error_fini(&err);
    return out;
}

bool endsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

// Positions in the list equal libzip's entry indexes, which read() and openEntry() rely on. An
// entry whose details cannot be read is therefore still added, with default values, rather than
// left out.
std::vector<ZipEntry> listEntries(zip_t* za) {
    std::vector<ZipEntry> out;
    zip_int64_t n = zip_get_num_entries(za, 0);
    out.reserve(std::size_t(std::max<zip_int64_t>(n, 0)));
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        ZipEntry e;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0) {
            if (st.valid & ZIP_STAT_NAME) e.name = st.name;
            if (st.valid & ZIP_STAT_SIZE) e.size = st.size;
            if (st.valid & ZIP_STAT_COMP_SIZE) e.compressedSize = st.comp_size;
            if (st.valid & ZIP_STAT_CRC) e.crc = st.crc;
            if (st.valid & ZIP_STAT_MTIME) e.modified = st.mtime;
            if (st.valid & ZIP_STAT_COMP_METHOD) e.stored = st.comp_method == ZIP_CM_STORE;
        }
        e.isDirectory = endsWithSeparator(e.name);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix the upper 16 bits hold the file mode: a mode of octal 120777 is
        // a symbolic link, 100644 a regular file. Other systems give these bits no such meaning,
        // so they are not looked at.
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX)
            e.isSymlink = S_ISLNK(attributes >> 16);
        out.push_back(std::move(e));
    }
    return out;
}

// True for "C:" and for "C:name" alike. The cast matters because isalpha() is undefined for
// negative char values, which bytes of UTF-8 text can be.
bool isDriveLetter(const std::string& step) {
    return step.size() >= 2 && step[1] == ':' && std::isalpha(static_cast<unsigned char>(step[0]));
}

// write() may take fewer bytes than asked, so the rest is offered again until nothing is left; an
// interrupted call is simply repeated. On false, errno still tells the caller the reason.
bool writeAll(int fd, const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= std::size_t(w);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- reading

std::optional<ZipReader> ZipReader::open(std::shared_ptr<const Bytes> archive, const std::string& what) {
    // A null archive is treated as an empty one and then fails in openArchive() as too short.
    if (!archive) archive = std::make_shared<const Bytes>();
    Opened o = openArchive(*archive);
    if (!o.zip) {
        engine::error("Cannot open " + what + ": " + o.error);
        return std::nullopt;
    }
    ZipReader r;
    // Moving the pointer leaves the bytes where they are, so the address libzip already holds
    // stays valid.
    r.data_ = std::move(archive);
    r.zip_ = o.zip;
    r.entries_ = listEntries(o.zip);
    return r;
}

std::optional<ZipReader> ZipReader::open(Bytes archive, const std::string& what) {
    return open(std::make_shared<const Bytes>(std::move(archive)), what);
}

// The source's handle becomes null, so just one of the two destructors discards the archive, and
// read() by index on the emptied reader gives none.
ZipReader::ZipReader(ZipReader&& other) noexcept
    : data_(std::move(other.data_)), zip_(std::exchange(other.zip_, nullptr)), entries_(std::move(other.entries_)) {}

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
    if (this != &other) {
        // The old archive must be discarded while data_ still holds the bytes it reads from.
        if (zip_) zip_discard(zip_);
        data_ = std::move(other.data_);
        zip_ = std::exchange(other.zip_, nullptr);
        entries_ = std::move(other.entries_);
    }
    return *this;
}

// The body runs before the members are destroyed, so the archive is closed before its bytes are
// released.
ZipReader::~ZipReader() {
    if (zip_) zip_discard(zip_);
}

std::optional<Bytes> ZipReader::read(std::size_t index) const {
    if (!zip_ || index >= entries_.size()) return std::nullopt;
    const std::string& name = entries_[index].name;
    zip_file_t* f = zip_fopen_index(zip_, index, 0);
    if (!f) {
        engine::error("Cannot read zip entry " + name + ": " + zip_strerror(zip_));
        return std::nullopt;
    }
    Bytes out;
    // The size is what the archive claims, so the reservation stops at 64 MiB; a larger entry
    // grows the vector as data arrives.
    out.reserve(std::size_t(std::min<std::uint64_t>(entries_[index].size, 64ull << 20)));
    std::uint8_t buf[64 * 1024];
    for (;;) {
        zip_int64_t n = zip_fread(f, buf, sizeof buf);
        // A damaged entry can fail here after some data was read; the partial bytes are dropped
        // and the caller gets none.
        if (n < 0) {
            engine::error("Cannot read zip entry " + name + ": " + zip_file_strerror(f));
            zip_fclose(f);
            return std::nullopt;
        }
        if (n == 0) break;
        if (out.size() + std::size_t(n) > kMaxReadBytes) {
            engine::error("Cannot read zip entry " + name + ": too large");
            zip_fclose(f);
            return std::nullopt;
        }
        out.insert(out.end(), buf, buf + n);
    }
    zip_fclose(f);
    return out;
}

// With duplicate names the first entry wins; use the index to reach the others.
std::optional<Bytes> ZipReader::read(const std::string& name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return read(i);
    engine::error("No zip entry named " + name);
    return std::nullopt;
}

// Rebuilds the name step by step, so "a\.\b//c.txt" becomes "a/b/c.txt". A ".." step refuses the
// whole name, even where it would stay inside the folder, as in "a/../b".
std::optional<std::string> safeEntryPath(const std::string& name) {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    if (n.empty() || n[0] == '/') return std::nullopt;
    std::string out;
    std::size_t i = 0;
    bool first = true;
    // The last step has j == n.size() and leaves the loop by a break. For "a/" the first pass
    // takes "a", the second finds an empty step at the end, and the result is "a".
    while (i <= n.size()) {
        std::size_t j = n.find('/', i);
        if (j == std::string::npos) j = n.size();
        std::string step = n.substr(i, j - i);
        i = j + 1;
        if (first && isDriveLetter(step)) return std::nullopt;
        first = false;
        if (step.empty() || step == ".") {
            if (j == n.size()) break;
            continue;
        }
        if (step == "..") return std::nullopt;
        // A zero byte would cut the path short once it is passed on as a C string.
        if (step.find('\0') != std::string::npos) return std::nullopt;
        if (!out.empty()) out += '/';
        out += step;
        if (j == n.size()) break;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// ---------------------------------------------------------------- unpacking

Unpacker::Unpacker(std::shared_ptr<const Bytes> archive, std::string folder, UnpackLimits limits)
    : data_(archive ? std::move(archive) : std::make_shared<const Bytes>()), folder_(std::move(folder)), limits_(limits) {}

Unpacker::Unpacker(Bytes archive, std::string folder, UnpackLimits limits)
    : Unpacker(std::make_shared<const Bytes>(std::move(archive)), std::move(folder), limits) {}

// Dropping an unfinished unpack deletes the file being written; files completed earlier stay.
Unpacker::~Unpacker() { closeEntry(false); }

// Measured against the sizes the archive declares: 50 of 200 bytes gives 0.25. When those add up
// to zero, the share of entries visited is used instead. A failed unpack also reads as 1, since it
// is done.
float Unpacker::progress() const {
    if (done_) return 1.0f;
    if (!reader_) return 0.0f;
    if (totalBytes_ > 0) return float(double(result_.bytesWritten) / double(totalBytes_));
    auto n = reader_->entries().size();
    return n ? float(double(next_) / double(n)) : 0.0f;
}

// The one way to end as a failure. The open entry is closed first because it belongs to the
// archive, then the reader goes, then the bytes. Callers must return right away: reader_ is empty
// afterwards and references to its entries are dead.
void Unpacker::fail(const std::string& why) {
    closeEntry(false);
    result_.ok = false;
    result_.error = why;
    done_ = true;
    reader_.reset();
    data_.reset();
    engine::error("Cannot unpack archive into " + folder_ + ": " + why);
}

void Unpacker::finishOk() {
    result_.ok = true;
    done_ = true;
    // Releases the archive at once, so a finished Unpacker kept for its result does not hold on to
    // the package's bytes.
    reader_.reset();
    data_.reset();
}

// Ends the current entry, if there is one, and deletes its file unless it is complete and wanted.
// It can call fail(), which calls back here, but by then both the entry and the descriptor are
// cleared and the inner call does nothing.
void Unpacker::closeEntry(bool keepFile) {
    if (entry_) zip_fclose(entry_);
    entry_ = nullptr;
    if (fd_ >= 0) {
        // Closing can report a write error that write() did not, so a file counts as written only
        // if this succeeds too.
        bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!keepFile || !closed) ::unlink(entryPath_.c_str());
        if (keepFile && !closed) {
            fail("Cannot write " + entryPath_ + ": " + std::strerror(errno));
            return;
        }
    }
}

bool Unpacker::begin() {
    Opened o = openArchive(*data_);
    if (!o.zip) {
        fail(o.error);
        return false;
    }
    // Filled in directly rather than through ZipReader::open(), so that the reason for a failure
    // lands in the result as well as in the log.
    ZipReader r;
    r.data_ = data_;
    r.zip_ = o.zip;
    r.entries_ = listEntries(o.zip);
    reader_ = std::move(r);
    const auto& entries = reader_->entries();
    if (entries.size() > limits_.maxEntries) {
        fail("too many entries (" + std::to_string(entries.size()) + ", the limit is " +
             std::to_string(limits_.maxEntries) + ")");
        return false;
    }
    totalBytes_ = 0;
    for (const auto& e : entries) {
        if (e.isDirectory) continue;
        // Entries that will later be refused count towards the total too, since names are not
        // looked at until openEntry().
        totalBytes_ += e.size;
        if (totalBytes_ > limits_.maxTotalBytes) {
            fail("unpacked size over the limit of " + std::to_string(limits_.maxTotalBytes) + " bytes");
            return false;
        }
    }
    if (!files::makeFolders(folder_)) {
        fail("cannot make the folder");
        return false;
    }
    buffer_.resize(kChunk);
    return true;
}

// Handles exactly one entry. True means carry on, also when the entry was skipped or refused and
// entry_ stays null; false means fail() has ended the unpack.
bool Unpacker::openEntry() {
    // Advanced before any early return, so a skipped or refused entry is not met again.
    std::size_t index = next_++;
    const ZipEntry& e = reader_->entries()[index];
    if (e.isDirectory) return true;
    auto rel = e.isSymlink ? std::nullopt : safeEntryPath(e.name);
    if (!rel) {
        engine::warning("Zip entry not written (" + std::string(e.isSymlink ? "a symbolic link" : "unsafe name") +
                        "): " + e.name);
        result_.refused.push_back(e.name);
        return true;
    }
    entryPath_ = folder_ + "/" + *rel;
    std::size_t slash = rel->rfind('/');
    if (slash != std::string::npos) {
        std::string parent = folder_ + "/" + rel->substr(0, slash);
        // Remembering the folders already made spares a file system call per file. For "a/b/c.txt"
        // slash is 3 and the parent is "a/b" below the target folder.
        if (std::find(madeFolders_.begin(), madeFolders_.end(), parent) == madeFolders_.end()) {
            std::error_code ec;
            fs::create_directories(parent, ec);
            // The test is whether the folder now exists, whatever create_directories() reported;
            // one that was there before is fine.
            if (!fs::is_directory(parent, ec)) {
                fail("cannot make the folder " + parent);
                return false;
            }
            madeFolders_.push_back(parent);
        }
    }
    entry_ = zip_fopen_index(reader_->handle(), index, 0);
    if (!entry_) {
        fail("cannot read entry " + e.name + " (" + zip_strerror(reader_->handle()) + ")");
        return false;
    }
    // Never through a symbolic link already standing at the target.
    fd_ = ::open(entryPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        // Taken now, because closing the entry may change errno. fd_ is still negative, so fail()
        // deletes nothing at the target path.
        std::string why = std::strerror(errno);
        zip_fclose(entry_);
        entry_ = nullptr;
        fail("cannot write " + entryPath_ + " (" + why + ")");
        return false;
    }
    return true;
}

// Moves one buffer of the open entry to its file; reading nothing means the entry is complete.
// False means the unpack has failed.
bool Unpacker::copySome() {
    zip_int64_t n = zip_fread(entry_, buffer_.data(), buffer_.size());
    if (n < 0) {
        fail("cannot read entry " + entryPath_ + " (" + zip_file_strerror(entry_) + ")");
        return false;
    }
    if (n == 0) {
        closeEntry(true);
        // closeEntry() returns nothing; a failed close shows only through done_, and the file must
        // then not be counted.
        if (done_) return false;
        ++result_.filesWritten;
        return true;
    }
    // begin() added up declared sizes, but an entry can unpack to more than it declares, so the
    // real bytes are held to the limit as well.
    if (result_.bytesWritten + std::uint64_t(n) > limits_.maxTotalBytes) {
        fail("unpacked size over the limit of " + std::to_string(limits_.maxTotalBytes) + " bytes");
        return false;
    }
    if (!writeAll(fd_, buffer_.data(), std::size_t(n))) {
        fail("cannot write " + entryPath_ + " (" + std::strerror(errno) + ")");
        return false;
    }
    result_.bytesWritten += std::uint64_t(n);
    return true;
}

// Each pass does one thing: copy a piece of the open entry, open the next one, or finish. The
// clock is read after a pass, so even a zero budget makes progress. True covers failure too;
// result().ok tells the two apart.
bool Unpacker::step(std::chrono::microseconds budget) {
    if (done_) return true;
    auto deadline = std::chrono::steady_clock::now() + budget;
    if (!started_) {
        // begin() runs once, within the first call, and is not cut short by the budget.
        started_ = true;
        if (!begin()) return true;
    }
    do {
        if (entry_) {
            if (!copySome()) return true;
        } else if (next_ < reader_->entries().size()) {
            if (!openEntry()) return true;
        } else {
            finishOk();
            return true;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return done_;
}

const UnpackResult& Unpacker::run() {
    // One hour per call is just a large budget; the loop goes on for as long as the unpack needs.
    while (!step(std::chrono::hours(1))) {
    }
    return result_;
}

UnpackResult unpackToFolder(std::shared_ptr<const Bytes> archive, const std::string& folder, UnpackLimits limits) {
    Unpacker u(std::move(archive), folder, limits);
    // The result is copied out, as the one run() refers to dies with `u`.
    return u.run();
}

UnpackResult unpackToFolder(Bytes archive, const std::string& folder, UnpackLimits limits) {
    return unpackToFolder(std::make_shared<const Bytes>(std::move(archive)), folder, limits);
}

// ---------------------------------------------------------------- writing

void ZipWriter::addBytes(const std::string& name, Bytes data, std::optional<std::time_t> time) {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    // An empty path marks an item whose contents are in `data`.
    items_.push_back({std::move(n), std::move(data), {}, time.value_or(std::time(nullptr))});
}

void ZipWriter::addFile(const std::string& name, const std::string& path, std::optional<std::time_t> time) {
    std::string n = name;
    std::replace(n.begin(), n.end(), '\\', '/');
    // The path alone is kept; the file is read when the archive is written, so it must still be
    // there then.
    items_.push_back({std::move(n), {}, path, time.value_or(std::time(nullptr))});
}

// Queues all items without copying their data: items_ must stay unchanged until the archive is
// closed or discarded. On false the caller discards the archive, and with it the items already
// added.
bool ZipWriter::addAll(zip_t* za) {
    for (auto& item : items_) {
        // A trailing slash would denote a folder entry, and this writer makes none.
        if (item.name.empty() || item.name.back() == '/') {
            engine::error("Cannot write zip entry with the name \"" + item.name + "\"");
            return false;
        }
        zip_source_t* src = nullptr;
        if (item.path.empty()) {
            src = zip_source_buffer(za, item.data.empty() ? nullptr : item.data.data(), item.data.size(), 0);
        } else {
            if (!files::isFile(item.path)) {
                engine::error("Cannot add to zip archive, no such file: " + item.path);
                return false;
            }
            // From offset 0, with -1 meaning up to the end of the file.
            src = zip_source_file(za, item.path.c_str(), 0, -1);
        }
        if (!src) {
            engine::error("Cannot add zip entry " + item.name + ": " + zip_strerror(za));
            return false;
        }
        // A later item replaces an earlier one of the same name. On success the archive owns the
        // source; on failure it must be freed here.
        zip_int64_t idx = zip_file_add(za, item.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            engine::error("Cannot add zip entry " + item.name + ": " + zip_strerror(za));
            return false;
        }
        if (zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_mtime(za, zip_uint64_t(idx), item.time, 0) != 0) {
            engine::error("Cannot set up zip entry " + item.name + ": " + zip_strerror(za));
            return false;
        }
    }
    return true;
}

namespace {
// libzip writes no file for an archive without entries; this is the standard empty archive.
Bytes emptyArchive() {
    // Just the end record: its signature followed by zero counts, sizes and offsets. At 22 bytes
    // it also meets the minimum openArchive() asks for.
    Bytes b(22, 0);
    b[0] = 0x50, b[1] = 0x4b, b[2] = 0x05, b[3] = 0x06;
    return b;
}
}  // namespace

bool ZipWriter::writeTo(const std::string& archivePath) {
    if (items_.empty()) return files::writeBytes(archivePath, emptyArchive());
    fs::path target(archivePath);
    // A bare file name has no parent, and there is no folder to make.
    if (target.has_parent_path()) files::makeFolders(target.parent_path().string());
    int code = 0;
    // libzip writes a temporary file beside the target and renames it over at the end.
    zip_t* za = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        engine::error("Cannot write zip archive " + archivePath + ": " + zip_error_strerror(&err));
        zip_error_fini(&err);
        return false;
    }
    if (!addAll(za)) {
        zip_discard(za);
        return false;
    }
    // The contents are read and written here, so a vanished or unreadable source file shows up at
    // this point. After a failed close the archive is still open and has to be discarded.
    if (zip_close(za) != 0) {
        engine::error("Cannot write zip archive " + archivePath + ": " + zip_strerror(za));
        zip_discard(za);
        return false;
    }
    return true;
}

std::optional<Bytes> ZipWriter::toBytes() {
    if (items_.empty()) return emptyArchive();
    zip_error_t err;
    zip_error_init(&err);
    // An empty buffer source that libzip writes the new archive into.
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* za = src ? zip_open_from_source(src, ZIP_TRUNCATE, &err) : nullptr;
    if (!za) {
        engine::error(std::string("Cannot make zip archive: ") + zip_error_strerror(&err));
        if (src) zip_source_free(src);
        zip_error_fini(&err);
        return std::nullopt;
    }
    zip_error_fini(&err);
    zip_source_keep(src);  // outlives the archive so its bytes can be read back
    if (!addAll(za)) {
        // Two references to the source are held by now: discarding drops the archive's, the free
        // drops the one kept above.
        zip_discard(za);
        zip_source_free(src);
        return std::nullopt;
    }
    if (zip_close(za) != 0) {
        engine::error(std::string("Cannot make zip archive: ") + zip_strerror(za));
        zip_discard(za);
        zip_source_free(src);
        return std::nullopt;
    }
    std::optional<Bytes> out;
    if (zip_source_open(src) == 0) {
        // The length is found by seeking to the end, then the position goes back to the start for
        // the read.
        zip_source_seek(src, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(src);
        zip_source_seek(src, 0, SEEK_SET);
        if (size >= 0) {
            Bytes b(static_cast<std::size_t>(size));
            // A short read leaves `out` empty and is reported below as a failure.
            if (size == 0 || zip_source_read(src, b.data(), zip_uint64_t(size)) == size) out = std::move(b);
        }
        zip_source_close(src);
    }
    zip_source_free(src);
    if (!out) engine::error("Cannot read back the zip archive made in memory");
    return out;
}

bool zipFolder(const std::string& folder, const std::string& archivePath) {
    if (!files::isFolder(folder)) {
        engine::error("Cannot zip a missing folder: " + folder);
        return false;
    }
    std::vector<std::pair<std::string, std::string>> found;  // name, path
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // is_regular_file() follows links, so a link to a file passes it and needs the second test
        // to be left out.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        found.push_back({fs::relative(it->path(), folder, ec).generic_string(), it->path().string()});
    }
    // A listing error ends the loop early and arrives here, so no archive is made from a partial
    // list.
    if (ec) {
        engine::error("Cannot list folder " + folder + ": " + ec.message());
        return false;
    }
    // Directory order varies between systems; sorting gives the same entry order for the same
    // files.
    std::sort(found.begin(), found.end());
    ZipWriter w;
    // One time for all entries, taken once, instead of each file's own.
    std::time_t now = std::time(nullptr);
    for (auto& [name, path] : found) w.addFile(name, path, now);
    return w.writeTo(archivePath);
}

}  // namespace engine::zip
