#pragma once
// Draws the frame: every enabled renderer of the loaded scenes for each camera (in camera depth
// order), sorted, then the screen overlays (the UI canvases) in their order. It runs in the
// frame loop's Render phase. A frame is drawn only when something drawn changed since the last
// one: a transform, a renderer's settings or texture, an object shown or hidden, a camera, the
// screen size, or anything that called markDirty(). Otherwise the last frame stays on screen and
// the loop may sleep.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/CameraView.h"
#include "engine/render/RenderBatch.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderQueue.h"

namespace engine {

class Renderer;
class Camera;

// What an overlay (a screen-space canvas) draws with: pixel coordinates, origin bottom-left.
struct OverlayContext {
    RenderBatch& batch;
    RenderDevice* device;  // none when rendering without a device
    int width, height;
    glm::mat4 screenProjection;
};

// What a world-space submitter (a world canvas) adds to a camera's queue.
struct CameraContext {
    RenderQueue& queue;
    const CameraView& view;
    const Camera* camera;
};

struct RenderStats {
    long framesDrawn = 0;
    long framesSkipped = 0;
    long quads = 0;      // last drawn frame
    long drawCalls = 0;  // last drawn frame
    double lastDrawSeconds = 0.0;
};

class RenderSystem {
public:
    // Hooks into the frame loop and draws on the device (none: nothing is drawn, but the frame
    // bookkeeping and the draw order still run, for tests). Installing again changes the device.
    static void install(RenderDevice* device);
    static void uninstall();
    static bool installed();
    static RenderDevice* device();

    // The next frame is drawn, whatever else changed.
    static void markDirty();
    // A renderer or camera was enabled or disabled: the next frame looks for them again (and is
    // drawn). Renderers and cameras call it themselves.
    static void markStructureChanged();
    // Draws the frame if anything changed (or when forced); true when it drew.
    static bool renderFrame(bool force = false);
    // True when the last Render phase drew a frame (false: nothing changed, it was skipped).
    static bool lastFrameDrawn();
    static const RenderStats& stats();

    // Screen overlays drawn after the world, lower order first. Returns an id for removeOverlay.
    static int addOverlay(int order, std::function<void(OverlayContext&)> draw);
    static void removeOverlay(int id);
    // Extra quads for each camera's queue (sorted with the sprites).
    static int addWorldSubmitter(std::function<void(CameraContext&)> submit);
    static void removeWorldSubmitter(int id);

    // The frame size in pixels (the design size without a device).
    static int screenWidth();
    static int screenHeight();

    // A whole-frame PNG (drawing first if a change is pending); false without GL.
    static bool screenshot(const std::string& path);

    // Renderers of the last drawn frame in the order drawn, the first camera's (tests).
    static const std::vector<const Renderer*>& lastDrawOrder();
};

}  // namespace engine
