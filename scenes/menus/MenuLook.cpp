/*
 * Builds the shared pieces of a menu screen from UiFactory and shell parts and hands each back by
 * reference for the caller to fill or bind. The canvas that screen returns is the parent the
 * strip, the debug text and the loading overlay are meant to hang under, so it comes first. Art
 * that cannot be loaded does not stop the building: pictures and background fall back to a cream
 * tint.
 */
#include "scenes/menus/MenuLook.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "scenes/menus/DownloadProgress.h"
#include "scenes/shell/ShellStyle.h"
#include "scenes/shell/ShellWidgets.h"

namespace menus::look {

engine::SpritePtr sprite(const std::string& name) { return engine::Resources::loadSprite("Menus/" + name); }

engine::Image& picture(engine::GameObject& parent, const std::string& name, const std::string& art, glm::vec2 position,
                       glm::vec2 size) {
    auto& img = engine::UiFactory::image(parent, name, position, size, sprite(art));
    // The art is fitted inside size without distortion, so size is a bounding box and not always
    // the drawn shape.
    img.setPreserveAspect(true);
    img.setRaycastTarget(false);
    if (!img.sprite()) img.setColor(shell::palette::cream);
    return img;
}

engine::GameObject& screen(engine::Scene& scene) {
    engine::UiFactory::eventSystem(scene);
    auto& canvas = engine::UiFactory::canvas(scene, "Canvas").gameObject();
    auto& bg = engine::UiFactory::image(canvas, "Background", {0, 0}, {1920, 1080}, sprite("background"));
    // Stretching replaces the fixed 1920 x 1080, so the background also covers canvases of another
    // shape.
    bg.rectTransform().stretch();
    if (!bg.sprite()) bg.setColor(shell::palette::cream);
    bg.setRaycastTarget(false);
    return canvas;
}

engine::RectTransform& strip(engine::GameObject& canvas, const std::string& name, float y, float height,
                             bool sizeAddsToView) {
    auto& view = engine::UiFactory::scrollView(canvas, name, {0, y}, {1920, height}, false, true);
    auto& viewRect = view.rectTransform();
    // With the anchors on the left and right edges, a width delta of 0 means as wide as the
    // parent, whatever width was passed above. Size and position are set again because both are
    // measured from the anchors.
    viewRect.setAnchors({0, 0.5f}, {1, 0.5f});
    viewRect.setSizeDelta({0, height});
    viewRect.setAnchoredPosition({0, y});
    // The view's own picture only catches drags that start between the tiles.
    if (auto* img = view.gameObject().get<engine::Image>()) img->setColor({1, 1, 1, 0});
    view.setMovementType(engine::ScrollRect::MovementType::Elastic);
    auto* viewport = view.viewport();
    // With the pivots of viewport and content both at the left middle, the strip's local x equals
    // its scroll offset, which the menus store and restore.
    viewport->setPivot({0, 0.5f});
    auto* content = view.content();
    content->gameObject().setName(name + " Strip");
    // A size delta of 800 in a view 1920 wide makes a strip of 2720 here, but one of 800 in the
    // other case.
    if (sizeAddsToView) content->setAnchors({0, 0.5f}, {1, 0.5f});
    else content->setAnchors({0, 0.5f}, {0, 0.5f});
    content->setPivot({0, 0.5f});
    content->setSizeDelta({0, 0});
    content->setAnchoredPosition({0, 0});
    return *content;
}

engine::Text& debugText(engine::GameObject& canvas) {
    auto& t = engine::UiFactory::text(canvas, "Debug Text", "", {0, 0}, {600, 50}, 28.0f);
    t.rectTransform().place({1, 0}, {-320, 34}, {600, 50});
    t.setAlignment(engine::TextAnchor::MiddleRight);
    t.setColor(shell::palette::ink.withAlpha(0.6f));
    t.setRaycastTarget(false);
    return t;
}

engine::GameObject& loadingOverlay(engine::GameObject& canvas) {
    auto& overlay = shell::addLoadingOverlay(canvas);
    // The component sits on the overlay, not on the bar, so switching the bar off does not switch
    // it off too.
    auto& progress = overlay.add<DownloadProgress>();
    auto& bar = engine::UiFactory::panel(overlay, "Download Progress", {0, -250}, {720, 150});
    auto& track = engine::UiFactory::image(bar, "Track", {0, 35}, {640, 44});
    if (auto s = shell::roundedSprite()) {
        track.setSprite(s);
        track.setType(engine::Image::Type::Sliced);
        track.setSliceBorder({48, 48, 48, 48});
        track.setPixelsPerUnitMultiplier(2.0f);
    }
    track.setColor(shell::palette::card.withAlpha(0.5f));
    track.setRaycastTarget(false);
    // Same place and size as the track and created after it, so it is drawn on top. A fill amount
    // of 0.25 shows 160 of the 640 units.
    auto& fill = engine::UiFactory::image(bar, "Fill", {0, 35}, {640, 44}, shell::roundedSprite());
    fill.setType(engine::Image::Type::Filled);
    fill.setFillMethod(engine::Image::FillMethod::Horizontal);
    fill.setFillAmount(0.0f);
    fill.setColor(shell::palette::sun);
    fill.setRaycastTarget(false);
    auto& label = engine::UiFactory::text(bar, "Progress Text", "", {0, -30}, {720, 70}, 44.0f);
    label.setAlignment(engine::TextAnchor::MiddleCenter);
    label.setColor(engine::Color::white());
    label.setRaycastTarget(false);
    bar.setActive(false);
    progress.bar = bar.ref();
    progress.fill = fill.ref<engine::Image>();
    progress.label = label.ref<engine::Text>();
    return overlay;
}

}  // namespace menus::look
