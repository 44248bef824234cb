#pragma once
// Walks a canvas's objects in drawing order (parents before children, siblings in order), the way
// both drawing and pointer hits see them: active objects only, canvas groups multiplied, masks
// stacked, nested canvases that sort on their own left to their own walk.
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/CameraView.h"
#include "engine/render/Sprite.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;

struct UiVisit {
    Graphic* graphic = nullptr;
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    // Masks above the graphic, outermost first.
    const std::vector<RectTransform*>* masks = nullptr;
    // The masks' common rectangle on the screen (pixels), when there are masks.
    std::optional<Rect> clip;
    int index = 0;  // drawing order within the canvas
};

// Screen-pixel box of a rectangle (overlays: its world corners; world canvases: through the view).
Rect screenBoxOf(const RectTransform& rt, const CameraView* view);

void walkCanvas(Canvas& canvas, const CameraView* view, const std::function<void(const UiVisit&)>& visit);

}  // namespace engine
