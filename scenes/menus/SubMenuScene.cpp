// "Sub Menu": the chosen level's badge and name at the top, the strip of unit tiles across the
// middle, and a row of numbered stars, one per unit, below it.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "scenes/menus/MenuCommon.h"
#include "scenes/menus/MenuLook.h"
#include "scenes/menus/MenuScenes.h"
#include "scenes/menus/SubMenuController.h"
#include "scenes/shell/SceneButtons.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellWidgets.h"
#include "services/GameService.h"

using engine::GameObject;
namespace palette = shell::palette;

namespace {

constexpr glm::vec2 kTileSize{440, 340};
constexpr glm::vec2 kCoverSize{400, 300};

// The unit tile: a white card whose first child is the button carrying the cover; the button
// holds [0] the lock, [1] the band under the label and [2] the label, which sit below the cover
// so the cover's own picture stays whole.
GameObject& unitTemplate(GameObject& canvas) {
    auto& tile = engine::UiFactory::panel(canvas, "Sub Menu Button", {0, 0}, kTileSize);
    // Anchored at the strip's left edge, so the strip may change its length under the tiles.
    tile.useTransform<engine::RectTransform>().place({0, 0.5f}, {0, 0}, kTileSize);
    shell::styleCard(tile).setRaycastTarget(false);
    auto& cover = engine::UiFactory::image(tile, "Cover", {0, 0}, kCoverSize, menus::look::sprite("cover_unit"));
    auto& button = cover.gameObject().add<engine::Button>();
    button.setTargetGraphic(&cover);
    auto& lock = menus::look::picture(cover.gameObject(), "Lock", "lock", {0, 0}, {150, 165});
    lock.gameObject().setActive(false);
    auto& band = engine::UiFactory::image(cover.gameObject(), "Band", {0, -220}, {300, 110}, menus::look::sprite("unit_ribbon"));
    band.setType(engine::Image::Type::Sliced);
    band.setSliceBorder({48, 48, 48, 48});
    band.setColor(palette::sun);
    band.setRaycastTarget(false);
    auto& label = engine::UiFactory::text(cover.gameObject(), "Label", "", {0, -215}, {280, 90}, 60.0f);
    label.setAlignment(engine::TextAnchor::MiddleCenter);
    label.setColor(palette::ink);
    label.setWrap(false);
    label.setRaycastTarget(false);
    tile.setActive(false);
    return tile;
}

// The unit marker: [0] its disc, [1] the star (shown by the menu), [2] the unit's number.
GameObject& markerTemplate(GameObject& canvas) {
    auto& marker = engine::UiFactory::panel(canvas, "Star Object", {0, 0}, {120, 120});
    auto& disc = engine::UiFactory::image(marker, "Disc", {0, 0}, {120, 120}, shell::circleSprite());
    disc.setColor(palette::card.withAlpha(0.85f));
    disc.setRaycastTarget(false);
    auto& star = engine::UiFactory::image(marker, "Star", {0, 4}, {96, 96}, shell::iconSprite("star"));
    star.setColor(palette::sun);
    star.setPreserveAspect(true);
    star.setRaycastTarget(false);
    star.gameObject().setActive(false);
    auto& number = engine::UiFactory::text(marker, "Number", "", {0, 0}, {100, 70}, 44.0f);
    number.setAlignment(engine::TextAnchor::MiddleCenter);
    number.setColor(palette::ink);
    number.setRaycastTarget(false);
    marker.setActive(false);
    return marker;
}

void buildSubMenu(engine::Scene& scene) {
    auto& canvas = menus::look::screen(scene);
    std::string title = "Units";
    if (auto* gs = GameService::Instance()) {
        std::string name = menus::valueText(engine::jsonMember(gs->selected_Level_Obj, "name"));
        if (!name.empty()) title = name;
    }
    shell::addSceneTitle(canvas, title);
    auto& back = shell::addBackButton(canvas, kLevelSelectionMenuScene);

    auto& badge = engine::UiFactory::image(canvas, "Level Image", {0, 0}, {200, 200}, menus::look::sprite("level_default"));
    badge.rectTransform().place({1, 1}, {-130, -120}, {200, 200});
    badge.setPreserveAspect(true);
    badge.setRaycastTarget(false);

    auto& strip = menus::look::strip(canvas, "Unit Strip", 20, 560, true);
    auto& stars = engine::UiFactory::panel(canvas, "Star Holder", {0, -380}, {1600, 130});
    auto& row = stars.add<engine::HorizontalLayoutGroup>();
    row.setSpacing(28);
    row.setChildAlignment(engine::TextAnchor::MiddleCenter);
    row.setChildControlSize(false, false);
    row.setChildForceExpand(false, false);

    auto& tile = unitTemplate(canvas);
    auto& marker = markerTemplate(canvas);
    auto& debug = menus::look::debugText(canvas);
    auto& loading = menus::look::loadingOverlay(canvas);
    auto& retry = shell::addRetryDialog(canvas);

    auto& c = canvas.add<SubMenuController>();
    c.sub_Menu_Button = tile.ref();
    c.sub_Menu_Button_Holder = strip.ref<engine::RectTransform>();
    c.unit_Selection_Canvas = canvas.ref();
    c.star_Holder = stars.ref();
    c.star_Object = marker.ref();
    c.level_image = badge.ref<engine::Image>();
    if (auto* b = back.get<BackButtonController>()) c.back_Button = b->backButton;
    c.debug_Text = debug.ref<engine::Text>();
    c.messageCanvas = canvas.ref();
    c.loadingCanvas = loading.ref();
    c.retryDownloadCanvas = retry.ref();
}

}  // namespace

void registerSubMenuScene() { engine::SceneManager::registerScene(kSubMenuScene, buildSubMenu); }
