#pragma once
// The UI's per-frame work: keeps canvases fitted to the screen, rebuilds layouts that changed,
// feeds input to the event system, and draws the canvases after the world. It counts every change
// that shows (a rectangle, a colour, a text, an object switched on or off), so the renderer can
// skip frames in which nothing changed.
#include <functional>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/CameraView.h"

namespace engine {

class Canvas;
class RenderBatch;
class RenderDevice;

struct UiDrawStats {
    long graphics = 0;  // drawn this frame
    long quads = 0;
    long culled = 0;    // outside their clipping rectangle
};

class UiSystem {
public:
    // Hooks the UI (and input) into the frame loop; idempotent. Canvases call it when enabled.
    static void install();
    static bool installed();

    // Something visible changed.
    static void markChanged();
    static unsigned long changeCount();
    // Layouts need rebuilding (a size, a child added or removed, a text changed).
    static void markLayoutDirty();

    // Canvases register themselves while enabled.
    static void addCanvas(Canvas* c);
    static void removeCanvas(Canvas* c);
    // Root canvases (and nested ones that sort on their own) in drawing order, back to front.
    static std::vector<Canvas*> canvasesInDrawOrder();

    // The camera world-space canvases are seen through; by default the renderer's main camera.
    static void setWorldCamera(std::function<std::optional<CameraView>()> provider);
    static std::optional<CameraView> worldCamera();

    // Fits canvases to the screen and rebuilds dirty layouts (runs before input and before drawing).
    static void prepare();
    // Draws every canvas; world-space ones under the world camera, overlays on the screen.
    static void draw(RenderBatch& batch, int screenWidth, int screenHeight);
    static const UiDrawStats& lastDrawStats();

    // The frame hooks call these.
    static void beginFrame();
    static void afterUpdate();

    // Called by the renderer to learn whether the UI wants a redraw, then to say it drew.
    static bool needsRedraw();
    static void drew();
};

}  // namespace engine
