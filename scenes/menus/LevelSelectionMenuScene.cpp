// "Level Selection Menu": the level tiles side by side in the middle of the screen, laid out by
// the shell's grid in one row.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "scenes/menus/LevelSelectionMenuController.h"
#include "scenes/menus/MenuLook.h"
#include "scenes/menus/MenuScenes.h"
#include "scenes/shell/FlexibleGridController.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellWidgets.h"

using engine::GameObject;
namespace palette = shell::palette;

namespace {

// Shared by the tile template and the grid's cells, so the two sizes stay in step.
constexpr glm::vec2 kTileSize{480, 600};

// The level tile: [0] the picture, which is the button; [1] a second button and [2] an image,
// both hidden by the menu; [3] the level's name.
GameObject& levelTemplate(GameObject& canvas) {
    // The order in which the children are created sets the indexes that buttonCreation reads, 0 to
    // 3. A further child belongs after the name band, or those lookups would hit the wrong part.
    auto& tile = engine::UiFactory::panel(canvas, "Level Object", {0, 0}, kTileSize);
    auto& face = menus::look::picture(tile, "Picture", "level_default", {0, 60}, {460, 460});
    face.setRaycastTarget(true);
    auto& button = face.gameObject().add<engine::Button>();
    button.setTargetGraphic(&face);
    auto& extra = shell::roundButton(tile, "Extra Button", "", {0, -250}, {200, 120}, palette::sun);
    extra.gameObject().setActive(false);
    auto& badge = menus::look::picture(tile, "Extra Image", "lock", {150, 200}, {120, 132});
    badge.gameObject().setActive(false);
    auto& nameBand = engine::UiFactory::image(tile, "Name", {0, -235}, {420, 110});
    if (auto s = shell::roundedSprite()) {
        nameBand.setSprite(s);
        // Sliced drawing keeps the 48-unit corners in shape while the middle stretches to the
        // band's 420 by 110.
        nameBand.setType(engine::Image::Type::Sliced);
        nameBand.setSliceBorder({48, 48, 48, 48});
    }
    nameBand.setColor(palette::card);
    // The band takes no taps. It spans -290 to -180, just under the picture's lower edge at 60 -
    // 230 = -170, so the picture is the part to press.
    nameBand.setRaycastTarget(false);
    auto& name = engine::UiFactory::text(nameBand.gameObject(), "Text", "", {0, 4}, {380, 90}, 60.0f);
    name.setAlignment(engine::TextAnchor::MiddleCenter);
    name.setColor(palette::ink);
    // Long names shrink from 60 down to 30 to fit the 380 by 90 box.
    name.setAutoSize(true, 30.0f, 60.0f);
    name.setRaycastTarget(false);
    // The template itself stays off; copyTile switches its copies on.
    tile.setActive(false);
    return tile;
}

void buildLevelSelectionMenu(engine::Scene& scene) {
    auto& canvas = menus::look::screen(scene);
    shell::addSceneTitle(canvas, "Choose a level");
    shell::addBackButton(canvas, kMainMenuScene);

    // At the cell size and spacing set below, three tiles take 3 * 480 + 2 * 80 = 1600 of the 1760
    // width.
    auto& panel = engine::UiFactory::panel(canvas, "Level Panel", {0, -60}, {1760, 640});
    auto& grid = panel.add<FlexibleGridController>();
    grid.fitType = FlexibleGridController::FitType::FixedRows;
    grid.rows = 1;
    grid.cellSize = kTileSize;
    grid.spacing = {80, 0};
    grid.setChildAlignment(engine::TextAnchor::MiddleCenter);

    // Placed under the canvas and not the panel, so the template is not among the grid's children.
    auto& tile = levelTemplate(canvas);
    auto& loading = menus::look::loadingOverlay(canvas);

    auto& c = canvas.add<LevelSelectionMenuController>();
    c.level_Object = tile.ref();
    c.level_Panel = panel.ref();
    // The canvas itself serves as the place for toasts.
    c.messageCanvas = canvas.ref();
    c.loadingCanvas = loading.ref();
}

}  // namespace

void registerLevelSelectionMenuScene() {
    engine::SceneManager::registerScene(kLevelSelectionMenuScene, buildLevelSelectionMenu);
}
