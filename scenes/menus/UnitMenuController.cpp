/*
 * Fills the unit's strip with tiles for its activities, answers taps on them and sizes the help
 * panel to its picture. On start the tiles are made first, then the strip slides to its kept
 * position, then a pending failure is reported. A tap stores the activity and the strip's position
 * in GameService, where they outlast this scene. E-readers pass a version check in a coroutine
 * before their scene loads, and a failed check opens the retry dialog. Button callbacks hold a Ref
 * to the controller and look it up when they run, since it may be gone by then.
 */
#include "scenes/menus/UnitMenuController.h"

#include <algorithm>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/io/Files.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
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
using NodeType = ConfigService::NODE_TYPE;

namespace {
// Gives null both for a missing object and for one whose transform is not a RectTransform, so
// callers need a single test.
engine::RectTransform* rectOf(engine::GameObject* g) {
    return g ? dynamic_cast<engine::RectTransform*>(&g->transform()) : nullptr;
}
}  // namespace

// Keep these types in step with the cases of tagOf: generateButtons passes tagOf's result straight
// to loadSprite for a big tile, so a type added only here would hand it a null path.
bool UnitMenuController::isBigTile(int nodeType) {
    return nodeType == NodeType::EREADER || nodeType == NodeType::SONG || nodeType == NodeType::VIDEO ||
           nodeType == NodeType::INTERACTIVE_VIDEO;
}

const char* UnitMenuController::tagOf(int nodeType) {
    switch (nodeType) {
        case NodeType::EREADER: return TAG_EREADER;
        case NodeType::SONG: return TAG_SONG;
        case NodeType::VIDEO:
        case NodeType::INTERACTIVE_VIDEO: return TAG_VIDEO;
        default: return nullptr;
    }
}

void UnitMenuController::start() {
    auto self = me();
    // Cancel gets its handler once, below, while the retry button is only remembered: its action
    // depends on what failed and is handed to openRetryDialog each time.
    if (auto* dialog = retryDownloadCanvas.get()) {
        auto found = shell::retryDialogButtons(*dialog);
        if (found.cancel) cancelButton = found.cancel->ref<engine::Button>();
        if (found.retry) retryButton = found.retry->ref<engine::Button>();
    }
    if (auto* b = cancelButton.get()) b->onClick.add([self] {
            if (auto* c = self.get()) c->onCancelButtonClicked();
        });
    if (auto* gs = GameService::Instance()) {
        // A level whose id reads 3 and a unit_Number of 2 give "Level 3 Unit 2".
        if (auto* t = unitTitle.get())
            t->setText("Level " + menus::valueText(engine::jsonMember(gs->selected_Level_Obj, "id")) + " Unit " +
                       std::to_string(gs->unit_Number));
    }
    // The order matters: init gives the strip its final width before pageInit passes it to
    // keptStripPosition, and generateButtons ends by removing the toast, which would take an
    // earlier failure message with it.
    init();
    pageInit();
    showWhyLastActivityFailed();
}

void UnitMenuController::update() {
    auto* t = debug_Text.get();
    auto* gs = GameService::Instance();
    // The text is set only when it differs, so an unchanged message costs a comparison per frame
    // and no rebuild of the label.
    if (t && gs && t->text() != gs->debugText) t->setText(gs->debugText);
}

void UnitMenuController::init() {
    auto self = me();
    if (auto* b = lightBulbCloseButton.get()) b->onClick.add([self] {
            if (auto* c = self.get()) c->onLightBulbCloseClicked();
        });
    if (auto* b = backButton.get()) b->onClick.add([self] {
            if (auto* c = self.get()) c->onBackButtonClicked();
        });
    generateButtons();
}

// Each flag is cleared before its message is requested, so a failure is reported once and not on
// every later visit. With both set, both messages are requested, the file one last.
void UnitMenuController::showWhyLastActivityFailed() {
    auto* gs = GameService::Instance();
    if (!gs) return;
    if (gs->game_Not_Ready) {
        gs->game_Not_Ready = false;
        menus::toastInfo(messageCanvas, GAME_NOT_READY);
    }
    if (gs->file_Not_Ready) {
        gs->file_Not_Ready = false;
        menus::toastInfo(messageCanvas, FILE_NOT_READY);
    }
}

void UnitMenuController::pageInit() {
    auto* strip = activity_Content_Holder.get();
    auto* gs = GameService::Instance();
    if (!strip || !gs) return;
    glm::vec3 from = strip->localPosition();
    // unit_Menu_Pos_X holds the strip's x from the last tap on an activity, or 0 after the back
    // button.
    glm::vec3 to = menus::keptStripPosition(*strip, gs->unit_Menu_Pos_X);
    auto self = me();
    // enable_Swipe is set only through the transition's callback, not here, because the slide is
    // still moving the strip when this method returns.
    startCoroutine(menus::PageTransition(strip->ref<engine::Transform>(), from, to, menus::kStripSlideSeconds,
                                         [self] {
                                             if (auto* c = self.get()) c->enable_Swipe = true;
                                         }),
                   "PageTransition");
}

void UnitMenuController::generateButtons() {
    auto* strip = activity_Content_Holder.get();
    auto* gs = GameService::Instance();
    if (!strip || !gs) return;
    // A provisional width of one screen; it stays if there are no activities to lay out and is
    // replaced after the loop otherwise.
    strip->setSizeDelta({static_cast<float>(engine::Screen::width()), 0.0f});
    menus::showObject(loadingCanvas, true);
    menus::toastInfo(messageCanvas, menus::kLoading);
    // A unit without an id counts as 0. A failed read is only logged, because the array test below
    // decides whether tiles are built.
    int unitId = menus::nodeIdOf(gs->selected_Unit_Obj).value_or(0);
    if (!gs->readConfigFile(unitId)) engine::warning("Unit " + std::to_string(unitId) + " has no readable config.json");

    const Json& activities = gs->all_Activities_In_Current_Unit_Obj;
    // Leaving early has to undo the overlay and the toast raised above, or the menu would stay
    // covered.
    if (!activities.is_array()) {
        menus::showObject(loadingCanvas, false);
        menus::removeToast();
        return;
    }
    engine::log(engine::jsonDump(activities));

    float scale = 1.0f;
    // Screen width is in pixels but tiles are placed in canvas units, hence the division by the
    // canvas scale; a scale of 0 counts as 1. For example, 1920 pixels at scale 1.5 give a half of
    // 640.
    if (auto* canvas = activity_Canvas.get()) scale = canvas->transform().localScale().x;
    if (scale == 0.0f) scale = 1.0f;
    float half = static_cast<float>(engine::Screen::width() / 2) / scale;
    // x advances before each tile is placed, so it starts one big step early. With half = 960 it
    // starts at 556; a big first tile adds 1.2 * 320 + 20 = 404 and lands exactly on 960. A normal
    // first tile differs from the initial previous, adds 372 and lands on 928.
    float x = half - FIRST_OFFSET;
    float previous = BIG_SCALE;
    auto self = me();
    int index = 0;
    for (const Json& activity : activities) {
        ++index;
        // If a copy cannot be made the loop stops, and the strip is sized for the tiles placed so
        // far.
        auto* tile = menus::copyTile(activity_Object, strip->gameObject(), "Activity_" + std::to_string(index));
        if (!tile) break;
        auto activityId = menus::nodeIdOf(activity);
        int type = menus::nodeTypeOf(activity);
        // The parts are found by position, so their order here and in activityTemplate must change
        // together.
        auto* coverHolder = tile->child(0);
        auto* coverObject = coverHolder ? coverHolder->child(0) : nullptr;
        auto* help = tile->child(1);
        auto* frame = tile->child(2);
        auto* tag = tile->child(3);

        if (coverObject) {
            if (activityId)
                if (auto* cover = coverObject->get<engine::Image>())
                    gs->setImageSprite(cover, GameService::getCoverFilePath(unitId, *activityId));
            // The handler keeps its own copy of the activity, because the loop variable refers
            // into GameService's JSON, which may have changed by the time of the tap. An activity
            // without an id keeps the template's cover but can still be tapped.
            if (auto* button = coverObject->get<engine::Button>())
                button->onClick.add([self, activity] {
                    if (auto* c = self.get()) c->ChangeScene(activity);
                });
        }

        float s = 1.0f;
        if (isBigTile(type)) {
            s = BIG_SCALE;
            if (frame) frame->setActive(true);
            if (tag) {
                tag->setActive(true);
                if (auto* img = tag->get<engine::Image>())
                    if (auto sprite = engine::Resources::loadSprite(tagOf(type))) img->setSprite(sprite);
            }
            // Scaling the tile itself enlarges its cover, bulb, frame and tag together.
            tile->transform().setLocalScale({BIG_SCALE, BIG_SCALE, 1.0f});
        } else {
            if (frame) frame->setActive(false);
            if (tag) tag->setActive(false);
        }
        // Steps run from centre to centre: unlike neighbours are 384 / 2 + 320 / 2 + 20 = 372
        // apart, two normal ones 340, two big ones 404. From 960, two normal tiles land on 1332
        // and 1672. Comparing the floats exactly works because s is either 1 or BIG_SCALE.
        if (s != previous) x += MIXED_STEP;
        else x += s * TILE_WIDTH + TILE_GAP;
        tile->transform().setLocalPosition({x, 0.0f, 0.0f});
        previous = s;

        // The help picture behind the light bulb, when the lesson names one.
        std::optional<std::string> helpPath;
        if (activityId) helpPath = gs->getGameExtraResoucesPathFromConfigFileByKey(*activityId, HELP_KEY);
        if (help) {
            // A path can exist only when activityId does, since the lookup above is skipped
            // without one; that is why the id is dereferenced here without a test.
            if (helpPath && !helpPath->empty()) {
                std::string path = GameService::getGameFilePath(unitId, *activityId, *helpPath);
                if (auto* button = help->get<engine::Button>())
                    button->onClick.add([self, path] {
                        if (auto* c = self.get()) c->onLightBulbClicked(path);
                    });
            } else {
                help->setActive(false);
            }
        }
    }
    // Half a screen is kept beyond the last tile's centre, leaving room to scroll it to the
    // middle. A last centre of 1672 and a half of 960 make the strip 2632 wide.
    strip->setSizeDelta({x + half, 0.0f});
    menus::showObject(loadingCanvas, false);
    menus::removeToast();
}

// Forgets the strip's position, so the next unit opened does not begin at this one's offset.
void UnitMenuController::onBackButtonClicked() {
    if (auto* gs = GameService::Instance()) gs->unit_Menu_Pos_X = 0.0f;
}

void UnitMenuController::onCancelButtonClicked() { menus::showObject(retryDownloadCanvas, false); }

void UnitMenuController::ChangeScene(Json activity) {
    menus::showObject(loadingCanvas, true);
    menus::toastInfo(messageCanvas, menus::kCheckingForUpdates);
    if (auto* gs = GameService::Instance()) {
        gs->current_game_object = activity;
        // Saved while the strip still exists; pageInit reads it when the menu is built again.
        if (auto* strip = activity_Content_Holder.get()) gs->unit_Menu_Pos_X = strip->localPosition().x;
        engine::log("unit_Menu_Pos_X: " + std::to_string(gs->unit_Menu_Pos_X));
    }
    // An e-reader's scene is loaded by the coroutine once the check succeeds, so this branch must
    // return before the general scene change below.
    if (menus::nodeTypeOf(activity) == NodeType::EREADER) {
        startCoroutine(CheckEReaderVersion(std::move(activity)), "CheckEReaderVersion");
        return;
    }
    engine::SceneManager::loadScene(kPreLoadingScene);
    menus::showObject(loadingCanvas, false);
}

// The record is taken by value because the coroutine goes on after its caller has returned. A
// record without an id skips the check and is treated as a failed one.
engine::Routine UnitMenuController::CheckEReaderVersion(Json eReader) {
    // ChangeScene has already done these steps, but a retry enters here directly and needs them
    // again.
    menus::showObject(loadingCanvas, true);
    menus::toastInfo(messageCanvas, menus::kCheckingForUpdates);
    if (auto* gs = GameService::Instance()) gs->current_game_object = eReader;
    // The callback shares ownership of the flag, so it can still write to it even if this
    // coroutine has been destroyed meanwhile.
    auto current = std::make_shared<bool>(false);
    auto id = menus::nodeIdOf(eReader);
    if (auto* game = GameService::Instance(); game && id) {
        DownloadProgress::Watch watch;  // the overlay shows how far a download has come
        GameService::FlagResult done = [current](bool ok) { *current = ok; };
        Json record = eReader;
        std::string key = ConfigService::EREADER_PREFKEY;
        std::string folder = GameService::getResourceFolderPath(*id);
        co_await game->checkVersionUsingKey(std::move(record), std::move(key), std::move(folder), messageCanvas.get(),
                                            std::move(done));
    }
    if (*current) {
        // The name is read before the load is requested, so it is this menu's own.
        if (auto* gs = GameService::Instance()) gs->last_scene = engine::SceneManager::activeSceneName();
        engine::SceneManager::loadScene(kReaderScene);
        co_return;
    }
    menus::showObject(loadingCanvas, false);
    // Retry checks the same e-reader again.
    auto self = me();
    menus::openRetryDialog(retryDownloadCanvas, retryButton, [self, eReader] {
        if (auto* c = self.get()) c->startCoroutine(c->CheckEReaderVersion(eReader), "CheckEReaderVersion");
    });
}

// The same check as for an e-reader, under the unit content key. Success loads no scene; failure
// offers a retry that starts a new run with the same node.
engine::Routine UnitMenuController::CheckUnitContent(Json node) {
    menus::showObject(loadingCanvas, true);
    menus::toastInfo(messageCanvas, menus::kCheckingForUpdates);
    if (auto* gs = GameService::Instance()) gs->current_game_object = node;
    auto current = std::make_shared<bool>(false);
    auto id = menus::nodeIdOf(node);
    if (auto* game = GameService::Instance(); game && id) {
        DownloadProgress::Watch watch;  // the overlay shows how far a download has come
        GameService::FlagResult done = [current](bool ok) { *current = ok; };
        Json record = node;
        std::string key = ConfigService::PREMIUM_UNIT_CONTENT_PREFKEY;
        std::string folder = GameService::getResourceFolderPath(*id);
        co_await game->checkVersionUsingKey(std::move(record), std::move(key), std::move(folder), messageCanvas.get(),
                                            std::move(done));
    }
    if (*current) co_return;
    auto self = me();
    menus::openRetryDialog(retryDownloadCanvas, retryButton, [self, node] {
        if (auto* c = self.get()) c->startCoroutine(c->CheckUnitContent(node), "CheckUnitContent");
    });
}

void UnitMenuController::onLightBulbClicked(std::string path) {
    menus::showObject(lightBulbScroller, true);
    menus::showObject(lightBulbBackground, true);
    startCoroutine(onLightBulbClick(std::move(path)), "onLightBulbClick");
}

engine::Routine UnitMenuController::onLightBulbClick(std::string path) {
    if (!engine::files::isFile(path)) {
        engine::log("Image does not exists: " + path);
        co_return;
    }
    // The file is loaded before anything is resized, so a picture that cannot be read leaves the
    // panel's measures alone.
    auto sprite = GameService::loadSpriteFromFile(path);
    auto* image = helpImage.get();
    if (!sprite || !image) co_return;
    image->setSprite(sprite);
    glm::vec2 size{sprite->rect().width, sprite->rect().height};
    // A picture wider than the panel is shown at the panel's width.
    if (auto* scroll = helpScrollView())
        if (auto* content = scroll->content(); content && content->width() > 0 && size.x > content->width())
            size *= content->width() / size.x;
    // With a content width of 900, a picture of 1600 by 900 is scaled by 0.5625 to 900 by 506.25;
    // a narrower one keeps its own size.
    auto* imageRect = rectOf(&image->gameObject());
    if (imageRect) imageRect->setSizeDelta(size);

    // The panel is its base height plus the picture's, as tall as the screen allows; the scroll
    // view inside shows the rest of a taller picture.
    if (auto* panel = rectOf(lightBulbScroller.get())) {
        // With the default limits, a picture 506.25 high gives a panel of 726.25, while one 1200
        // high would need 1420 and is held at 960.
        float height = std::min(lightBulbBaseHeight + size.y, lightBulbMaxHeight);
        panel->setSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
    }
    if (auto* scroll = helpScrollView()) {
        if (auto* content = scroll->content())
            content->setSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, size.y);
        // A normalized position is relative to the scrollable range, so it is set after the
        // content has its new height.
        scroll->setVerticalNormalizedPosition(1.0f);
    }
    // The size is applied again a frame later to override any change made to it in between. The
    // image is looked up afresh because it may have gone during the wait.
    co_await engine::nextFrame();
    if (auto* again = helpImage.get())
        if (auto* r = rectOf(&again->gameObject())) r->setSizeDelta(size);
}

// Relies on the nesting built by helpPanel. If a level is missing the result is null, and
// onLightBulbClick then skips the width limit and the scrolling steps.
engine::ScrollRect* UnitMenuController::helpScrollView() const {
    // The scroller's first child's first child.
    auto* scroller = lightBulbScroller.get();
    auto* frame = scroller ? scroller->child(0) : nullptr;
    auto* view = frame ? frame->child(0) : nullptr;
    return view ? view->get<engine::ScrollRect>() : nullptr;
}

void UnitMenuController::onLightBulbCloseClicked() {
    menus::showObject(lightBulbScroller, false);
    menus::showObject(lightBulbBackground, false);
}
