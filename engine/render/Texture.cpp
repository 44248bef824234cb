/*
 * Keeps a picture in memory as four bytes per pixel, bottom row first, and copies it to an OpenGL
 * texture on demand. Decoding, top-down input and PNG encoding flip the rows, because those sides
 * start with the top row. Pixel edits change only the memory copy and widen one dirty rectangle;
 * apply() then flags them for upload, and the next glHandle() sends them. A GL texture that has
 * just been made gets the whole picture even without apply(). Edits and apply() also raise
 * version_, which tells isOpaque() when its cached answer is stale.
 */
#include "engine/render/Texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/render/GlContext.h"

namespace engine {

namespace {

// Decodes into bottom-up RGBA rows; false when the bytes are not a picture SDL_image reads.
bool decodeImage(const std::uint8_t* data, std::size_t size, int& w, int& h, std::vector<std::uint8_t>& out) {
    if (!data || size == 0) {
        error("Texture: no picture bytes to decode");
        return false;
    }
    // The second argument of IMG_Load_RW hands over the stream, so it is closed on success and on
    // failure alike and needs no cleanup here.
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* src = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!src) {
        error(std::string("Texture: cannot decode picture: ") + IMG_GetError());
        return false;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on either endianness, which is the order
    // the rest of the code indexes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(src);
    if (!rgba) {
        error(std::string("Texture: cannot convert picture: ") + SDL_GetError());
        return false;
    }
    w = rgba->w;
    h = rgba->h;
    out.resize(static_cast<std::size_t>(w) * h * 4);
    SDL_LockSurface(rgba);
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    // Row y goes to row h - 1 - y: with h = 3, the top row 0 lands in row 2. Source rows are
    // stepped by pitch, since a surface may pad its rows beyond w * 4 bytes.
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[static_cast<std::size_t>(h - 1 - y) * w * 4], pixels + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

// Maps a coordinate outside the picture back into 0..size-1. With size 4, Repeat turns -1 into 3,
// because % keeps the negative sign and the size is added back; otherwise -1 becomes 0 and 4
// becomes 3.
int wrapCoord(int v, int size, WrapMode mode) {
    if (mode == WrapMode::Repeat) {
        v %= size;
        return v < 0 ? v + size : v;
    }
    return std::clamp(v, 0, size - 1);
}

}  // namespace

// Sizes below 1 become 1, so there is always a pixel to address. RGB24 still stores four bytes per
// pixel with the alpha held at 255; it therefore starts as opaque black, other formats as
// transparent black.
Texture::Texture(int width, int height, TextureFormat format)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format) {
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    if (format_ == TextureFormat::RGB24)
        for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
    markChanged(0, 0, width_, height_);
}

Texture::~Texture() { releaseGl(); }

TexturePtr Texture::create(int width, int height, TextureFormat format) {
    return std::make_shared<Texture>(width, height, format);
}

// A null pointer gives the blank texture. The copied pixels need no markChanged, as the
// constructor has already marked the whole area.
TexturePtr Texture::fromPixelsTopDown(int width, int height, const std::uint8_t* rgba) {
    auto t = create(width, height);
    if (!rgba) return t;
    for (int y = 0; y < t->height_; ++y)
        std::memcpy(&t->pixels_[static_cast<std::size_t>(t->height_ - 1 - y) * t->width_ * 4],
                    rgba + static_cast<std::size_t>(y) * width * 4, static_cast<std::size_t>(t->width_) * 4);
    return t;
}

// The 2 by 2 size is only a start: loadImage replaces size, format and pixels. Undecodable bytes
// give a null pointer.
TexturePtr Texture::fromImageBytes(const std::uint8_t* data, std::size_t size) {
    auto t = create(2, 2);
    if (!t->loadImage(data, size)) return nullptr;
    return t;
}

TexturePtr Texture::fromFile(const std::string& path) {
    auto bytes = files::readBytes(path);
    if (!bytes) {
        error("Texture: cannot read " + path);
        return nullptr;
    }
    return fromImageBytes(*bytes);
}

// Decodes into a local buffer first, so a failure leaves the texture as it was. On success the
// format becomes RGBA32 whatever it was before, and apply() is already done for the caller.
bool Texture::loadImage(const std::uint8_t* data, std::size_t size) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> decoded;
    if (!decodeImage(data, size, w, h, decoded)) return false;
    width_ = w;
    height_ = h;
    format_ = TextureFormat::RGBA32;
    pixels_ = std::move(decoded);
    markChanged(0, 0, width_, height_);
    apply();
    return true;
}

// Only notes the change, so it works without a GL context; glHandle passes it on at its next call,
// with no apply() needed.
void Texture::setFilterMode(FilterMode f) {
    if (filter_ != f) paramsDirty_ = true;
    filter_ = f;
}

void Texture::setWrapMode(WrapMode w) {
    if (wrap_ != w) paramsDirty_ = true;
    wrap_ = w;
}

Color32 Texture::getPixel32(int x, int y) const {
    x = wrapCoord(x, width_, wrap_);
    y = wrapCoord(y, height_, wrap_);
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Color Texture::getPixel(int x, int y) const { return getPixel32(x, y).toColor(); }

// Pixel centres lie at half steps, hence the 0.5. With width 4, u = 0.5 gives fx = 1.5, an even
// mix of columns 1 and 2. At u = 0, fx is -0.5 and floor gives -1, where a plain cast would give
// 0; getPixel then wraps or clamps that column by the wrap mode.
Color Texture::getPixelBilinear(float u, float v) const {
    float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    Color a = Color::lerp(getPixel(x0, y0), getPixel(x0 + 1, y0), tx);
    Color b = Color::lerp(getPixel(x0, y0 + 1), getPixel(x0 + 1, y0 + 1), tx);
    return Color::lerp(a, b, ty);
}

void Texture::setPixel(int x, int y, const Color& c) {
    // Points outside are dropped silently and do not wrap as they do when reading.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Color32 v = c.toColor32();
    if (format_ == TextureFormat::RGB24) v.a = 255;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = v.r, p[1] = v.g, p[2] = v.b, p[3] = v.a;
    markChanged(x, y, 1, 1);
}

bool Texture::setPixels(const std::vector<Color>& colors) {
    std::vector<Color32> c32(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) c32[i] = colors[i].toColor32();
    return setPixels32(c32);
}

bool Texture::setPixels32(const std::vector<Color32>& colors) {
    if (colors.size() != static_cast<std::size_t>(width_) * height_) {
        error("Texture: setPixels needs " + std::to_string(width_ * height_) + " colours, got " +
              std::to_string(colors.size()));
        return false;
    }
    return setPixels32(0, 0, width_, height_, colors.data());
}

// The block is tightly packed, w colours per row, bottom row first. A block that does not fit is
// refused whole, before any pixel is written.
bool Texture::setPixels32(int x, int y, int w, int h, const Color32* colors) {
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > width_ || y + h > height_ || !colors) {
        error("Texture: pixel block outside the texture");
        return false;
    }
    for (int row = 0; row < h; ++row) {
        std::uint8_t* dst = &pixels_[(static_cast<std::size_t>(y + row) * width_ + x) * 4];
        // Copying raw bytes relies on Color32 being exactly r, g, b, a with no padding.
        std::memcpy(dst, colors + static_cast<std::size_t>(row) * w, static_cast<std::size_t>(w) * 4);
        if (format_ == TextureFormat::RGB24)
            for (int i = 0; i < w; ++i) dst[i * 4 + 3] = 255;
    }
    markChanged(x, y, w, h);
    return true;
}

std::vector<Color32> Texture::getPixels32() const {
    std::vector<Color32> out(static_cast<std::size_t>(width_) * height_);
    std::memcpy(out.data(), pixels_.data(), pixels_.size());
    return out;
}

void Texture::fill(const Color& c) {
    Color32 v = c.toColor32();
    if (format_ == TextureFormat::RGB24) v.a = 255;
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = v.r, pixels_[i + 1] = v.g, pixels_[i + 2] = v.b, pixels_[i + 3] = v.a;
    }
    markChanged(0, 0, width_, height_);
}

// Discards the old picture instead of scaling it. The GL texture keeps its old size until apply()
// and the next glHandle().
void Texture::resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
    if (format_ == TextureFormat::RGB24)
        for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
    markChanged(0, 0, width_, height_);
}

void Texture::apply() {
    applyPending_ = true;
    ++version_;
}

// Grows the dirty rectangle to the smallest one covering both old and new areas; the upper edges
// are exclusive. Marking pixel (2,2) and then (5,3) gives x 2..6 and y 2..4, so untouched pixels
// in between are sent too. An empty rectangle is replaced, otherwise its zero corner would stretch
// every new area to the origin.
void Texture::markChanged(int x, int y, int w, int h) {
    if (dirtyX1_ <= dirtyX0_ || dirtyY1_ <= dirtyY0_) {
        dirtyX0_ = x, dirtyY0_ = y, dirtyX1_ = x + w, dirtyY1_ = y + h;
    } else {
        dirtyX0_ = std::min(dirtyX0_, x), dirtyY0_ = std::min(dirtyY0_, y);
        dirtyX1_ = std::max(dirtyX1_, x + w), dirtyY1_ = std::max(dirtyY1_, y + h);
    }
    ++version_;
}

bool Texture::isOpaque() const {
    if (format_ == TextureFormat::RGB24) return true;
    // Scans the alpha bytes once per version_ and stops at the first one below 255; repeated calls
    // without edits cost only the comparison.
    if (opaqueVersion_ != version_) {
        opaque_ = true;
        for (std::size_t i = 3; i < pixels_.size(); i += 4)
            if (pixels_[i] != 255) {
                opaque_ = false;
                break;
            }
        opaqueVersion_ = version_;
    }
    return opaque_;
}

std::vector<std::uint8_t> Texture::encodePng() const {
    const bool rgb = format_ == TextureFormat::RGB24;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, rgb ? 24 : 32,
                                                    rgb ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error(std::string("Texture: cannot make a surface for PNG: ") + SDL_GetError());
        return {};
    }
    SDL_LockSurface(s);
    auto* dst = static_cast<std::uint8_t*>(s->pixels);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* src = &pixels_[static_cast<std::size_t>(height_ - 1 - y) * width_ * 4];
        std::uint8_t* row = dst + static_cast<std::size_t>(y) * s->pitch;
        if (rgb) {
            for (int x = 0; x < width_; ++x) {
                // RGB24 drops the stored alpha, so each pixel shrinks from four bytes to three and
                // the row cannot be copied in one go.
                row[x * 3] = src[x * 4], row[x * 3 + 1] = src[x * 4 + 1], row[x * 3 + 2] = src[x * 4 + 2];
            }
        } else {
            std::memcpy(row, src, static_cast<std::size_t>(width_) * 4);
        }
    }
    SDL_UnlockSurface(s);

    // Write through a growing memory stream: SDL's memory RWops cannot grow.
    struct Sink {
        std::vector<std::uint8_t> bytes;
        Sint64 pos = 0;
    } sink;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(s);
        return {};
    }
    // The callbacks take no captures and reach the buffer through this pointer, so sink must
    // outlive the stream.
    rw->hidden.unknown.data1 = &sink;
    rw->size = [](SDL_RWops* ctx) -> Sint64 {
        return static_cast<Sint64>(static_cast<Sink*>(ctx->hidden.unknown.data1)->bytes.size());
    };
    rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
        auto* k = static_cast<Sink*>(ctx->hidden.unknown.data1);
        Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? k->pos : static_cast<Sint64>(k->bytes.size());
        if (base + offset < 0) return -1;
        // A position past the end is accepted; the next write enlarges the buffer and leaves zeros
        // in the gap.
        k->pos = base + offset;
        return k->pos;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ctx, const void* ptr, size_t size, size_t num) -> size_t {
        auto* k = static_cast<Sink*>(ctx->hidden.unknown.data1);
        std::size_t n = size * num;
        // Grows only when the write passes the end: at position 4, six bytes enlarge a buffer of 8
        // to 10, while a write after seeking back overwrites in place.
        if (static_cast<std::size_t>(k->pos) + n > k->bytes.size()) k->bytes.resize(static_cast<std::size_t>(k->pos) + n);
        std::memcpy(k->bytes.data() + k->pos, ptr, n);
        k->pos += static_cast<Sint64>(n);
        return num;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    // The last argument makes SDL_image close the stream, which runs the close callback above and
    // frees the SDL_RWops; the bytes stay in sink.
    int rc = IMG_SavePNG_RW(s, rw, 1);
    SDL_FreeSurface(s);
    if (rc != 0) {
        error(std::string("Texture: PNG encoding failed: ") + IMG_GetError());
        return {};
    }
    return std::move(sink.bytes);
}

bool Texture::savePng(const std::string& path) const {
    auto png = encodePng();
    if (png.empty()) return false;
    if (!files::writeBytes(path, png)) {
        error("Texture: cannot write " + path);
        return false;
    }
    return true;
}

// Needs the GL context to be current, and returns 0 when there is none. It leaves the texture
// bound to GL_TEXTURE_2D on the active unit.
unsigned Texture::glHandle() {
    if (!gl::available()) return 0;
    if (glId_ != 0 && glGeneration_ != gl::generation()) {
        glId_ = 0;  // made under a context that is gone; its name means nothing now
        applyPending_ = true;
        markChanged(0, 0, width_, height_);
    }
    const bool fresh = glId_ == 0;
    if (fresh) {
        glGenTextures(1, &glId_);
        glGeneration_ = gl::generation();
        // A new GL name starts with GL's default filter and wrap, so ours must be set even if they
        // never changed.
        paramsDirty_ = true;
    }
    glBindTexture(GL_TEXTURE_2D, glId_);
    if (paramsDirty_) {
        GLint f = filter_ == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        GLint w = wrap_ == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
        paramsDirty_ = false;
    }
    if (fresh || applyPending_) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // New storage is needed when the size differs; the full picture goes up, whatever the
        // dirty rectangle says.
        if (fresh || glWidth_ != width_ || glHeight_ != height_) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
            glWidth_ = width_;
            glHeight_ = height_;
        } else if (dirtyX1_ > dirtyX0_ && dirtyY1_ > dirtyY0_) {
            // Only the changed rows: glyph atlases grow a few glyphs at a time.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
            // The row length set above makes GL step a full picture row between lines while it
            // reads only the rectangle's columns. It is context-wide state, so it goes back to 0
            // for later uploads elsewhere.
            glTexSubImage2D(GL_TEXTURE_2D, 0, dirtyX0_, dirtyY0_, dirtyX1_ - dirtyX0_, dirtyY1_ - dirtyY0_, GL_RGBA,
                            GL_UNSIGNED_BYTE, &pixels_[(static_cast<std::size_t>(dirtyY0_) * width_ + dirtyX0_) * 4]);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
        applyPending_ = false;
        // Emptied so that the next edit starts a new rectangle.
        dirtyX0_ = dirtyY0_ = dirtyX1_ = dirtyY1_ = 0;
    }
    return glId_;
}

void Texture::releaseGl() {
    // Deletes only under the context that made the name; in a later one the same number could
    // belong to another texture. With glId_ at 0, a later glHandle() makes the texture anew from
    // the pixels in memory.
    if (glId_ != 0 && gl::available() && glGeneration_ == gl::generation()) glDeleteTextures(1, &glId_);
    glId_ = 0;
}

}  // namespace engine
