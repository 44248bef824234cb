// Versioned packages of the content store: the version record, the download, and the unpacking
// of an archive into a node's folder (unpacked beside it and swapped in whole).
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "engine/io/Zip.h"
#include "services/ConfigService.h"
#include "services/GameService.h"
#include "services/RemoteFileService.h"
#include "services/ToastMessageTool.h"

namespace fs = std::filesystem;
using engine::Json;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Unpacking gives the frame back this often, so the loading overlay keeps moving.
constexpr std::chrono::microseconds kSlice{8000};

// Parts of the names of the folders an update works in, beside its target. They cannot be node
// ids, so the leftovers of an interrupted update are told apart from content at start.
constexpr const char* kUnpackingMark = ".unpacking-";
constexpr const char* kReplacedMark = ".replaced-";

std::string withoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string normalised(const std::string& path) {
    return withoutTrailingSlash(fs::path(path).lexically_normal().generic_string());
}

std::string uniqueBeside(const std::string& target, const char* mark) {
    static unsigned counter = 0;
    return target + mark + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// Folders being unpacked into right now; a second unpack of the same folder waits its turn.
std::set<std::string>& busyTargets() {
    static std::set<std::string> s;
    return s;
}

// Holds a folder's turn for as long as it lives (also when its routine is stopped mid-way).
struct TargetTurn {
    std::string target;
    explicit TargetTurn(std::string t) : target(std::move(t)) { busyTargets().insert(target); }
    ~TargetTurn() { busyTargets().erase(target); }
    TargetTurn(const TargetTurn&) = delete;
    TargetTurn& operator=(const TargetTurn&) = delete;
};

// Removes a replaced folder a slice per frame: a big package's old version holds thousands of
// files and folders, and removing them at once would stall the frame for a tenth of a second.
// Runs as a free task; what a stopped run leaves is removed at the next start.
engine::Routine removeTreeSliced(std::string folder) {
    co_await engine::nextFrame();  // not in the frame that swapped the new version in
    std::vector<fs::path> files, folders;
    std::error_code ec;
    auto deadline = std::chrono::steady_clock::now() + kSlice;
    auto pace = [&deadline] {
        if (std::chrono::steady_clock::now() < deadline) return false;
        deadline = std::chrono::steady_clock::now() + kSlice;
        return true;
    };
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    while (!ec && it != end) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
        else files.push_back(it->path());
        it.increment(ec);
        if (pace()) co_await engine::nextFrame();
    }
    for (const auto& f : files) {
        fs::remove(f, ec);
        if (pace()) co_await engine::nextFrame();
    }
    // Children come after their parents in the listing: the deepest go first.
    for (auto f = folders.rbegin(); f != folders.rend(); ++f) {
        fs::remove(*f, ec);
        if (pace()) co_await engine::nextFrame();
    }
    // What is left (read-only entries the plain removal could not take) goes in one call.
    if (!engine::files::removeTree(folder)) engine::warning("Could not remove the replaced folder " + folder);
}

// The version a record or a node holds, as a whole number; none (with a log line) otherwise.
std::optional<long long> versionNumber(const Json* v, const std::string& what) {
    auto n = v ? engine::jsonInt(*v) : std::nullopt;
    if (!n) engine::warning(what + " version is not a whole number: " + (v ? engine::jsonDump(*v) : "none"));
    return n;
}

bool isUnitKey(const std::string& prefString) {
    return prefString == ConfigService::PREMIUM_UNIT_COVER_PREFKEY ||
           prefString == ConfigService::PREMIUM_UNIT_CONTENT_PREFKEY;
}

}  // namespace

void GameService::awake() {
    // Leftovers of an update that was cut short (the app ended mid-way): the swap never happened,
    // so the folder beside each is the version to keep.
    std::string root = getRootResourceFolderPath();
    for (const auto& name : engine::files::listFolders(root)) {
        if (name.find(kUnpackingMark) == std::string::npos && name.find(kReplacedMark) == std::string::npos) continue;
        engine::log("Removing an interrupted update's folder " + name);
        engine::files::removeTree(engine::files::join(root, name));
    }
}

void GameService::deleteFolder(const std::string& target_dir) {
    if (!engine::files::isFolder(target_dir)) {
        engine::warning("deleteFolder: no folder " + target_dir);
        return;
    }
    if (!engine::files::removeTree(target_dir)) engine::error("deleteFolder: could not remove " + target_dir);
}

engine::Routine GameService::checkVersionUsingKey(Json server_Res, std::string prefString, std::string folderPath,
                                                  engine::GameObject* msgCanvas, FlagResult a_result) {
    engine::Ref<GameService> self = ref<GameService>();
    // This is a coroutine: no ?: below (GCC 12 destroys a conditional's temporary twice).
    engine::Ref<engine::GameObject> canvas;
    if (msgCanvas) canvas = msgCanvas->ref();

    std::string idText;
    if (const Json* idValue = engine::jsonMember(server_Res, "id")) idText = engine::jsonText(*idValue).value_or("");
    const Json* urlValue = engine::jsonMember(server_Res, "url");
    if (!urlValue) {
        if (a_result) a_result(false);
        co_return;
    }
    if (idText.empty()) {
        engine::error("Version check of a node record without an \"id\": " + engine::jsonDump(server_Res));
        if (a_result) a_result(false);
        co_return;
    }
    std::string url = engine::jsonText(*urlValue).value_or("");

    Json record = Json::object();
    std::string stored = engine::Settings::getString(prefString, "");
    if (!stored.empty()) {
        auto parsed = engine::parseJsonObject(stored, prefString);
        if (parsed) record = std::move(*parsed);
        else engine::warning("Version record " + prefString + " is unreadable; starting it afresh");

        const Json* entry = engine::jsonMember(record, idText);
        if (entry && !entry->is_null()) {
            auto local = versionNumber(engine::jsonMember(*entry, "version"), "Local " + idText);
            auto server = versionNumber(engine::jsonMember(server_Res, "version"), "Server " + idText);
            // A record is only as good as the folder it speaks for: content removed behind its
            // back (or a lesson without its configuration) is fetched again.
            bool present = engine::files::isFolder(folderPath) &&
                           (!isUnitKey(prefString) || engine::files::isFile(engine::files::join(folderPath, "config.json")));
            if (local && server && *local >= *server && present) {
                engine::log("Local Version: " + std::to_string(*local));
                engine::log("Server Version: " + std::to_string(*server));
                if (a_result) a_result(true);
                co_return;
            }
            if (local && server && *local >= *server)
                engine::warning("Version record of " + idText + " says current but its folder is missing: " + folderPath);
        }
        debugText = "Update required";
    }

    if (auto* toasts = ToastMessageTool::Instance(); toasts && canvas) toasts->showInfo(canvas.get(), "Downloading...");

    // The download belongs to this service, so it finishes even if the caller's scene closes; the
    // state it reports into is shared, so a late answer finds nobody rather than a freed frame.
    struct Outcome {
        bool done = false;
        bool ok = false;
    };
    auto outcome = std::make_shared<Outcome>();
    FlagResult report = [outcome](bool ok) {
        outcome->ok = ok;
        outcome->done = true;
    };
    engine::Coroutine download = startCoroutine(downloadAndUnzipPackage(url, folderPath, report), "download");
    std::function<bool()> finished = [outcome, download] { return outcome->done || !download.running(); };
    co_await engine::until(finished);
    if (!self) co_return;  // the service went with the app

    if (auto* toasts = ToastMessageTool::Instance()) toasts->hideToast();
    if (outcome->ok) {
        self->debugText = "Download Completed";
        const Json* v = engine::jsonMember(server_Res, "version");
        Json entry = Json::object();
        entry["version"] = nullptr;
        if (v) entry["version"] = *v;
        record[idText] = std::move(entry);
        std::string text = engine::jsonDump(record);
        engine::Settings::setString(prefString, text);
        engine::log("Saving Pref: " + text);
        if (a_result) a_result(true);
    } else {
        self->debugText = "Download Failed";
        engine::log("Download and unzip failed");
        if (a_result) a_result(false);
    }
}

engine::Routine GameService::downloadAndUnzipPackage(std::string url, std::string path, FlagResult a_result) {
    auto* remote = RemoteFileService::Instance();
    if (!remote) {
        if (a_result) a_result(false);
        co_return;
    }
    std::shared_ptr<const Bytes> bytes;
    auto keep = [&bytes](std::optional<Bytes> b) {
        if (b) bytes = std::make_shared<const Bytes>(std::move(*b));
    };
    co_await remote->downloadFileByte(url, keep);
    if (!bytes) {
        if (a_result) a_result(false);
        co_return;
    }
    bool ok = false;
    auto done = [&ok](bool r) { ok = r; };
    co_await unpackPackage(bytes, path, done);
    if (a_result) a_result(ok);
}

engine::Routine GameService::unpackPackage(std::shared_ptr<const Bytes> archive, std::string path, FlagResult a_result) {
    const std::string target = normalised(path);
    const bool overRoot = target == normalised(getRootResourceFolderPath());

    // One unpack per folder at a time: a double tap must not write two versions into one place.
    // Predicates are named locals: GCC 12 destroys a capturing temporary in a co_await twice.
    std::function<bool()> free = [target] { return busyTargets().count(target) == 0; };
    co_await engine::until(free);
    TargetTurn turn(target);

    // A node folder is built beside the old one and swapped in; the content root (the global
    // package and the storybook covers share it) is unpacked over.
    // (No ?: here: GCC 12 destroys a conditional's temporary twice inside a coroutine.)
    std::string into = target;
    if (!overRoot) into = uniqueBeside(target, kUnpackingMark);
    engine::zip::Unpacker unpacker(archive, into);
    while (!unpacker.step(kSlice)) co_await engine::nextFrame();
    const auto& result = unpacker.result();
    if (!result.ok) {
        engine::error("Package not unpacked into " + target + ": " + result.error);
        if (!overRoot) engine::files::removeTree(into);
        if (a_result) a_result(false);
        co_return;
    }
    if (!overRoot) {
        std::string replaced;
        if (engine::files::exists(target)) {
            replaced = uniqueBeside(target, kReplacedMark);
            if (!engine::files::renamePath(target, replaced)) {
                engine::error("Package not swapped in: cannot move the old " + target + " aside");
                engine::files::removeTree(into);
                if (a_result) a_result(false);
                co_return;
            }
        }
        if (!engine::files::renamePath(into, target)) {
            engine::error("Package not swapped in: cannot move the new version to " + target);
            if (!replaced.empty()) engine::files::renamePath(replaced, target);
            engine::files::removeTree(into);
            if (a_result) a_result(false);
            co_return;
        }
        if (!replaced.empty()) engine::startTask(removeTreeSliced(replaced), "remove replaced package");
    }
    if (a_result) a_result(true);
}
