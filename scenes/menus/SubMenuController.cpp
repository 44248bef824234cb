/*
 * Fills the unit screen from the state kept in GameService and turns a tap on a tile into a chain
 * of requests that ends in the next scene. At start the buttons are bound first, then the level
 * picture, the slide and the tiles follow. A tap first records the choice and the strip position,
 * then a coroutine fetches the activities, checks the package and loads the scene, giving up at
 * the first step that fails. GameService is looked up again at each use, because it may have gone
 * in the meantime.
 */
#include "scenes/menus/SubMenuController.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/menus/DownloadProgress.h"
#include "scenes/menus/MenuCommon.h"
#include "scenes/menus/MenuRequests.h"
#include "scenes/menus/MenuScenes.h"
#include "scenes/menus/StripSlide.h"
#include "scenes/shell/ShellWidgets.h"
#include "services/ConfigService.h"
#include "services/GameService.h"

using engine::Json;

void SubMenuController::start() {
    // The handlers hold this reference instead of a bare this, so a click that comes after the
    // controller has gone finds nothing and does nothing.
    auto self = ref<SubMenuController>();
    if (auto* dialog = retryDownloadCanvas.get()) {
        auto found = shell::retryDialogButtons(*dialog);
        if (found.cancel) cancelButton = found.cancel->ref<engine::Button>();
        if (found.retry) retryButton = found.retry->ref<engine::Button>();
    }
    if (auto* b = cancelButton.get()) b->onClick.add([self] {
            if (auto* c = self.get()) c->onCancelButtonClicked();
        });
    if (auto* b = back_Button.get()) b->onClick.add([self] {
            if (auto* c = self.get()) c->onBackButtonClicked();
        });
    init();
    pageInit();
    generateButtons();
}

void SubMenuController::update() {
    auto* t = debug_Text.get();
    auto* gs = GameService::Instance();
    // The text is compared first, so the label is touched only when the state has changed.
    if (t && gs && t->text() != gs->debugText) t->setText(gs->debugText);
}

void SubMenuController::init() {
    auto* gs = GameService::Instance();
    if (!gs) return;
    engine::log(engine::jsonDump(gs->selected_Level_Obj));
    // The id is appended as it stands: 7 gives "Menus/Sub Menu/level/0007". Without such a picture
    // the image keeps the sprite it has.
    std::string idText = menus::valueText(engine::jsonMember(gs->selected_Level_Obj, "id"));
    if (auto* img = level_image.get())
        if (auto sprite = engine::Resources::loadSprite(LEVEL_PICTURE + idText)) img->setSprite(sprite);
}

void SubMenuController::pageInit() {
    auto* strip = sub_Menu_Button_Holder.get();
    auto* gs = GameService::Instance();
    if (!strip || !gs) return;
    // The slide starts from where the strip lies now and changes only x. A kept x of 0 brings the
    // first tile to the middle.
    glm::vec3 from = strip->localPosition();
    glm::vec3 to = menus::keptStripPosition(*strip, gs->sub_Menu_Pos_X);
    auto self = ref<SubMenuController>();
    startCoroutine(menus::PageTransition(strip->ref<engine::Transform>(), from, to, menus::kStripSlideSeconds,
                                         [self] {
                                             if (auto* c = self.get()) c->enable_Swipe = true;
                                         }),
                   "PageTransition");
}

void SubMenuController::generateButtons() {
    auto* strip = sub_Menu_Button_Holder.get();
    if (!strip) return;
    // This size lasts only when there is no unit list; otherwise the end of the method replaces
    // it.
    strip->setSizeDelta({static_cast<float>(engine::Screen::width()), 0.0f});
    auto* gs = GameService::Instance();
    if (!gs || !gs->all_Unit_In_Current_Level_Obj.is_array()) {
        menus::toastInfo(messageCanvas, NO_UNIT_LIST);
        return;
    }
    const Json& units = gs->all_Unit_In_Current_Level_Obj;
    engine::log(engine::jsonDump(units));

    // Screen sizes are in pixels and tile positions in canvas units, so half the screen is divided
    // by the canvas scale: 2560 pixels at a scale of 2 give 640. A scale of 0 is taken as 1 to
    // avoid dividing by zero.
    float scale = 1.0f;
    if (auto* canvas = unit_Selection_Canvas.get()) scale = canvas->transform().localScale().x;
    if (scale == 0.0f) scale = 1.0f;
    float half = static_cast<float>(engine::Screen::width() / 2) / scale;
    float tileWidth = 0.0f;
    if (auto* t = sub_Menu_Button.get())
        if (auto* rt = dynamic_cast<engine::RectTransform*>(&t->transform())) tileWidth = rt->width();
    // Distance between the centres of two neighbouring tiles: a tile 400 wide gives 420.
    float step = tileWidth + TILE_GAP;

    auto levelId = menus::nodeIdOf(gs->selected_Level_Obj).value_or(0);
    auto self = ref<SubMenuController>();
    int n = 0;
    for (const Json& unit : units) {
        ++n;
        auto* tile = menus::copyTile(sub_Menu_Button, strip->gameObject(), "Unit_" + std::to_string(n));
        if (!tile) break;
        if (auto* holder = star_Holder.get())
            if (auto* marker = menus::copyTile(star_Object, *holder, "Marker_" + std::to_string(n))) {
                // Parts of the marker and tile copies are found by their index, so reordering the
                // children of a template changes what is filled in here. A missing child is
                // skipped.
                if (auto* shown = marker->child(1)) shown->setActive(true);
                if (auto* number = marker->child(2))
                    if (auto* t = number->get<engine::Text>()) t->setText(std::to_string(n));
            }

        auto* face = tile->child(0);  // the button with the cover
        if (face) {
            if (auto* label = face->child(2))
                if (auto* t = label->get<engine::Text>()) t->setText("Unit " + std::to_string(n));
            auto unitId = menus::nodeIdOf(unit);
            if (unitId)
                if (auto* cover = face->get<engine::Image>())
                    gs->setImageSprite(cover, GameService::getCoverFilePath(levelId, *unitId));
            if (auto* button = face->get<engine::Button>()) {
                // The handler keeps its own copy of the unit record, so it does not depend on the
                // list in GameService staying as it is.
                button->onClick.add([self, unit, n] {
                    if (auto* c = self.get()) c->onButtonClicked(unit, n);
                });
                // A unit the service marks as disabled shows its lock and does not react.
                const Json* disabled = engine::jsonMember(unit, "is_disabled");
                // A flag that is absent or empty leaves the unit open, and so does "false". True
                // closes it and shows the lock. Anything unreadable, such as the number 1, closes
                // it without the lock and logs a warning.
                bool open = true;
                bool locked = false;
                if (disabled && !menus::valueText(disabled).empty()) {
                    auto reads = menus::readsAsBool(disabled);
                    if (!reads) engine::warning("Unit \"is_disabled\" is neither true nor false: " + engine::jsonDump(*disabled));
                    open = reads.has_value() && !*reads;
                    locked = reads.value_or(false);
                }
                button->setInteractable(open);
                if (auto* lock = face->child(0)) lock->setActive(locked);
            }
        }
        // The first tile sits half a screen from the strip's left edge, so it is in the middle
        // when the strip is at 0.
        tile->transform().setLocalPosition({half + static_cast<float>(n - 1) * step, 0.0f, 0.0f});
    }
    // The distance from the first tile's centre to the last one's: 3 tiles with a step of 420 give
    // 840. On a strip that stretches with its view, that is just enough travel to bring the last
    // tile to the middle.
    strip->setSizeDelta({static_cast<float>(n - 1) * step, 0.0f});
}

void SubMenuController::onBackButtonClicked() {
    if (auto* gs = GameService::Instance()) gs->sub_Menu_Pos_X = 0.0f;
}

void SubMenuController::onCancelButtonClicked() { menus::showObject(retryDownloadCanvas, false); }

// The choice and the strip position are stored before the coroutine starts, so they stay even when
// a later step fails. The next pageInit slides back to that position.
void SubMenuController::onButtonClicked(Json unit, int unitNumber) {
    if (auto* gs = GameService::Instance()) {
        gs->current_game_object = unit;
        gs->unit_Number = unitNumber;
        if (auto* strip = sub_Menu_Button_Holder.get()) gs->sub_Menu_Pos_X = strip->localPosition().x;
    }
    startCoroutine(onButtonClick(std::move(unit)), "onButtonClick");
}

// Takes the record by value, so it lives in the coroutine across the waits. Each early exit after
// the overlay is shown must hide it again, or it would go on covering the menu.
engine::Routine SubMenuController::onButtonClick(Json unit) {
    menus::showObject(loadingCanvas, true);
    menus::toastInfo(messageCanvas, menus::kCheckingForUpdates);
    if (auto* gs = GameService::Instance()) gs->selected_Unit_Obj = unit;
    auto unitId = menus::nodeIdOf(unit);
    if (!unitId) {
        engine::error("Unit record without a usable \"id\": " + engine::jsonDump(unit));
        menus::showObject(loadingCanvas, false);
        co_return;
    }

    bool roleScript = menus::usesRoleScript();
    auto activities = std::make_shared<std::optional<Json>>();
    menus::ListResult take = [activities](std::optional<Json> r) { *activities = std::move(r); };
    co_await menus::fetchActivities(*unitId, roleScript, std::move(take));
    // Only a missing reply stops here; an empty array is a valid answer and goes on.
    if (!*activities) {
        menus::showObject(loadingCanvas, false);
        co_return;
    }
    engine::log(engine::jsonDump(**activities));

    // Starts as false, so a service that has gone or never reports counts as a failed check and
    // the user stays in this menu.
    auto current = std::make_shared<bool>(false);
    if (auto* game = GameService::Instance()) {
        // The watch lives to the end of this block and so spans the whole version check.
        DownloadProgress::Watch watch;  // the overlay shows how far a download has come
        GameService::FlagResult done = [current](bool ok) { *current = ok; };
        Json record = unit;
        std::string key = ConfigService::PREMIUM_UNIT_COVER_PREFKEY;
        std::string folder = GameService::getResourceFolderPath(*unitId);
        co_await game->checkVersionUsingKey(std::move(record), std::move(key), std::move(folder), messageCanvas.get(),
                                            std::move(done));
    }
    if (!*current) {
        menus::showObject(loadingCanvas, false);
        co_return;
    }
    // The list is handed over only after the package check has succeeded; until then the
    // activities of the former unit stay in place.
    if (auto* gs = GameService::Instance()) gs->all_Activities_In_Current_Unit_Obj = **activities;
    co_await engine::nextFrame();
    engine::SceneManager::loadScene(kUnitMenuScene);
}
