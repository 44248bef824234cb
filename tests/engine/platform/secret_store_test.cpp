/*
 * Checks the places a secret can be kept: a private file, memory, and a keyring backed by a file.
 * The tests look past the return values at what is left on disk, at the file mode and at the log,
 * since a value may sit only in its store and must not be logged. Most file tests work in a
 * temporary folder of their own. The last test switches a keyring between refusing and accepting,
 * to follow one value from the file to the keyring.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "PlatformTestSupport.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/SecretStore.h"

using namespace engine;
using platform_test::EnvGuard;
using platform_test::TempFolder;

namespace {

// Long and distinctive, so finding it in a file or a log line means the value itself got there and
// not a chance match.
constexpr const char* kToken = "tok-3f9a1c77e0b2d4c5a8e6";

// Returns the permission bits, including setuid, setgid and sticky. If stat fails the answer is
// 0xffff, which lies outside the 07777 mask, so an absent file can never pass for one with the
// expected mode.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0xffff;
    return st.st_mode & 07777;
}

// Every file under folder whose bytes contain needle.
std::vector<std::string> filesContaining(const std::string& folder, const std::string& needle) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        auto text = files::readText(e.path().string());
        // Only the bare file name is kept, so results can be compared without knowing the
        // temporary folder. The directory order is unspecified, so a check that expects several
        // names would need to sort them.
        if (text && text->find(needle) != std::string::npos) out.push_back(e.path().filename().string());
    }
    return out;
}

}  // namespace

TEST(FileSecretStore, RoundTripsAcrossInstancesInAFileOnlyTheUserCanRead) {
    TempFolder data;
    LogCapture logs;
    std::string path = data / "nested/secrets.json";
    {
        // The inner scope destroys this store, so the next instance can only know the values from
        // the file. The parent folder "nested" does not exist yet; the first write has to create
        // it.
        FileSecretStore store(path);
        EXPECT_EQ(store.get("access_token"), std::nullopt);
        ASSERT_TRUE(store.set("access_token", kToken));
        ASSERT_TRUE(store.set("other", "x"));
        ASSERT_TRUE(store.set("access_token", std::string(kToken) + "-2"));
    }
    FileSecretStore again(path);
    EXPECT_EQ(again.get("access_token"), std::string(kToken) + "-2");
    EXPECT_EQ(again.get("other"), "x");
    EXPECT_EQ(modeOf(path), 0600u);

    EXPECT_TRUE(again.remove("access_token"));
    EXPECT_TRUE(again.remove("access_token"));  // already gone is fine
    EXPECT_EQ(again.get("access_token"), std::nullopt);
    EXPECT_EQ(again.get("other"), "x");
    // A removal rewrites the contents too, and the file must come out of that with the same
    // private mode.
    EXPECT_EQ(modeOf(path), 0600u);

    // Nothing left beside it (temporary files), and the value never reached the log.
    EXPECT_EQ(files::listFiles(data / "nested"), std::vector<std::string>{"secrets.json"});
    EXPECT_FALSE(logs.contains(kToken));
}

TEST(FileSecretStore, TheValueSitsOnlyInTheStoreFileAndNeverInTheLog) {
    TempFolder data;
    files::writeText(data / "settings.json", "{\"user_name\":\"kid\"}");
    LogCapture logs(true);
    FileSecretStore store(data / FileSecretStore::kFileName);
    ASSERT_TRUE(store.set("access_token", kToken));
    ASSERT_TRUE(store.get("access_token"));
    store.set("bad key/..", kToken);  // refused: the log line must not carry the value either

    // settings.json lies in the same folder and is searched as well, so the one name in the result
    // shows that the value did not spread.
    EXPECT_EQ(filesContaining(data.path(), kToken), std::vector<std::string>{"secrets.json"});
    EXPECT_TRUE(logs.contains("refused a key"));
    EXPECT_FALSE(logs.contains(kToken)) << logs.text();
}

TEST(FileSecretStore, TightensALoosenedFile) {
    TempFolder data;
    std::string path = data / "secrets.json";
    // The file starts with valid contents but is then opened up to 0644. Reading through the store
    // must still give the value, and must also bring the mode back to 0600.
    ASSERT_TRUE(files::writeText(path, "{\"access_token\":\"abc\"}"));
    ::chmod(path.c_str(), 0644);
    LogCapture logs;
    FileSecretStore store(path);
    EXPECT_EQ(store.get("access_token"), "abc");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_TRUE(logs.contains("mode set back to 0600"));
}

TEST(FileSecretStore, CorruptFileGivesNoneWithAnErrorAndIsReplacedOnTheNextWrite) {
    TempFolder data;
    std::string path = data / "secrets.json";
    // The first text is not JSON at all; the other two are valid JSON, but an array and a string
    // where an object is needed. All are treated alike: no value, one kind of error, and a fresh
    // file on the next set.
    for (const char* bad : {"{not json", "[\"a\"]", "\"text\""}) {
        ASSERT_TRUE(files::writeText(path, bad));
        LogCapture logs;
        FileSecretStore store(path);
        EXPECT_EQ(store.get("access_token"), std::nullopt) << bad;
        EXPECT_TRUE(logs.contains("unreadable file")) << bad;
        EXPECT_TRUE(store.set("access_token", "new"));
        EXPECT_EQ(store.get("access_token"), "new");
        EXPECT_EQ(modeOf(path), 0600u);
    }
}

TEST(FileSecretStore, RefusesKeysThatAreNotPlainNamesAndASymlinkedFile) {
    TempFolder data;
    LogCapture logs;
    FileSecretStore store(data / "secrets.json");
    // Letters, digits, dot, dash and underscore are accepted, as the key below shows, yet ".." is
    // refused although it is made of allowed characters.
    for (const char* key : {"", "a/b", "..", "with space", "new\nline"}) EXPECT_FALSE(store.set(key, "v")) << key;
    EXPECT_TRUE(store.set("a.b-c_D9", "v"));

    // The link leads to a valid store file that holds this very key. Following it would return
    // "v", so an empty answer shows that the link itself was refused.
    std::filesystem::create_symlink(data / "secrets.json", data / "link.json");
    FileSecretStore viaLink(data / "link.json");
    EXPECT_EQ(viaLink.get("a.b-c_D9"), std::nullopt);
    EXPECT_TRUE(logs.contains("cannot open"));
}

TEST(SecretStoreChoice, WithoutASessionBusTheFileInTheDataFolderIsUsed) {
    TempFolder data, runtime;
    EnvGuard bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    EnvGuard rt("XDG_RUNTIME_DIR", runtime.path().c_str());  // no "bus" socket inside
    // The data folder is a process-wide setting, so the old one is remembered here and put back at
    // the end.
    std::string oldData = files::dataFolder();
    files::setDataFolder(data.path());

    LogCapture logs;
    EXPECT_FALSE(secretServiceAvailable());
    EXPECT_EQ(makeKeyringSecretStore(), nullptr);
    auto store = makeSecretStore();
    ASSERT_NE(store, nullptr);
    EXPECT_STREQ(store->backendName(), "file");
    ASSERT_TRUE(store->set("access_token", kToken));
    EXPECT_EQ(modeOf(data / "secrets.json"), 0600u);
    EXPECT_TRUE(logs.contains("no Secret Service"));

    files::setDataFolder(oldData);
}

TEST(MemorySecretStore, BehavesLikeAStore) {
    MemorySecretStore store;
    EXPECT_TRUE(store.set("access_token", "t"));
    EXPECT_EQ(store.get("access_token"), "t");
    EXPECT_TRUE(store.remove("access_token"));
    EXPECT_EQ(store.get("access_token"), std::nullopt);
    EXPECT_FALSE(store.set("a/b", "t"));
}

namespace {
// A keyring that can be told to refuse writes, as a locked one without a prompt does.
struct SwitchableKeyring : MemorySecretStore {
    bool refuse = false;
    bool set(const std::string& key, const std::string& value) override {
        return !refuse && MemorySecretStore::set(key, value);
    }
};
}  // namespace

TEST(KeyringWithFileStore, FallsBackToTheFileAndLeavesNoStaleCopyThere) {
    TempFolder data;
    std::string path = data / "secrets.json";
    auto keyringOwned = std::make_unique<SwitchableKeyring>();
    // Taken before the move, because the store becomes the owner. The pointer stays usable as long
    // as the store lives.
    auto* keyring = keyringOwned.get();
    KeyringWithFileStore store(std::move(keyringOwned), std::make_unique<FileSecretStore>(path));
    LogCapture logs;

    keyring->refuse = true;
    // The set succeeds even though the keyring refuses, because the file store takes the value
    // instead.
    ASSERT_TRUE(store.set("access_token", kToken));
    EXPECT_EQ(store.get("access_token"), kToken);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_TRUE(logs.contains("refused the value"));

    // Once the keyring takes it, the file copy goes.
    keyring->refuse = false;
    ASSERT_TRUE(store.set("access_token", "newer"));
    EXPECT_EQ(store.get("access_token"), "newer");
    // The older value must be gone from the disk. If it stayed, a later fallback read could bring
    // back a token that has since been replaced.
    EXPECT_EQ(filesContaining(data.path(), kToken), std::vector<std::string>{});
    EXPECT_EQ(FileSecretStore(path).get("access_token"), std::nullopt);

    EXPECT_TRUE(store.remove("access_token"));
    EXPECT_EQ(store.get("access_token"), std::nullopt);
    EXPECT_FALSE(logs.contains(kToken));
}
