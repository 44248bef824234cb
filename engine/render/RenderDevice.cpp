/*
 * Brings up SDL video, a window and a GL ES 3.0 context, and keeps the frame in a framebuffer made
 * of two renderbuffers. create runs init, and the destructor undoes whatever part of it succeeded.
 * A frame goes through beginFrame, which matches the framebuffer to the window and binds it, then
 * the clears and the drawing, then present, which blits it to the window. width_ and height_ hold
 * the wanted size, fbWidth_ and fbHeight_ the size last allocated; a difference leads to
 * makeFramebuffer. Without GL, sizes and the frame count are still kept.
 */
#include "engine/render/RenderDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/GlContext.h"

namespace engine {

namespace {
// Not owned: create sets it after a successful init, and the destructor resets it if it still
// points at the dying device.
RenderDevice* g_current = nullptr;
}

std::unique_ptr<RenderDevice> RenderDevice::create(const RenderDeviceOptions& options) {
    std::unique_ptr<RenderDevice> d(new RenderDevice());
    // On failure the unique_ptr destroys the half-built device, so init can return at any step
    // without cleaning up.
    if (!d->init(options)) return nullptr;
    g_current = d.get();
    return d;
}

RenderDevice* RenderDevice::current() { return g_current; }

// Sizes below 1 are raised to 1. The null mode returns before it touches SDL or GL, so null
// devices can exist beside a GL device.
bool RenderDevice::init(const RenderDeviceOptions& o) {
    mode_ = o.mode;
    width_ = std::max(1, o.width);
    height_ = std::max(1, o.height);
    if (mode_ == RenderMode::Null) return true;
    if (gl::available()) {
        error("RenderDevice: a GL device already exists; only one is supported");
        return false;
    }

    if (mode_ == RenderMode::Headless) {
        // SDL picks its video driver when video starts. The hint therefore only helps if video is
        // not running yet; otherwise the running driver is kept and a mismatch is just logged.
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            const char* driver = SDL_GetCurrentVideoDriver();
            if (!driver || std::strcmp(driver, "offscreen") != 0)
                warning(std::string("RenderDevice: headless run, but SDL video already runs on ") +
                        (driver ? driver : "no driver"));
        } else {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error(std::string("RenderDevice: SDL video does not start: ") + SDL_GetError());
        return false;
    }
    // Set only once SDL_InitSubSystem has succeeded, since the destructor pairs it with one
    // SDL_QuitSubSystem. SDL counts these calls, so video started elsewhere stays up.
    ownsVideo_ = true;

    // SDL reads these attributes while creating the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window's own buffers only receive the finished frame; depth and stencil live in ours.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (mode_ == RenderMode::Headless) flags |= SDL_WINDOW_HIDDEN;
    else if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_, flags);
    if (!window_) {
        error(std::string("RenderDevice: cannot open a window: ") + SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error(std::string("RenderDevice: no GL ES 3.0 context: ") + SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (mode_ == RenderMode::Window) SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    gl::setAvailable(true);
    // The drawable can differ from the requested size, so it is read before the framebuffer is
    // allocated.
    if (mode_ == RenderMode::Window) followDrawableSize();
    if (!makeFramebuffer()) return false;
    log(std::string("RenderDevice: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", " +
        std::to_string(width_) + "x" + std::to_string(height_));
    return true;
}

// Also runs after a failed init, so each resource is checked before it is released.
RenderDevice::~RenderDevice() {
    if (g_current == this) g_current = nullptr;
    if (context_) {
        // Must come before setAvailable(false), because releaseFramebuffer returns at once when GL
        // is not available, and before the context that owns the objects is deleted.
        releaseFramebuffer();
        gl::setAvailable(false);
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Replaces the framebuffer with one of width_ by height_. The old picture is lost: the new one
// starts black with a zero stencil and stays bound, with the viewport covering it.
bool RenderDevice::makeFramebuffer() {
    releaseFramebuffer();
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorRb_);
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error("RenderDevice: the frame buffer is incomplete (" + std::to_string(status) + ")");
        return false;
    }
    // Recorded only for a complete framebuffer; resize and beginFrame compare against these to
    // decide on a rebuild.
    fbWidth_ = width_;
    fbHeight_ = height_;
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl::checkErrors("makeFramebuffer");
    return true;
}

void RenderDevice::releaseFramebuffer() {
    if (!gl::available()) return;
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    // Zeroed so that a second call deletes nothing.
    fbo_ = colorRb_ = depthRb_ = 0;
}

void RenderDevice::followDrawableSize() {
    if (!window_) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A zero drawable size is ignored and the last usable size stays, as renderbuffers need real
    // dimensions.
    if (w > 0 && h > 0) width_ = w, height_ = h;
}

void RenderDevice::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (mode_ == RenderMode::Window) {
        SDL_SetWindowSize(window_, width, height);
        followDrawableSize();
    } else {
        width_ = width;
        height_ = height;
    }
    // An unchanged size keeps the framebuffer and so the last picture.
    if (hasGl() && (fbWidth_ != width_ || fbHeight_ != height_)) makeFramebuffer();
}

void RenderDevice::beginFrame() {
    if (!hasGl()) return;
    if (mode_ == RenderMode::Window) {
        followDrawableSize();
        if (fbWidth_ != width_ || fbHeight_ != height_) makeFramebuffer();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

void RenderDevice::setViewport(int x, int y, int w, int h) {
    if (hasGl()) glViewport(x, y, w, h);
}

// glClear obeys the write masks and the scissor test, so the masks for the chosen buffers are
// opened and scissoring is turned off first. They are left that way afterwards.
void RenderDevice::clear(const Color& c, bool clearColor, bool clearDepthStencil) {
    if (!hasGl()) return;
    GLbitfield bits = 0;
    if (clearColor) {
        glClearColor(c.r, c.g, c.b, c.a);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (clearDepthStencil) {
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    glDisable(GL_SCISSOR_TEST);
    if (bits) glClear(bits);
}

void RenderDevice::clearStencil() {
    if (!hasGl()) return;
    glStencilMask(0xFF);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
}

// The scissor test confines glClear to the rectangle. Depth and stencil are cleared in any case,
// colour only on request.
void RenderDevice::clearRect(int x, int y, int w, int h, const Color& c, bool clearColor) {
    if (!hasGl()) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    if (clearColor) glClearColor(c.r, c.g, c.b, c.a);
    glClear((clearColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

void RenderDevice::finish() {
    if (hasGl()) glFinish();
}

// The frame is counted in each mode, also where nothing is shown.
void RenderDevice::present() {
    ++presented_;
    if (mode_ != RenderMode::Window) {
        // Nobody looks at a headless frame; flushing keeps readbacks and timings honest.
        if (hasGl()) glFlush();
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window_);
    // Back from the window's buffer to the frame's, so GL calls after the swap do not land in the
    // window.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Clips the rectangle to the frame, reads that part and copies it row by row into the full-size
// result. For a frame 100 wide, x = -10 and w = 30 give x0 = 0 and x1 = 20: 20 pixels are read and
// land from column 10 of each 30-pixel row.
std::vector<std::uint8_t> RenderDevice::readPixels(int x, int y, int w, int h) const {
    if (!hasGl() || w <= 0 || h <= 0) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4, 0);
    // Every fourth byte is alpha, so the area outside the frame becomes opaque black, not
    // transparent.
    for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    // Only the part inside the frame is read; the rest stays black.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, fbWidth_), y1 = std::min(y + h, fbHeight_);
    if (x1 <= x0 || y1 <= y0) return out;
    // Read into a tight buffer of its own, because its rows are shorter than those of out when the
    // rectangle was clipped.
    std::vector<std::uint8_t> part(static_cast<std::size_t>(x1 - x0) * (y1 - y0) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, part.data());
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl::checkErrors("readPixels");
    for (int row = 0; row < y1 - y0; ++row)
        std::memcpy(&out[(static_cast<std::size_t>(row + y0 - y) * w + (x0 - x)) * 4],
                    &part[static_cast<std::size_t>(row) * (x1 - x0) * 4], static_cast<std::size_t>(x1 - x0) * 4);
    return out;
}

// The size is raised to at least 1 by 1 so that an empty rectangle still yields a texture.
// readPixels returns nothing for it, and then no pixels are written.
TexturePtr RenderDevice::captureRGB(int x, int y, int w, int h) const {
    auto tex = Texture::create(std::max(1, w), std::max(1, h), TextureFormat::RGB24);
    auto pixels = readPixels(x, y, w, h);
    if (!pixels.empty())
        tex->setPixels32(0, 0, w, h, reinterpret_cast<const Color32*>(pixels.data()));
    tex->apply();
    return tex;
}

bool RenderDevice::screenshot(const std::string& path) const {
    return captureRGB(0, 0, width_, height_)->savePng(path);
}

}  // namespace engine
