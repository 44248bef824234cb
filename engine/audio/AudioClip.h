#pragma once
// A sound ready to play: decoded PCM with its channel count, sample rate and length. A streamed
// clip keeps only the encoded bytes and decodes while it plays (long music), one decoder per voice.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

namespace audio_detail {
class PcmDecoder;
}

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

enum class AudioLoadMode {
    Decompress,  // decode everything on load
    Stream,      // decode while playing
};

class AudioClip {
public:
    // A file path, with or without a "file://" prefix. On failure: none, an engine::error line,
    // and the reason in *error when given.
    static AudioClipPtr load(const std::string& path, std::string* error = nullptr,
                             AudioLoadMode mode = AudioLoadMode::Decompress);
    // Encoded Ogg Vorbis, MP3 or WAV bytes; the format comes from the bytes, else from the hint's
    // extension. The hint (a file or resource name) also names the clip.
    static AudioClipPtr fromBytes(std::vector<std::uint8_t> bytes, const std::string& hint,
                                  std::string* error = nullptr, AudioLoadMode mode = AudioLoadMode::Decompress);
    // Interleaved float samples made in code (tones, tests).
    static AudioClipPtr fromSamples(std::string name, std::vector<float> interleaved, int channels, int frequency);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Frames (samples per channel).
    std::int64_t samples() const { return frames_; }
    // Seconds at pitch 1.
    float length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(frames_) / frequency_) : 0.0f; }
    double lengthSeconds() const { return frequency_ > 0 ? static_cast<double>(frames_) / frequency_ : 0.0; }
    bool streamed() const { return streamed_; }

    // A decompressed clip's interleaved samples; empty for a streamed clip.
    std::span<const float> data() const { return pcm_; }
    // Copies frames from offsetFrames on into out (frames × channels floats), zeros past the end;
    // decodes for a streamed clip. False when the offset lies outside the clip or decoding fails.
    bool getData(float* out, std::int64_t frames, std::int64_t offsetFrames) const;

    // A fresh decoder positioned at the start (streamed clips; none for decompressed ones).
    std::unique_ptr<audio_detail::PcmDecoder> openDecoder() const;

    AudioClip() = default;

private:
    std::string name_;
    int channels_ = 0;
    int frequency_ = 0;
    std::int64_t frames_ = 0;
    bool streamed_ = false;
    std::vector<float> pcm_;
    std::shared_ptr<const std::vector<std::uint8_t>> encoded_;
    int format_ = 0;
};

}  // namespace engine
