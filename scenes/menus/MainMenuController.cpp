/*
 * Runs the two ways out of the menu as coroutines started by button clicks. The storybook way
 * fetches the list, compares its version with the one in the settings, downloads the cover package
 * if needed and then loads the storybook scene. The course way fetches the level list and loads
 * the level scene. Lists are stored in GameService before the scene that follows is loaded. When a
 * step fails, the shared retry dialog opens with an action that restarts the matching way.
 */
#include "scenes/menus/MainMenuController.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Settings.h"
#include "engine/ui/Button.h"
#include "scenes/menus/DownloadProgress.h"
#include "scenes/menus/MenuCommon.h"
#include "scenes/menus/MenuScenes.h"
#include "scenes/shell/ShellWidgets.h"
#include "services/ConfigService.h"
#include "services/GameService.h"

using engine::Json;

namespace {
// The "version" of a record or a list as a whole number.
std::optional<long long> versionOf(const Json& holder) {
    // Gives nothing when the member is missing or does not read as a whole number;
    // checkCoverVersion then cannot compare versions and downloads.
    const Json* v = engine::jsonMember(holder, "version");
    if (!v) return std::nullopt;
    return engine::jsonInt(*v);
}
}  // namespace

void MainMenuController::start() {
    auto self = me();
    auto books = [self] {
        if (auto* c = self.get()) c->onFreeBookButtonClicked();
    };
    if (auto* b = free_Story_Book_Button.get()) b->onClick.add(books);
    if (auto* b = free_Story_Book_Button_temp.get()) b->onClick.add(books);
    if (auto* b = premium_Button.get()) b->onClick.add([self] {
            if (auto* c = self.get()) c->onPremiumButtonClicked();
        });
    // The cancel button gets its handler here, once. The retry button is just looked up, because
    // its action depends on what failed and is set by openRetryDialog.
    if (auto* dialog = retryDownloadCanvas.get()) {
        auto found = shell::retryDialogButtons(*dialog);
        if (found.cancel) cancelButton = found.cancel->ref<engine::Button>();
        if (found.retry) retryButton = found.retry->ref<engine::Button>();
    }
    if (auto* b = cancelButton.get()) b->onClick.add([self] {
            if (auto* c = self.get()) c->onCancelButtonClicked();
        });
}

void MainMenuController::onFreeBookButtonClicked() { startCoroutine(getEBooks(), "getEBooks"); }

void MainMenuController::onPremiumButtonClicked() { startCoroutine(getLevelList(), "getLevelList"); }

void MainMenuController::onCancelButtonClicked() { menus::showObject(retryDownloadCanvas, false); }

void MainMenuController::onEBookRetryClicked() { startCoroutine(eBookRetry(), "eBookRetry"); }

void MainMenuController::onLevelRetryClicked() { startCoroutine(levelRetry(), "levelRetry"); }

engine::Routine MainMenuController::getEBooks() {
    menus::showObject(loadingCanvas, true);
    menus::toastInfo(messageCanvas, menus::kCheckingForUpdates);
    // Stays empty if the service is missing or delivers no list, and both cases lead to the retry
    // dialog.
    auto list = std::make_shared<std::optional<Json>>();
    if (auto* game = GameService::Instance()) {
        GameService::JsonResult take = [list](std::optional<Json> r) { *list = std::move(r); };
        co_await game->getFreeEBookList(std::move(take));
    }
    if (!*list) {
        auto self = me();
        menus::openRetryDialog(retryDownloadCanvas, retryButton, [self] {
            if (auto* c = self.get()) c->onEBookRetryClicked();
        });
        menus::showObject(loadingCanvas, false);
        menus::removeToast();
        co_return;
    }
    // Stored before the cover check, so that if the download fails, eBookRetry finds an object
    // here and need not fetch the list again. A separate copy is moved into the check to leave
    // this one intact.
    retryRes = **list;
    Json kept = retryRes;
    co_await checkCoverVersion(std::move(kept));
    menus::removeToast();
}

engine::Routine MainMenuController::checkCoverVersion(Json list) {
    std::string stored = engine::Settings::getString(ConfigService::EREADER_COVER_PREFKEY, "");
    if (!stored.empty()) {
        engine::log("Local Pref: " + stored);
        engine::log("Server Res: " + engine::jsonDump(list));
        auto record = engine::parseJsonObject(stored, ConfigService::EREADER_COVER_PREFKEY);
        std::optional<long long> local;
        if (record) local = versionOf(*record);
        std::optional<long long> server = versionOf(list);
        // The download is skipped if both versions are known and the local one is not older: local
        // 3 and server 3 go straight to the shelf, local 3 and server 4 download. An unreadable
        // setting also downloads.
        if (local && server && *local >= *server) {
            if (auto* gs = GameService::Instance()) gs->eReader_List_Res = list;
            co_await engine::nextFrame();
            engine::SceneManager::loadScene(kFreeStorybooksMenuScene);
            co_return;
        }
    }

    std::string url;
    if (const Json* u = engine::jsonMember(list, "url")) url = engine::jsonText(*u).value_or("");
    auto unpacked = std::make_shared<bool>(false);
    menus::toastInfo(messageCanvas, menus::kDownloading);
    if (auto* game = GameService::Instance()) {
        // Limited to this block, so the bar stops showing as soon as the download call has
        // finished, whatever its result.
        DownloadProgress::Watch watch;  // the overlay shows how far a download has come
        GameService::FlagResult done = [unpacked](bool ok) { *unpacked = ok; };
        std::string address = url;
        std::string folder = GameService::getRootResourceFolderPath();
        co_await game->downloadAndUnzipPackage(std::move(address), std::move(folder), std::move(done));
    }
    menus::removeToast();
    if (*unpacked) {
        // Written after the package is unpacked, so a failed download keeps the old record and the
        // next visit tries again. Just the version is saved, as in {"version": 7}; a list without
        // one is recorded as null.
        Json record = Json::object();
        record["version"] = nullptr;
        if (const Json* version = engine::jsonMember(list, "version")) record["version"] = *version;
        std::string text = engine::jsonDump(record);
        engine::Settings::setString(ConfigService::EREADER_COVER_PREFKEY, text);
        engine::Settings::save();
        engine::log("Saving Pref: " + text);
        // The list just fetched goes along, so the storybook menu never shows an older one.
        if (auto* gs = GameService::Instance()) gs->eReader_List_Res = list;
        engine::SceneManager::loadScene(kFreeStorybooksMenuScene);
        co_return;
    }
    auto self = me();
    menus::openRetryDialog(retryDownloadCanvas, retryButton, [self] {
        if (auto* c = self.get()) c->onEBookRetryClicked();
    });
    // The overlay is hidden here on failure; the two successful paths above leave it up while the
    // scene changes.
    menus::showObject(loadingCanvas, false);
}

engine::Routine MainMenuController::eBookRetry() {
    menus::showObject(loadingCanvas, true);
    // An object here means the list had arrived and the cover step failed, so the retry resumes
    // there. Otherwise it starts over with the list.
    if (retryRes.is_object()) {
        menus::toastInfo(messageCanvas, menus::kCheckingForUpdates);
        Json kept = retryRes;
        co_await checkCoverVersion(std::move(kept));
        menus::removeToast();
    } else {
        co_await getEBooks();
    }
    // Also reached after a success, since checkCoverVersion returns here once it has asked for the
    // next scene.
    menus::showObject(loadingCanvas, false);
}

engine::Routine MainMenuController::getLevelList() {
    menus::showObject(loadingCanvas, true);
    menus::toastInfo(messageCanvas, menus::kCheckingForUpdates);
    auto levels = std::make_shared<std::optional<Json>>();
    if (auto* game = GameService::Instance()) {
        GameService::JsonResult take = [levels](std::optional<Json> r) { *levels = std::move(r); };
        co_await game->getLevels(std::move(take));
    }
    if (*levels) {
        // Must be in place before the scene loads, as the level menu builds its tiles from this
        // list when it starts.
        if (auto* gs = GameService::Instance()) gs->all_Level_Obj = **levels;
        engine::SceneManager::loadScene(kLevelSelectionMenuScene);
    } else {
        auto self = me();
        menus::openRetryDialog(retryDownloadCanvas, retryButton, [self] {
            if (auto* c = self.get()) c->onLevelRetryClicked();
        });
    }
    // Shared by both outcomes, so neither the dialog nor a scene change is left behind the
    // overlay.
    menus::showObject(loadingCanvas, false);
}

engine::Routine MainMenuController::levelRetry() {
    menus::showObject(loadingCanvas, true);
    // Nothing from the failed try is kept, so the whole fetch is repeated, and a new failure opens
    // the dialog again.
    co_await getLevelList();
    menus::showObject(loadingCanvas, false);
}
