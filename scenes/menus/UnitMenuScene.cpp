// "Unit Menu": the unit's title at the top, the strip of activity tiles across the middle, and
// the help panel that a tile's light bulb opens over everything.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "scenes/menus/MenuLook.h"
#include "scenes/menus/MenuScenes.h"
#include "scenes/menus/UnitMenuController.h"
#include "scenes/shell/SceneButtons.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellWidgets.h"

using engine::GameObject;
namespace palette = shell::palette;

namespace {

// Taken from the controller so that the template's size and the spacing computed in
// generateButtons cannot drift apart.
constexpr float kTile = UnitMenuController::TILE_WIDTH;

// The activity tile: [0] the cover holder (its first child is the cover button), [1] the light
// bulb, [2] the frame and [3] the tag of a big tile.
GameObject& activityTemplate(GameObject& canvas) {
    auto& tile = engine::UiFactory::panel(canvas, "Activity Object", {0, 0}, {kTile, kTile});
    // Anchored to the strip's left edge, because generateButtons changes the strip's width after
    // the tiles have been placed.
    tile.useTransform<engine::RectTransform>().place({0, 0.5f}, {0, 0}, {kTile, kTile});
    // Creation order fixes the child positions that generateButtons reads, so the holder, bulb,
    // frame and tag must be made in this order.
    auto& holder = engine::UiFactory::panel(tile, "Cover Holder", {0, 0}, {kTile, kTile});
    shell::styleCard(holder).setRaycastTarget(false);
    // 24 less than the card leaves a 12 unit border on each side: 296 inside 320.
    auto& cover = engine::UiFactory::image(holder, "Cover", {0, 0}, {kTile - 24, kTile - 24},
                                           menus::look::sprite("cover_activity"));
    auto& button = cover.gameObject().add<engine::Button>();
    button.setTargetGraphic(&cover);

    // The centre lies at -160 - 78 = -238, so the top of the 130 high bulb is at -173, 13 units
    // below the tile's lower edge.
    auto& bulb = engine::UiFactory::image(tile, "Help Button", {0, -kTile * 0.5f - 78}, {130, 130},
                                          menus::look::sprite("light_bulb"));
    // Without its picture the bulb becomes a plain coloured square, which keeps the button
    // visible.
    if (!bulb.sprite()) bulb.setColor(palette::sun);
    auto& help = bulb.gameObject().add<engine::Button>();
    help.setTargetGraphic(&bulb);

    // A little wider than the tile: two big tiles side by side keep a gap between their frames.
    auto& frame = menus::look::picture(tile, "Frame", "activity_frame", {0, 0}, {kTile + 10, kTile + 10});
    // At the big scale the 330 wide frame measures 396, against a step of 404 between big tiles,
    // so 8 units remain between frames.
    frame.gameObject().setActive(false);
    // The picture given here is a default; generateButtons replaces it with the tag for the tile's
    // type.
    auto& tag = menus::look::picture(tile, "Tag", "Unit Menu/tags/tag0001", {-kTile * 0.5f + 8, kTile * 0.5f - 8}, {120, 120});
    tag.gameObject().setActive(false);
    tile.setActive(false);
    return tile;
}

// Plain pointers to objects that belong to the canvas; they serve only to carry the parts to
// buildUnitMenu, which stores them as Refs.
struct HelpPanel {
    GameObject* background = nullptr;
    GameObject* scroller = nullptr;
    engine::Button* close = nullptr;
    engine::Image* image = nullptr;
};

// The help panel: a dimmed screen behind a card whose first child's first child is the scroll
// view that holds the help picture.
HelpPanel helpPanel(GameObject& canvas, float baseHeight) {
    HelpPanel p;
    auto& dim = shell::dimBackdrop(canvas, "Light Bulb Background");
    p.background = &dim.gameObject();
    auto& card = shell::cardImage(canvas, "Light Bulb Scroller", {0, 0}, {1000, baseHeight}, palette::cream);
    p.scroller = &card.gameObject();
    // The frame has to be the card's first child, ahead of the title and the close button, because
    // helpScrollView walks down by position.
    auto& frame = engine::UiFactory::panel(*p.scroller, "Frame", {0, 0}, {100, 100});
    // Stretching makes the frame and the view inside it follow the card when onLightBulbClick
    // changes its height; the sizes given at creation are only placeholders.
    frame.useTransform<engine::RectTransform>().stretch({50, 50}, {50, 130});
    auto& view = engine::UiFactory::scrollView(frame, "Help Scroll View", {0, 0}, {900, 100}, true, false);
    view.rectTransform().stretch();
    // Zero alpha lets the card's cream colour show through the view.
    if (auto* img = view.gameObject().get<engine::Image>()) img->setColor({1, 1, 1, 0});
    view.setMovementType(engine::ScrollRect::MovementType::Clamped);
    auto* content = view.content();
    auto& picture = engine::UiFactory::image(content->gameObject(), "Help Image", {0, 0}, {800, 10});
    // Anchor and pivot are both at the top centre, so the picture grows downwards from the top of
    // the content when its real size replaces 800 by 10.
    picture.rectTransform().place({0.5f, 1}, {0, 0}, {800, 10}, {0.5f, 1});
    picture.setPreserveAspect(true);
    picture.setRaycastTarget(false);
    p.image = &picture;
    auto& title = shell::label(*p.scroller, "Help Title", "How to play", {0, 0}, {700, 90}, shell::kTitleSize);
    // The title and the close button hang from the card's top edge, so they keep their distance to
    // it at any panel height.
    title.rectTransform().place({0.5f, 1}, {0, -70}, {700, 90});
    auto& close = shell::iconButton(*p.scroller, "Light Bulb Close Button", "cross", {0, 0}, 130, palette::coral);
    close.rectTransform().place({1, 1}, {-40, -40}, {130, 130});
    p.close = &close;
    // Both parts start hidden; onLightBulbClicked and onLightBulbCloseClicked switch them as a
    // pair.
    p.background->setActive(false);
    p.scroller->setActive(false);
    return p;
}

void buildUnitMenu(engine::Scene& scene) {
    auto& canvas = menus::look::screen(scene);
    // The title is left empty here because the controller's start writes the level and unit into
    // it.
    auto& title = shell::addSceneTitle(canvas, "");
    auto& back = shell::addBackButton(canvas, kSubMenuScene);

    auto& strip = menus::look::strip(canvas, "Activity Strip", -20, 640, false);
    auto& tile = activityTemplate(canvas);
    auto& debug = menus::look::debugText(canvas);

    // The controller is added before the help panel because the panel's first height comes from
    // its lightBulbBaseHeight, which keeps that number in one place.
    auto& c = canvas.add<UnitMenuController>();
    HelpPanel help = helpPanel(canvas, c.lightBulbBaseHeight);
    auto& loading = menus::look::loadingOverlay(canvas);
    auto& retry = shell::addRetryDialog(canvas, "We could not get this storybook. Shall we try again?");

    // The controller's start uses these references, so this wiring depends on start running after
    // the builder and not inside add.
    c.activity_Object = tile.ref();
    c.activity_Content_Holder = strip.ref<engine::RectTransform>();
    c.activity_Canvas = canvas.ref();
    c.lightBulbScroller = help.scroller->ref();
    c.lightBulbBackground = help.background->ref();
    c.lightBulbCloseButton = help.close->ref<engine::Button>();
    c.helpImage = help.image->ref<engine::Image>();
    if (auto* b = back.get<BackButtonController>()) c.backButton = b->backButton;
    // The Text is searched for within the title object; if none is found, unitTitle stays empty
    // and start skips the title.
    if (auto* t = title.getInChildren<engine::Text>(true)) c.unitTitle = t->ref<engine::Text>();
    c.debug_Text = debug.ref<engine::Text>();
    // The canvas has three roles: parent of the controls, source of the pixel scale and place for
    // messages.
    c.messageCanvas = canvas.ref();
    c.loadingCanvas = loading.ref();
    c.retryDownloadCanvas = retry.ref();
}

}  // namespace

void registerUnitMenuScene() { engine::SceneManager::registerScene(kUnitMenuScene, buildUnitMenu); }
