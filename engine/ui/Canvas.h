#pragma once
// The root of a UI: everything under it with a graphic is drawn by it, after the world.
// A screen-space overlay canvas covers the screen and scales the 1920 x 1080 design to it
// (its world space is screen pixels, origin bottom-left); a world-space canvas is a rectangle
// placed in the world like any object and seen through the world camera.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// Base of the UI's components: the object's transform is a RectTransform.
class UiBehaviour : public Behaviour {
public:
    RectTransform& rectTransform() const;
};

class Canvas : public UiBehaviour {
public:
    LUMORA_CLONEABLE(Canvas)
    Canvas() = default;
    Canvas(const Canvas& o);
    ~Canvas() override;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    CanvasRenderMode renderMode() const { return renderMode_; }
    void setRenderMode(CanvasRenderMode m);
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order);
    // A nested canvas sorts on its own (by its sorting order) instead of inside its parent.
    bool overrideSorting() const { return overrideSorting_; }
    void setOverrideSorting(bool on);

    // --- scaling of overlay canvases ---
    CanvasScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(CanvasScaleMode m);
    glm::vec2 referenceResolution() const { return referenceResolution_; }
    void setReferenceResolution(glm::vec2 r);
    // 0 follows the width, 1 the height, between them a blend (in log space).
    float matchWidthOrHeight() const { return match_; }
    void setMatchWidthOrHeight(float m);
    // Screen pixels per canvas unit (1 for world-space canvases).
    float scaleFactor() const;
    void setScaleFactor(float f);  // constant pixel size mode
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void setReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

    // Whether pointer events reach this canvas's graphics.
    bool receivesEvents() const { return receivesEvents_; }
    void setReceivesEvents(bool on) { receivesEvents_ = on; }

    Canvas* rootCanvas() const;
    const Canvas* rootCanvasConst() const { return rootCanvas(); }
    bool isRootCanvas() const;
    // True when this canvas is drawn as its own pass (a root, or nested with override sorting).
    bool drawsOnItsOwn() const;
    // Drawn on the screen (its root canvas is not a world-space one).
    bool isOverlay() const;
    // Order of enabling, the last tie-breaker between canvases.
    long enableOrder() const { return enableOrder_; }

    // Keeps an overlay canvas's rectangle on the screen (the UI system calls it every frame).
    void fitToScreen(int width, int height);

private:
    CanvasRenderMode renderMode_ = CanvasRenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    CanvasScaleMode scaleMode_ = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution_{1920.0f, 1080.0f};
    float match_ = 0.5f;
    float constantScale_ = 1.0f;
    float referencePixelsPerUnit_ = 100.0f;
    bool receivesEvents_ = true;
    bool registered_ = false;
    long enableOrder_ = 0;
    int fittedW_ = -1, fittedH_ = -1;
    float fittedScale_ = -1.0f;
};

}  // namespace engine
