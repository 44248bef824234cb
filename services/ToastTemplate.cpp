/*
 * Builds the object that each toast is made from and registers the builder by name. The root
 * carries the panel image, the button and the controller, and a child holds the text. The
 * controller later finds the image on the root and the text among the children, so that layout has
 * to stay.
 */
#include "services/ToastTemplate.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/platform/AppPaths.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/ToastMessageController.h"

namespace {

constexpr float kWidth = 1100.0f;
constexpr float kHeight = 120.0f;
constexpr float kFromBottom = 150.0f;  // the panel's centre above the canvas's bottom edge
constexpr float kBorder = 34.0f;       // the panel picture's rounded corners, in its pixels
constexpr float kPadding = 48.0f;

// White, so the kind's colour tints it; nine-sliced so the corners keep their round at any size.
engine::SpritePtr panelSprite() {
    std::string path = engine::files::join(engine::paths::builtinAssetsFolder(), "sprites/toast/toast_panel.png");
    auto texture = engine::Texture::fromFile(path);
    if (!texture) {
        engine::warning("Toast panel picture missing (" + path + "); the toast is a plain box");
        return nullptr;
    }
    return engine::Sprite::create(texture);
}

}  // namespace

void registerToastTemplate() {
    // showInfo calls this for each toast, so the check keeps the builder from being added again.
    if (!engine::Templates::has(TOAST_TEMPLATE)) engine::Templates::add(TOAST_TEMPLATE, buildToastTemplate);
}

void buildToastTemplate(engine::GameObject& root) {
    auto& rect = root.useTransform<engine::RectTransform>();
    // With its centre at 150 and a height of 120, the panel covers 90 to 210 above the bottom
    // edge.
    rect.place({0.5f, 0.0f}, {0.0f, kFromBottom}, {kWidth, kHeight});

    auto& panel = root.add<engine::Image>();
    if (auto sprite = panelSprite()) {
        panel.setSprite(sprite);
        panel.setType(engine::Image::Type::Sliced);
        panel.setSliceBorder({kBorder, kBorder, kBorder, kBorder});
    }
    auto& button = root.add<engine::Button>();
    // It has to sit on the root, because showInfo looks for it there and drops the toast without
    // it.
    auto& controller = root.add<ToastMessageController>();
    // The handler holds a checked reference, so a click after the controller is gone does nothing.
    button.onClick.add([c = controller.ref<ToastMessageController>()] {
        if (c) c->onClick();
    });

    auto& label = root.createChild("Text");
    // The insets leave the text 1100 - 96 = 1004 by 120 - 16 = 104.
    label.useTransform<engine::RectTransform>().stretch({kPadding, 8.0f}, {kPadding, 8.0f});
    auto& text = label.add<engine::Text>();
    text.setAlignment(engine::TextAnchor::MiddleCenter);
    text.setAutoSize(true, 24.0f, 40.0f);
    text.setRaycastTarget(false);  // taps land on the button
}
