/*
 * Registers canvases with the UI system while they are enabled, and sizes a root overlay canvas to
 * the screen. Render mode and scale come from the outermost enabled canvas, found by walking up
 * the parents at each question. fitToScreen remembers the size and scale it last applied and
 * returns early when they still hold. The setters that bear on the fit clear that memory, so the
 * next call fits again.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/input/Screen.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// Grows at each enabling, so a canvas switched off and on again gets a higher number than those
// enabled before it.
long g_enableCounter = 0;
}

RectTransform& UiBehaviour::rectTransform() const { return gameObject().useTransform<RectTransform>(); }

// Copies the settings only. Registration, enable order and the last fit keep their defaults, so
// the copy registers itself in its own onEnable.
Canvas::Canvas(const Canvas& o)
    : UiBehaviour(o),
      renderMode_(o.renderMode_),
      sortingOrder_(o.sortingOrder_),
      overrideSorting_(o.overrideSorting_),
      scaleMode_(o.scaleMode_),
      referenceResolution_(o.referenceResolution_),
      match_(o.match_),
      constantScale_(o.constantScale_),
      referencePixelsPerUnit_(o.referencePixelsPerUnit_),
      receivesEvents_(o.receivesEvents_) {}

Canvas::~Canvas() {
    // onDisable clears the flag, so this acts only when a canvas dies while still registered, and
    // UiSystem is not left with a dangling pointer.
    if (registered_) UiSystem::removeCanvas(this);
}

void Canvas::awake() {
    rectTransform();
    UiSystem::install();
}

void Canvas::onEnable() {
    enableOrder_ = ++g_enableCounter;
    fittedW_ = fittedH_ = -1;
    if (!registered_) {
        UiSystem::addCanvas(this);
        registered_ = true;
    }
    if (isOverlay() && isRootCanvas()) fitToScreen(Screen::width(), Screen::height());
    UiSystem::markChanged();
    UiSystem::markLayoutDirty();
}

void Canvas::onDisable() {
    if (registered_) {
        UiSystem::removeCanvas(this);
        registered_ = false;
    }
    UiSystem::markChanged();
}

void Canvas::setRenderMode(CanvasRenderMode m) {
    if (m == renderMode_) return;
    renderMode_ = m;
    fittedW_ = fittedH_ = -1;
    UiSystem::markChanged();
    UiSystem::markLayoutDirty();
}

void Canvas::setSortingOrder(int order) {
    if (order == sortingOrder_) return;
    sortingOrder_ = order;
    UiSystem::markChanged();
}

void Canvas::setOverrideSorting(bool on) {
    if (on == overrideSorting_) return;
    overrideSorting_ = on;
    UiSystem::markChanged();
}

void Canvas::setScaleMode(CanvasScaleMode m) {
    scaleMode_ = m;
    fittedW_ = -1;
}

void Canvas::setReferenceResolution(glm::vec2 r) {
    // At least 1 each way, because scaleFactor divides by it.
    referenceResolution_ = glm::max(r, glm::vec2(1.0f));
    fittedW_ = -1;
}

void Canvas::setMatchWidthOrHeight(float m) {
    match_ = std::clamp(m, 0.0f, 1.0f);
    fittedW_ = -1;
}

void Canvas::setScaleFactor(float f) {
    // Kept above zero, because fitToScreen divides by the scale.
    constantScale_ = std::max(0.0001f, f);
    fittedW_ = -1;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    if (!isOverlay()) return 1.0f;
    if (scaleMode_ == CanvasScaleMode::ConstantPixelSize) return constantScale_;
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    float lw = std::log2(w / referenceResolution_.x);
    float lh = std::log2(h / referenceResolution_.y);
    // Blends the logarithms, so doubling and halving cancel out at a match of 0.5. A 3840 x 1080
    // screen with a 1920 x 1080 reference gives lw = 1 and lh = 0, so the scale is 2^0.5, about
    // 1.41.
    return std::pow(2.0f, lw + (lh - lw) * match_);
}

// Goes on to the top, each enabled canvas replacing the one found below it. Disabled canvases are
// passed over, and with none above the result is this canvas, so it is never null.
Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (GameObject* g = gameObject().parent(); g; g = g->parent())
        if (auto* c = g->get<Canvas>())
            if (c->isActiveAndEnabled()) root = c;
    return const_cast<Canvas*>(root);
}

bool Canvas::isOverlay() const { return rootCanvas()->renderMode_ != CanvasRenderMode::WorldSpace; }

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

bool Canvas::drawsOnItsOwn() const { return isRootCanvas() || overrideSorting_; }

void Canvas::fitToScreen(int width, int height) {
    if (!isOverlay() || !isRootCanvas()) return;
    float s = scaleFactor();
    if (width == fittedW_ && height == fittedH_ && s == fittedScale_) return;
    fittedW_ = width;
    fittedH_ = height;
    fittedScale_ = s;
    auto& rt = rectTransform();
    rt.setAnchors({0, 0}, {0, 0});
    rt.setPivot({0.5f, 0.5f});
    // The size is in canvas units and the scale turns it back into pixels: 3840 x 2160 at scale 2
    // gives 1920 x 1080.
    rt.setSizeDelta({width / s, height / s});
    rt.setLocalRotation(glm::quat(1, 0, 0, 0));
    rt.setLocalScale(glm::vec3(s, s, s));
    rt.setLocalPosition({width * 0.5f, height * 0.5f, 0.0f});
    UiSystem::markChanged();
    UiSystem::markLayoutDirty();
}

}  // namespace engine
