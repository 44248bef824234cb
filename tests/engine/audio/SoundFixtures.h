#pragma once
// Sounds made in the test: tones as samples, encoded to Ogg Vorbis with libvorbisenc or to WAV.
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// Interleaved samples of a sine at amplitude 0.5, the same on every channel.
std::vector<float> sine(double seconds, int frequency, int channels, double hz = 440.0);
Bytes encodeOggVorbis(const std::vector<float>& interleaved, int channels, int frequency);

enum class WavEncoding { U8, S16, S24, F32 };
Bytes encodeWav(const std::vector<float>& interleaved, int channels, int frequency, WavEncoding encoding);

// A fresh empty folder under the build tree for files a test writes.
std::string scratchFolder(const std::string& name);

}  // namespace fixtures
