/*
 * Keeps named secret strings in the desktop keyring, in a private JSON file, or in memory for
 * tests. makeSecretStore() picks the store at start: with a keyring it first moves over what the
 * file holds, then pairs both so that reads and writes try the keyring first. The file store keeps
 * no copy in memory; each get, set or remove loads the whole file, and a change writes the whole
 * map back. That load and save pair takes no lock, so two writers at once can lose one another's
 * change.
 */
#include "engine/platform/SecretStore.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace engine {

bool isValidSecretKey(const std::string& key) {
    // The cast matters: isalnum() on a negative char is undefined, and bytes above 0x7f are
    // negative where char is signed.
    if (key.empty() || key.size() > 128 || !std::isalnum(static_cast<unsigned char>(key[0]))) return false;
    for (unsigned char c : key)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

namespace {

// The message leaves the key out, since a caller that mixed up its arguments could be passing a
// secret here.
bool checkKey(const std::string& key) {
    if (isValidSecretKey(key)) return true;
    error("Secret store: refused a key that is not a plain name");
    return false;
}

// "a/b.json" gives "a", "b.json" gives ".", and "/b.json" gives "/", where cutting at the slash
// would leave nothing.
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

// --- file ---------------------------------------------------------------------------------------

FileSecretStore::FileSecretStore(std::string path) : path_(std::move(path)) {}

// An empty map and no value mean different things: a missing file is an empty store, while nullopt
// means a file is there but could not be used. remove() depends on that difference.
std::optional<std::map<std::string, std::string>> FileSecretStore::load() {
    std::map<std::string, std::string> entries;
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of programs the app starts.
    int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return entries;
        error("Secret store: cannot open " + path_ + ": " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    // Checks the open descriptor rather than the path, so the file tested is the very one read
    // below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error("Secret store: not a regular file: " + path_);
        return std::nullopt;
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        // Someone loosened it (a copy, a restore from backup): close it up again before reading.
        warning("Secret store: " + path_ + " was readable by others; mode set back to 0600");
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    }
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            error("Secret store: cannot read " + path_ + ": " + std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);

    // With exceptions turned off, bad JSON comes back as a discarded value. An empty file counts
    // as bad JSON too.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error("Secret store: unreadable file " + path_);
        return std::nullopt;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.value().is_string()) entries[it.key()] = it.value().get<std::string>();
    return entries;
}

bool FileSecretStore::save(const std::map<std::string, std::string>& entries) {
    std::string text;
    try {
        nlohmann::json doc = nlohmann::json::object();
        for (const auto& [k, v] : entries) doc[k] = v;
        // dump() throws on text that is not UTF-8. It runs before anything on disk is touched, so
        // the old file survives such a value.
        text = doc.dump();
    } catch (const std::exception&) {
        error("Secret store: a value is not valid UTF-8 text; nothing written");
        return false;
    }

    std::string folder = folderOf(path_);
    if (!files::makeFolders(folder)) {
        error("Secret store: cannot make folder " + folder);
        return false;
    }
    // The temporary file is made 0600 from its first byte, so the secret is never readable by
    // others, not even for the moment before the rename.
    std::string tmp = path_ + ".tmp-" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    // O_EXCL insists on creating the file, which is why a leftover of the same name is unlinked
    // first. It sits beside the target because rename() cannot cross file systems.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        error("Secret store: cannot write " + path_ + ": " + std::strerror(errno));
        return false;
    }
    // The mode given to open() is reduced by the umask; this sets exactly 0600.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        // write() may take only part of the text, so done advances by what was accepted and the
        // rest follows in the next round.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the new
    // name on an empty or partial file.
    ok = ok && ::fsync(fd) == 0;
    // close() stands on the left so that it runs even after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    // rename() replaces the old file in one step: a reader sees the whole old text or the whole
    // new one.
    ok = ok && ::rename(tmp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        error("Secret store: cannot write " + path_ + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::optional<std::string> FileSecretStore::get(const std::string& key) {
    if (!checkKey(key)) return std::nullopt;
    auto entries = load();
    if (!entries) return std::nullopt;
    auto it = entries->find(key);
    if (it == entries->end()) return std::nullopt;
    return it->second;
}

bool FileSecretStore::set(const std::string& key, const std::string& value) {
    if (!checkKey(key)) return false;
    // An unreadable file has already been reported; it is replaced rather than kept forever.
    auto entries = load().value_or(std::map<std::string, std::string>{});
    entries[key] = value;
    return save(entries);
}

bool FileSecretStore::remove(const std::string& key) {
    if (!checkKey(key)) return false;
    auto entries = load();
    // An unreadable file is replaced by an empty object, which surely no longer holds the key. In
    // a readable store a missing key returns at once without a write, so removing from a store
    // with no file creates none.
    if (!entries) entries.emplace();
    else if (!entries->erase(key)) return true;
    return save(*entries);
}

// --- memory -------------------------------------------------------------------------------------

std::optional<std::string> MemorySecretStore::get(const std::string& key) {
    // No key check is needed: set() refuses invalid names, so looking one up simply finds nothing.
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

// Applies the same key rule as the file store, so a test meets the same refusals.
bool MemorySecretStore::set(const std::string& key, const std::string& value) {
    if (!checkKey(key)) return false;
    entries_[key] = value;
    return true;
}

bool MemorySecretStore::remove(const std::string& key) {
    entries_.erase(key);
    return true;
}

// --- keyring with file ----------------------------------------------------------------------------

KeyringWithFileStore::KeyringWithFileStore(std::unique_ptr<SecretStore> keyring, std::unique_ptr<FileSecretStore> file)
    : keyring_(std::move(keyring)), file_(std::move(file)) {}

std::optional<std::string> KeyringWithFileStore::get(const std::string& key) {
    if (auto v = keyring_->get(key)) return v;
    if (!files::isFile(file_->path())) return std::nullopt;
    return file_->get(key);
}

bool KeyringWithFileStore::set(const std::string& key, const std::string& value) {
    if (keyring_->set(key, value)) {
        // No stale copy may stay in the file once the keyring holds the value.
        if (files::isFile(file_->path())) file_->remove(key);
        return true;
    }
    // An invalid key is turned away here so that the warning below does not blame the service for
    // it.
    if (!isValidSecretKey(key)) return false;
    warning("Secret store: the Secret Service refused the value; keeping it in " + file_->path());
    return file_->set(key, value);
}

// Both removals run before the results are combined; joining the calls with && would skip the file
// whenever the keyring failed.
bool KeyringWithFileStore::remove(const std::string& key) {
    bool a = keyring_->remove(key);
    bool b = file_->remove(key);
    return a && b;
}

// --- choice -------------------------------------------------------------------------------------

namespace {

// Secrets written by an earlier run without a keyring move into it, so nobody is logged out.
void moveFileIntoKeyring(const std::string& filePath, SecretStore& keyring) {
    auto text = files::readText(filePath);
    if (!text) return;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    // Also covers text that did not parse, since a discarded value is not an object.
    if (!json.is_object()) return;
    // set() is called before "&& moved" is evaluated, so one refusal does not stop the remaining
    // entries from being tried.
    bool moved = true;
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.value().is_string() && isValidSecretKey(it.key()))
            moved = keyring.set(it.key(), it.value().get<std::string>()) && moved;
    // One refused entry keeps the whole file, so get() can still fall back to it and the next
    // start tries the move again.
    if (moved) files::removeFile(filePath);
}

}  // namespace

std::unique_ptr<SecretStore> makeSecretStore() {
    std::string filePath = files::join(files::dataFolder(), FileSecretStore::kFileName);
    if (auto keyring = makeKeyringSecretStore()) {
        // The move needs the keyring while it is still held here; the next return hands it to the
        // combined store.
        if (files::isFile(filePath)) moveFileIntoKeyring(filePath, *keyring);
        log("Secret store: Secret Service");
        return std::make_unique<KeyringWithFileStore>(std::move(keyring), std::make_unique<FileSecretStore>(filePath));
    }
    log("Secret store: file " + filePath + " (no Secret Service on the session bus)");
    return std::make_unique<FileSecretStore>(filePath);
}

}  // namespace engine
