#pragma once
// Tiny videos encoded in the test with FFmpeg's own encoders: solid-colour pictures that cycle
// red, green, blue, and optionally a steady tone as sound.
#include <array>
#include <cstdint>
#include <string>

namespace fixtures {

struct VideoSpec {
    int frames = 10;
    int fps = 10;
    int width = 64;
    int height = 48;
    bool withSound = true;
    int soundRate = 8000;
};

// The RGB colour of picture i.
std::array<std::uint8_t, 3> pictureColour(int i);

// Writes an MPEG-4 Part 2 video (with PCM sound) into a Matroska file; false on failure.
bool writeVideo(const std::string& path, const VideoSpec& spec = {});

std::string videoScratchFolder(const std::string& name);

}  // namespace fixtures
