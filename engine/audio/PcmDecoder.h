#pragma once
// Decoders from encoded sound bytes to interleaved float PCM. Internal to the audio layer: clips
// decode through them whole, streamed clips keep one open per playing voice.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio_detail {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

enum class SoundFormat { Unknown, OggVorbis, Mp3, Wav };

class PcmDecoder {
public:
    virtual ~PcmDecoder() = default;
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Frames per channel in the whole sound; -1 when the container does not say.
    std::int64_t totalFrames() const { return totalFrames_; }
    // Reads up to maxFrames frames; 0 at the end, -1 on a decode error (see error()).
    virtual std::int64_t read(float* out, std::int64_t maxFrames) = 0;
    virtual bool seek(std::int64_t frame) = 0;
    const std::string& error() const { return error_; }

protected:
    int channels_ = 0;
    int frequency_ = 0;
    std::int64_t totalFrames_ = -1;
    std::string error_;
};

// The format from the leading bytes, else from the name's extension.
SoundFormat detectFormat(const std::vector<std::uint8_t>& bytes, const std::string& nameHint);
const char* formatName(SoundFormat format);

// Opens a decoder over bytes that stay alive with it; none with an error text on failure.
std::unique_ptr<PcmDecoder> openDecoder(SharedBytes bytes, SoundFormat format, std::string& error);

std::unique_ptr<PcmDecoder> openVorbisDecoder(SharedBytes bytes, std::string& error);
std::unique_ptr<PcmDecoder> openMp3Decoder(SharedBytes bytes, std::string& error);
std::unique_ptr<PcmDecoder> openWavDecoder(SharedBytes bytes, std::string& error);

}  // namespace engine::audio_detail
