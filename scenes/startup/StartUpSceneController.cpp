/*
 * Runs the app's first screen, from the user agreement through the version check to NEXT_SCENE.
 * start launches the global package run, then goes straight to CheckClientVersion if an acceptance
 * is stored; otherwise it shows the agreement, whose Agree button leads to the same check. The
 * check ends in NEXT_SCENE or in the update dialog, where Update opens the store page and Skip
 * goes on. The package run goes its own way: nothing here waits for it, and it records the
 * unpacked version in Settings for later runs.
 */
#include "scenes/startup/StartUpSceneController.h"

#include <memory>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Json.h"
#include "engine/io/Settings.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/Application.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "scenes/startup/ClientVersion.h"
#include "services/ConfigService.h"
#include "services/GameService.h"
#include "services/ToastMessageTool.h"

namespace {

using engine::Json;

const std::string kConnectionError = "Error connecting to server";
const std::string kChecking = "Checking for updates";

// The one global package run of the app, so that a start-up scene opened again (after a logout)
// does not fetch the same archive twice at once.
engine::Coroutine g_globalPackageRun;

void toast(engine::GameObject* canvas, const std::string& message, int type) {
    if (!canvas) return;
    if (auto* tool = ToastMessageTool::Instance()) tool->showInfo(canvas, message, type);
}

void hideToast() {
    if (auto* tool = ToastMessageTool::Instance()) tool->hideToast();
}

// "require_update" as the service sends it: a truth value (numbers and "true" texts accepted).
bool truthValue(const Json* v) {
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return engine::jsonInt(*v).value_or(0) != 0;
    // Texts must match exactly, so "True" counts as false, as does a missing member.
    auto t = engine::jsonText(*v);
    return t && (*t == "true" || *t == "1");
}

// The click handler keeps a ref and looks it up at each tap, so a tap that finds the component
// gone does nothing. A button that is not set is skipped.
template <class C>
void bind(engine::Ref<engine::Button>& button, engine::Ref<C> self, void (C::*handler)()) {
    if (auto* b = button.get())
        b->onClick.add([self, handler] {
            if (auto* s = self.get()) (s->*handler)();
        });
}

}  // namespace

void StartUpSceneController::start() {
    startGlobalPackageUpdate(messageCanvas);

    auto self = this->self<StartUpSceneController>();
    bind(update_btn, self, &StartUpSceneController::UpdateBtnPressed);
    bind(skip_btn, self, &StartUpSceneController::SkipBtnPressed);
    bind(agree_btn, self, &StartUpSceneController::AgreeButtonPressed);
    bind(disagree_btn, self, &StartUpSceneController::DisagreeButtonPressed);
    if (auto* dialog = updateCanvas.get()) dialog->setActive(false);

    // Any stored text counts as accepted; AgreeButtonPressed writes it.
    if (!engine::Settings::getString(AGREEMENT_KEY).empty()) {
        toast(messageCanvas.get(), kChecking, ToastMessageTool::TYPE::INFO);
        if (auto* agreement = userAgreementCanvas.get()) agreement->setActive(false);
        checking_ = true;
        startCoroutine(CheckClientVersion(), "CheckClientVersion");
    } else if (auto* agreement = userAgreementCanvas.get()) {
        agreement->setActive(true);
    }

    if (auto* label = versionText.get()) label->setText("Current Version: " + engine::appInfo().version);
}

std::string StartUpSceneController::storePageAddress() {
    const auto& info = engine::appInfo();
    // The address is the prefix followed by the company name, a dot and the product name, so a
    // change to either name changes the page that opens.
    return std::string(engine::kStorePagePrefix) + info.companyName + "." + info.productName;
}

void StartUpSceneController::UpdateBtnPressed() {
    if (!engine::urlOpener().open(storePageAddress())) engine::warning("Could not open the store page");
}

void StartUpSceneController::SkipBtnPressed() { engine::SceneManager::loadScene(NEXT_SCENE); }

void StartUpSceneController::AgreeButtonPressed() {
    auto* tick = toggle_btn.get();
    // A missing check box counts as not ticked, so the agreement is never stored without a tick.
    if (!tick || !tick->isOn()) {
        toast(messageCanvas.get(), "Please tick on the check box before continue", ToastMessageTool::TYPE::INFO);
        return;
    }
    // Stored before the check runs, so the acceptance holds even if the check fails, and the next
    // start skips the agreement.
    engine::Settings::setString(AGREEMENT_KEY, "true");
    // A second tap while the check runs would only start the same check again.
    if (checking_) return;
    // Not reset when the check ends, since each way out either loads the next scene or leaves the
    // user with the update dialog.
    checking_ = true;
    startCoroutine(AgreeButtonClicked(), "AgreeButtonClicked");
}

engine::Routine StartUpSceneController::AgreeButtonClicked() {
    toast(messageCanvas.get(), kChecking, ToastMessageTool::TYPE::INFO);
    co_await CheckClientVersion();
}

void StartUpSceneController::DisagreeButtonPressed() { engine::requestQuit(); }

engine::Routine StartUpSceneController::CheckClientVersion() {
    // The callback shares ownership of this slot, so an answer that comes after the coroutine is
    // gone still has a place to go. The slot also stays empty when there is no GameService, and
    // that is handled like a failed check.
    auto answer = std::make_shared<std::optional<Json>>();
    if (auto* game = GameService::Instance()) {
        GameService::JsonResult take = [answer](std::optional<Json> r) { *answer = std::move(r); };
        co_await game->StartClientVersionCheck(std::move(take));
    }
    if (!*answer) {
        // Nothing to offer without an answer: say so, then let the user in all the same.
        toast(messageCanvas.get(), kConnectionError, ToastMessageTool::TYPE::ERROR);
        // Leaves time to read the toast before the scene changes.
        co_await engine::realSeconds(FAILED_CHECK_PAUSE);
        engine::SceneManager::loadScene(NEXT_SCENE);
        co_return;
    }

    const Json& data = **answer;
    const std::string installed = engine::appInfo().version;
    engine::log("Client version check: " + engine::jsonDump(data) + ", installed version " + installed);
    const Json* offeredValue = engine::jsonMember(data, "app_version");
    // A missing app_version becomes an empty text, which compareClientVersion cannot compare;
    // nothing counts as newer then, and the next scene opens.
    const std::string offered = offeredValue ? engine::jsonText(*offeredValue).value_or("") : std::string();
    const ClientVersionOffer offer = compareClientVersion(installed, offered);
    if (auto* text = updateText.get()) text->setText(updateMessage(offer.shown));

    // Skip is removed before the dialog is shown, so a required update leaves Update as its only
    // button.
    if (truthValue(engine::jsonMember(data, "require_update")))
        if (auto* skip = skip_btn.get()) skip->gameObject().setActive(false);
    hideToast();
    // A requirement without a newer version has nothing to install: go on as for no update.
    if (!offer.newer) {
        engine::SceneManager::loadScene(NEXT_SCENE);
        co_return;
    }
    if (auto* dialog = updateCanvas.get()) dialog->setActive(true);
}

// Returns true when a run is already going or has just been started, and false only when there is
// no GameService to run it.
bool StartUpSceneController::startGlobalPackageUpdate(engine::Ref<engine::GameObject> toastCanvas) {
    if (g_globalPackageRun.running()) return true;
    auto* game = GameService::Instance();
    if (!game) return false;
    // Started on GameService and not on this component, so the run is not tied to this component's
    // life. For the same reason init uses none of its members and gets the toast canvas as a ref.
    g_globalPackageRun = game->startCoroutine(init(std::move(toastCanvas)), "Global package update");
    return true;
}

engine::Routine StartUpSceneController::init(engine::Ref<engine::GameObject> toastCanvas) {
    auto info = std::make_shared<std::optional<Json>>();
    if (auto* game = GameService::Instance()) {
        GameService::JsonResult take = [info](std::optional<Json> r) { *info = std::move(r); };
        co_await game->getGlobalPackageInfo(std::move(take));
    }
    if (!*info) {
        toast(toastCanvas.get(), kConnectionError, ToastMessageTool::TYPE::INFO);
        co_return;
    }
    const Json& data = **info;
    const Json* versionValue = engine::jsonMember(data, "version");
    const auto offered = versionValue ? engine::jsonInt(*versionValue) : std::nullopt;
    const Json* urlValue = engine::jsonMember(data, "url");
    const std::string url = urlValue ? engine::jsonText(*urlValue).value_or("") : std::string();
    // Both values are needed before anything is downloaded: the version to compare and record, the
    // address to fetch from.
    if (!offered || url.empty()) {
        engine::error("Global package info without a whole-number \"version\" or an address: " + engine::jsonDump(data));
        co_return;
    }

    const std::string& key = ConfigService::GLOBAL_PACKAGE_PREF_KEY;
    const std::string stored = engine::Settings::getString(key);
    if (!stored.empty()) {
        engine::log("Global package version: " + stored);
        // An unreadable record counts as none: the package is fetched again.
        if (auto record = engine::parseJsonObject(stored, "stored global package version")) {
            const Json* have = engine::jsonMember(*record, "version");
            auto haveVersion = have ? engine::jsonInt(*have) : std::nullopt;
            // A stored version of 5 ends the run when 5 or 4 is offered; an offer of 6 goes on to
            // the download.
            if (haveVersion && *haveVersion >= *offered) co_return;
        }
    }

    auto unpacked = std::make_shared<bool>(false);
    const std::string root = GameService::getRootResourceFolderPath();
    // Tries at most twice and stops after the first success, which the callback reports through
    // unpacked. GameService is looked up again each time, as it may have gone during the wait.
    for (int attempt = 0; attempt < 2 && !*unpacked; ++attempt) {
        auto* game = GameService::Instance();
        if (!game) break;
        GameService::FlagResult done = [unpacked](bool ok) { *unpacked = ok; };
        // Fresh copies for each attempt, because the call moves its arguments and a second try
        // needs url and root intact.
        std::string address = url;
        std::string folder = root;
        co_await game->downloadAndUnzipPackage(std::move(address), std::move(folder), std::move(done));
    }
    if (!*unpacked) {
        toast(toastCanvas.get(), kConnectionError, ToastMessageTool::TYPE::INFO);
        co_return;
    }
    // Recorded only after the package was unpacked, so a failed run leaves the old record in place
    // and the next run tries again.
    Json record = Json::object();
    record["version"] = *offered;
    engine::Settings::setString(key, engine::jsonDump(record));
}
