/*
 * Decodes PNG and JPEG bytes to tightly packed RGBA and encodes such pixels as PNG, using
 * SDL_image. Decoding goes from signature to header size to limits, and only then to the real
 * decoder, so an oversized picture is refused before its pixels are allocated. The result is
 * converted to one pixel format and copied out row by row. Encoding runs the other way, through a
 * custom SDL stream that writes into a byte vector.
 */
#include "engine/io/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace engine {

namespace {

bool isPng(const std::uint8_t* d, std::size_t n) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return n >= 8 && std::memcmp(d, sig, 8) == 0;
}
bool isJpeg(const std::uint8_t* d, std::size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }

// Reads a big-endian number, as PNG stores them: 00 00 04 00 gives 1024.
std::uint32_t be32(const std::uint8_t* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// The picture's size from its header, without decoding; none when the header is unreadable.
std::optional<std::pair<std::uint32_t, std::uint32_t>> headerSize(const std::uint8_t* d, std::size_t n) {
    if (isPng(d, n)) {
        // After the 8 signature bytes come a 4-byte chunk length and the name "IHDR", then the
        // width at 16 and the height at 20, so 24 bytes are needed.
        if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return std::nullopt;
        return std::make_pair(be32(d + 16), be32(d + 20));
    }
    // JPEG: walk the markers to the first start-of-frame.
    std::size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF) return std::nullopt;
        std::uint8_t m = d[i + 1];
        // Any number of FF bytes may pad the space before a marker, so step by one and look again.
        if (m == 0xFF) { ++i; continue; }
        // These markers stand alone and carry no length field.
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) { i += 2; continue; }
        // The length counts its own two bytes but not the marker, so less than 2 is invalid. A
        // segment at offset 2 with length 16 puts the next marker at 2 + 2 + 16 = 20.
        std::size_t len = (d[i + 2] << 8) | d[i + 3];
        if (len < 2) return std::nullopt;
        // C4, C8 and CC lie within the start-of-frame range but don't start a frame.
        bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (sof) {
            // The frame header holds one precision byte at i + 4, then the height, then the width;
            // the pair returned is width first.
            if (i + 9 > n) return std::nullopt;
            std::uint32_t h = (d[i + 5] << 8) | d[i + 6];
            std::uint32_t w = (d[i + 7] << 8) | d[i + 8];
            return std::make_pair(w, h);
        }
        i += 2 + len;
    }
    return std::nullopt;
}

// An SDL stream that appends to a byte vector, for encoding into memory.
struct VectorStream {
    // Borrowed, so the vector must outlive the stream.
    std::vector<std::uint8_t>* out;
    std::size_t pos = 0;
};

Sint64 vsSize(SDL_RWops* rw) { return Sint64(static_cast<VectorStream*>(rw->hidden.unknown.data1)->out->size()); }
Sint64 vsSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(s->pos) : Sint64(s->out->size());
    Sint64 p = base + offset;
    // Only positions before the start are refused. A position past the end is allowed, and a later
    // write fills the gap with zeros.
    if (p < 0) return -1;
    s->pos = std::size_t(p);
    return p;
}
size_t vsRead(SDL_RWops* rw, void* ptr, size_t size, size_t count) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    if (size == 0 || s->pos >= s->out->size()) return 0;
    // Only whole items are read: with 10 bytes left, a request for five 4-byte items gives 2.
    size_t n = std::min(count, (s->out->size() - s->pos) / size);
    std::memcpy(ptr, s->out->data() + s->pos, n * size);
    s->pos += n * size;
    return n;
}
size_t vsWrite(SDL_RWops* rw, const void* ptr, size_t size, size_t count) {
    auto* s = static_cast<VectorStream*>(rw->hidden.unknown.data1);
    size_t n = size * count;
    // Grow only when the write passes the end; after a seek back, existing bytes are overwritten
    // in place.
    if (s->pos + n > s->out->size()) s->out->resize(s->pos + n);
    std::memcpy(s->out->data() + s->pos, ptr, n);
    s->pos += n;
    return count;
}
int vsClose(SDL_RWops* rw) {
    // Frees the SDL handle only; the vector and the VectorStream belong to the caller.
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

std::optional<ImageData> decodeImage(const void* data, std::size_t size, const std::string& what) {
    auto* d = static_cast<const std::uint8_t*>(data);
    // SDL takes the length as an int, so the cast further down needs this bound.
    if (size > std::size_t(INT32_MAX)) {
        engine::error("Cannot decode " + what + ": file too large");
        return std::nullopt;
    }
    if (!d || !(isPng(d, size) || isJpeg(d, size))) {
        engine::error("Cannot decode " + what + ": not a PNG or JPEG picture");
        return std::nullopt;
    }
    auto dims = headerSize(d, size);
    if (!dims || dims->first == 0 || dims->second == 0) {
        engine::error("Cannot decode " + what + ": damaged picture header");
        return std::nullopt;
    }
    // Both limits are needed: 16384 x 16384 passes the side check but has four times the allowed
    // pixels, while 16384 x 4096 just fits.
    if (dims->first > std::uint32_t(kMaxImageSide) || dims->second > std::uint32_t(kMaxImageSide) ||
        std::uint64_t(dims->first) * dims->second > kMaxImagePixels) {
        engine::error("Cannot decode " + what + ": picture too large (" + std::to_string(dims->first) + " x " +
                      std::to_string(dims->second) + ")");
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    // The 1 hands rw to SDL_image, which closes it on success and on failure alike.
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        engine::error("Cannot decode " + what + ": " + IMG_GetError());
        return std::nullopt;
    }
    // RGBA32 names the byte order R, G, B, A on both little- and big-endian machines, which is the
    // layout ImageData promises.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        engine::error("Cannot decode " + what + ": " + SDL_GetError());
        return std::nullopt;
    }
    ImageData img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(std::size_t(img.width) * img.height * 4);
    SDL_LockSurface(rgba);
    // A surface row may be padded (pitch above width * 4), so rows are copied one at a time.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.rgba.data() + std::size_t(y) * img.width * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + std::size_t(y) * rgba->pitch, std::size_t(img.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

std::optional<ImageData> decodeImage(const std::vector<std::uint8_t>& bytes, const std::string& what) {
    return decodeImage(bytes.data(), bytes.size(), what);
}

std::optional<ImageData> loadImageFile(const std::string& path) {
    auto bytes = files::readBytes(path);
    if (!bytes) {
        engine::error("Cannot read picture file: " + path);
        return std::nullopt;
    }
    return decodeImage(*bytes, path);
}

std::optional<std::vector<std::uint8_t>> encodePng(const ImageData& image) {
    // SDL will read width * height * 4 bytes straight from the vector, so a shorter one would be
    // read past its end.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != std::size_t(image.width) * image.height * 4) {
        engine::error("Cannot encode PNG: the picture has no pixels or the wrong size");
        return std::nullopt;
    }
    // The surface borrows the pixels without copying, so the image must stay alive until the
    // surface is freed. The const_cast is there because SDL's parameter is not const.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                                              image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        engine::error(std::string("Cannot encode PNG: ") + SDL_GetError());
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    VectorStream stream{&out};
    SDL_RWops* rw = SDL_AllocRW();
    bool ok = false;
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->size = vsSize;
        rw->seek = vsSeek;
        rw->read = vsRead;
        rw->write = vsWrite;
        rw->close = vsClose;
        rw->hidden.unknown.data1 = &stream;
        // The 1 closes rw through vsClose, so it must not be freed again here.
        ok = IMG_SavePNG_RW(surface, rw, 1) == 0;
    }
    SDL_FreeSurface(surface);
    if (!ok || out.empty()) {
        engine::error(std::string("Cannot encode PNG: ") + IMG_GetError());
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
