#pragma once
// The drawing surface: an SDL window with a GL ES 3.0 context, the same on SDL's offscreen driver
// when headless, or no GL at all (the null device) for tests that only need sizes and layout.
// Frames are drawn into an off-screen framebuffer that outlives the frame, so a capture or a
// screenshot always sees the last drawn frame, also when later frames were skipped as unchanged.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

struct SDL_Window;

namespace engine {

enum class RenderMode {
    Window,    // a visible window
    Headless,  // SDL's offscreen driver: real GL (Mesa's software GL here), nothing shown
    Null,      // no SDL video, no GL: drawing does nothing, sizes and layout still work
};

struct RenderDeviceOptions {
    int width = 1920;
    int height = 1080;
    RenderMode mode = RenderMode::Window;
    std::string title = "Lumora";
    bool vsync = true;
    bool resizable = true;
};

class RenderDevice {
public:
    // None, with an error line, when the window or the context cannot be made.
    static std::unique_ptr<RenderDevice> create(const RenderDeviceOptions& options);
    // The device made last that still lives (the one the renderer draws with); none before.
    static RenderDevice* current();
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    RenderMode mode() const { return mode_; }
    bool hasGl() const { return mode_ != RenderMode::Null; }
    SDL_Window* window() const { return window_; }
    // The frame's size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // Headless and null devices take any size; a window follows its drawable size by itself.
    void resize(int width, int height);

    // Binds the frame's framebuffer and sets the viewport to the whole frame.
    void beginFrame();
    void setViewport(int x, int y, int w, int h);
    void clear(const Color& color, bool clearColor = true, bool clearDepthStencil = true);
    void clearStencil();
    // Clears a rectangle only (a camera that draws into part of the screen).
    void clearRect(int x, int y, int w, int h, const Color& color, bool clearColor);
    // Shows the frame (a window) and counts it.
    void present();
    // Waits until GL has finished drawing (timings, benchmarks).
    void finish();
    // Frames presented so far.
    long presentedFrames() const { return presented_; }

    // RGBA bytes of a rectangle of the last drawn frame, rows from the bottom up (origin bottom-left);
    // the part outside the frame reads as black. Empty on the null device.
    std::vector<std::uint8_t> readPixels(int x, int y, int w, int h) const;
    // A 24-bit RGB texture of a rectangle of the frame (origin bottom-left), the texture's (0, 0)
    // at the rectangle's corner. A black texture of that size on the null device.
    TexturePtr captureRGB(int x, int y, int w, int h) const;
    // The whole frame as a PNG file.
    bool screenshot(const std::string& path) const;

private:
    RenderDevice() = default;
    bool init(const RenderDeviceOptions& options);
    bool makeFramebuffer();
    void releaseFramebuffer();
    void followDrawableSize();

    RenderMode mode_ = RenderMode::Null;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool ownsVideo_ = false;
    int width_ = 0, height_ = 0;
    unsigned fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    int fbWidth_ = 0, fbHeight_ = 0;
    long presented_ = 0;
};

}  // namespace engine
