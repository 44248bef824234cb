#pragma once
// PNG and JPEG decoding and PNG encoding of plain RGBA pictures (downloaded content, worksheet
// pages). No textures here: the renderer turns an ImageData into one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// 8-bit RGBA, rows from the top, no padding between rows.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Pictures larger than this (either side) are refused before decoding: a tiny file can claim
// a huge picture.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::uint64_t kMaxImagePixels = 8192ull * 8192ull;

// PNG or JPEG bytes (told apart by their contents); anything else, or a damaged picture, gives
// none with an error line naming `what`.
std::optional<ImageData> decodeImage(const void* data, std::size_t size, const std::string& what = "picture");
std::optional<ImageData> decodeImage(const std::vector<std::uint8_t>& bytes, const std::string& what = "picture");
std::optional<ImageData> loadImageFile(const std::string& path);

std::optional<std::vector<std::uint8_t>> encodePng(const ImageData& image);

}  // namespace engine
