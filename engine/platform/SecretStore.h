#pragma once
// A small store for secrets (the access token), kept apart from the ordinary settings file. The
// real store is the desktop's Secret Service when one answers on the session bus; without one it is
// a file that only the user may read, in the data folder. Values are never logged.
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::optional<std::string> get(const std::string& key) = 0;
    virtual bool set(const std::string& key, const std::string& value) = 0;
    virtual bool remove(const std::string& key) = 0;  // true also when the key was not there
    virtual const char* backendName() const = 0;
};

// Keys are short names: a letter or digit, then letters, digits, '_', '-' and '.'; at most 128
// characters.
bool isValidSecretKey(const std::string& key);

// Whether a Secret Service answers on the session bus. Answers false at once when no session bus
// is configured (CI, a plain ssh login), and waits at most about two seconds otherwise.
bool secretServiceAvailable();

// The Secret Service store, or none when no service answers.
std::unique_ptr<SecretStore> makeKeyringSecretStore();

// A JSON object in a file of mode 0600. Written whole, through a temporary file of the same mode.
class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(std::string path);
    std::optional<std::string> get(const std::string& key) override;
    bool set(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    const char* backendName() const override { return "file"; }
    const std::string& path() const { return path_; }

    static constexpr const char* kFileName = "secrets.json";

private:
    std::optional<std::map<std::string, std::string>> load();
    bool save(const std::map<std::string, std::string>& entries);
    std::string path_;
};

// Test double: a map in memory.
class MemorySecretStore : public SecretStore {
public:
    std::optional<std::string> get(const std::string& key) override;
    bool set(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    const char* backendName() const override { return "memory"; }
    const std::map<std::string, std::string>& entries() const { return entries_; }

private:
    std::map<std::string, std::string> entries_;
};

// The Secret Service first, the file when the service refuses a write (no default collection, a
// locked keyring with nobody to unlock it). A value the service took is removed from the file.
class KeyringWithFileStore : public SecretStore {
public:
    KeyringWithFileStore(std::unique_ptr<SecretStore> keyring, std::unique_ptr<FileSecretStore> file);
    std::optional<std::string> get(const std::string& key) override;
    bool set(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    const char* backendName() const override { return "secret-service"; }

private:
    std::unique_ptr<SecretStore> keyring_;
    std::unique_ptr<FileSecretStore> file_;
};

// The app's store: the Secret Service when available (KeyringWithFileStore, after moving secrets
// an earlier run left in the file into it), else FileSecretStore in the data folder.
std::unique_ptr<SecretStore> makeSecretStore();

}  // namespace engine
