#pragma once
// A picture in CPU memory that is uploaded to GL when first drawn (and again after apply()).
// Pixels are kept as 8-bit RGBA rows from the bottom row up, so (0, 0) is the bottom-left pixel,
// as in GL and in screen captures. Works without a GL context (tests, the null device).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Color.h"

namespace engine {

enum class TextureFormat { RGBA32, RGB24 };  // RGB24: alpha is always 1 and PNGs are saved without it
enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

class Texture;
using TexturePtr = std::shared_ptr<Texture>;

class Texture {
public:
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static TexturePtr create(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    // Top-down RGBA rows, as pictures are usually handed over.
    static TexturePtr fromPixelsTopDown(int width, int height, const std::uint8_t* rgba);
    // PNG or JPEG bytes; none (with an error line) when they cannot be decoded.
    static TexturePtr fromImageBytes(const std::uint8_t* data, std::size_t size);
    static TexturePtr fromImageBytes(const std::vector<std::uint8_t>& bytes) {
        return fromImageBytes(bytes.data(), bytes.size());
    }
    static TexturePtr fromFile(const std::string& path);

    // Replaces size and pixels with the decoded picture; false (texture unchanged) when the bytes
    // are not a picture. Marks the texture for upload.
    bool loadImage(const std::uint8_t* data, std::size_t size);
    bool loadImage(const std::vector<std::uint8_t>& bytes) { return loadImage(bytes.data(), bytes.size()); }

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }

    FilterMode filterMode() const { return filter_; }
    void setFilterMode(FilterMode f);
    WrapMode wrapMode() const { return wrap_; }
    void setWrapMode(WrapMode w);

    // Out-of-range coordinates are clamped (or wrapped with WrapMode::Repeat).
    Color getPixel(int x, int y) const;
    Color32 getPixel32(int x, int y) const;
    // Bilinear sample at normalised coordinates (0..1, origin bottom-left).
    Color getPixelBilinear(float u, float v) const;
    void setPixel(int x, int y, const Color& c);
    // Row-major from the bottom row up, width*height entries; a wrong count is refused.
    bool setPixels(const std::vector<Color>& colors);
    bool setPixels32(const std::vector<Color32>& colors);
    // A block at (x, y) of w by h pixels.
    bool setPixels32(int x, int y, int w, int h, const Color32* colors);
    std::vector<Color32> getPixels32() const;
    void fill(const Color& c);
    void resize(int width, int height);  // contents are cleared
    // Sends the pixel changes to GL on the next draw.
    void apply();

    const std::uint8_t* data() const { return pixels_.data(); }
    std::uint8_t* mutableData() { return pixels_.data(); }

    std::vector<std::uint8_t> encodePng() const;
    bool savePng(const std::string& path) const;

    // --- used by the renderer (needs the GL context) ---
    unsigned glHandle();
    bool isUploaded() const { return glId_ != 0; }
    // Every pixel at full alpha (worked out again after a change): drawn without blending.
    bool isOpaque() const;
    // Version of the pixel data; bumped by every change, so cached users can tell.
    unsigned version() const { return version_; }

private:
    void markChanged(int x, int y, int w, int h);
    void releaseGl();

    int width_, height_;
    TextureFormat format_;
    FilterMode filter_ = FilterMode::Bilinear;
    WrapMode wrap_ = WrapMode::Clamp;
    std::vector<std::uint8_t> pixels_;
    unsigned glId_ = 0;
    unsigned glGeneration_ = 0;
    int glWidth_ = 0, glHeight_ = 0;
    bool paramsDirty_ = true;
    bool applyPending_ = true;
    // Region changed since the last upload (x0, y0 inclusive; x1, y1 exclusive).
    int dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = 0, dirtyY1_ = 0;
    unsigned version_ = 0;
    mutable unsigned opaqueVersion_ = ~0u;
    mutable bool opaque_ = false;
};

}  // namespace engine
