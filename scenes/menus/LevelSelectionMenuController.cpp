/*
 * Turns the level list held by GameService into tiles, and a tapped tile into a change of scene.
 * The tapped record passes through changeScene into the loginCheck coroutine, which marks it as
 * selected, fetches its units and then checks its package. The next scene loads once both steps
 * have succeeded. GameService carries the selected level and its units over to that scene.
 */
#include "scenes/menus/LevelSelectionMenuController.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scenes/menus/DownloadProgress.h"
#include "scenes/menus/MenuCommon.h"
#include "scenes/menus/MenuRequests.h"
#include "scenes/menus/MenuScenes.h"
#include "services/ConfigService.h"
#include "services/GameService.h"

using engine::Json;

void LevelSelectionMenuController::start() { generateButtons(); }

void LevelSelectionMenuController::generateButtons() {
    auto* gs = GameService::Instance();
    if (!gs || !gs->all_Level_Obj.is_array()) {
        engine::warning("Level Selection Menu opened without a level list");
        return;
    }
    for (const Json& level : gs->all_Level_Obj) buttonCreation(level);
}

void LevelSelectionMenuController::buttonCreation(const Json& level) {
    engine::log(engine::jsonDump(level));
    auto* panel = level_Panel.get();
    if (!panel) return;
    std::string idText = menus::valueText(engine::jsonMember(level, "id"));
    auto* tile = menus::copyTile(level_Object, *panel, "Level_" + idText);
    if (!tile) return;
    // The tile's parts are found by position, so the order of children in the template must match
    // the indexes used here.
    if (auto* second = tile->child(1)) second->setActive(false);
    if (auto* third = tile->child(2)) third->setActive(false);
    // Our tiles also carry the level's name under the picture.
    if (auto* nameObject = tile->child(3))
        if (auto* t = nameObject->getInChildren<engine::Text>(true)) t->setText(menus::valueText(engine::jsonMember(level, "name")));
    auto* face = tile->child(0);
    if (!face) return;
    if (auto* picture = face->get<engine::Image>())
        if (auto sprite = engine::Resources::loadSprite(LEVEL_PICTURE + idText)) picture->setSprite(sprite);
    if (auto* button = face->get<engine::Button>()) {
        auto self = ref<LevelSelectionMenuController>();
        // The record is captured by value, so the tap does not depend on the service's list
        // staying unchanged.
        button->onClick.add([self, level] {
            if (auto* c = self.get()) c->changeScene(level);
        });
    }
}

void LevelSelectionMenuController::changeScene(Json level) { startCoroutine(loginCheck(std::move(level)), "loginCheck"); }

engine::Routine LevelSelectionMenuController::loginCheck(Json level) {
    menus::showObject(loadingCanvas, true);
    menus::toastInfo(messageCanvas, menus::kCheckingForUpdates);
    if (auto* gs = GameService::Instance()) gs->selected_Level_Obj = level;
    auto levelId = menus::nodeIdOf(level);
    if (!levelId) {
        engine::error("Level record without a usable \"id\": " + engine::jsonDump(level));
        menus::showObject(loadingCanvas, false);
        co_return;
    }

    bool roleScript = menus::usesRoleScript();
    if (roleScript) engine::log("Login True");
    else engine::log("Login False");
    // Shared with the callback, which fills it while this coroutine waits. The pointer itself is
    // set from the start; an empty optional inside it means the fetch brought nothing.
    auto units = std::make_shared<std::optional<Json>>();
    menus::ListResult take = [units](std::optional<Json> r) { *units = std::move(r); };
    co_await menus::fetchUnits(*levelId, roleScript, std::move(take));
    if (!*units) {
        engine::log("Download Failed");
        menus::showObject(loadingCanvas, false);
        co_return;
    }
    engine::log(engine::jsonDump(**units));

    // Starts as false, so a missing GameService ends in the same "Update Failed" branch as a
    // failed check.
    auto current = std::make_shared<bool>(false);
    if (auto* game = GameService::Instance()) {
        // Lives until the end of this block, so the progress bar may show during the package check
        // but not during the unit fetch above.
        DownloadProgress::Watch watch;  // the overlay shows how far a download has come
        GameService::FlagResult done = [current](bool ok) { *current = ok; };
        Json record = level;
        std::string key = ConfigService::PREMIUM_LEVEL_CONTENT_PREFKEY;
        std::string folder = GameService::getResourceFolderPath(*levelId);
        co_await game->checkVersionUsingKey(std::move(record), std::move(key), std::move(folder), messageCanvas.get(),
                                            std::move(done));
    }
    if (!*current) {
        engine::log("Update Failed");
        menus::showObject(loadingCanvas, false);
        co_return;
    }
    // Stored after the package check, so a failed update leaves the earlier units in place,
    // although selected_Level_Obj has already changed.
    if (auto* gs = GameService::Instance()) gs->all_Unit_In_Current_Level_Obj = **units;
    engine::SceneManager::loadScene(kSubMenuScene);
}
