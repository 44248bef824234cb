/*
 * Chooses the decoder for a block of encoded sound bytes. A format is first detected from the
 * leading bytes, with the name's extension as fallback, and openDecoder then passes the shared
 * bytes to the opener for that format. The caller gets either a decoder ready to read or null with
 * the reason in error. No state is kept between calls.
 */
#include "engine/audio/PcmDecoder.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace engine::audio_detail {

namespace {
std::string lowerExtension(const std::string& name) {
    auto slash = name.find_last_of("/\\");
    auto dot = name.find_last_of('.');
    // A dot before the last slash belongs to a directory: "v1.2/boom" gives no extension, while
    // "a/Boom.WAV" gives "wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}
}  // namespace

SoundFormat detectFormat(const std::vector<std::uint8_t>& b, const std::string& nameHint) {
    // The bytes decide where they can: content names are not always honest about their type.
    if (b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0) return SoundFormat::OggVorbis;
    // Bytes 4 to 7 hold the RIFF chunk size, which varies, so they are skipped.
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0)
        return SoundFormat::Wav;
    if (b.size() >= 3 && std::memcmp(b.data(), "ID3", 3) == 0) return SoundFormat::Mp3;
    // An MP3 without a tag starts with a frame sync of eleven set bits: 0xFF, then the top three
    // of the next byte, as in 0xFB & 0xE0 == 0xE0.
    if (b.size() >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0) return SoundFormat::Mp3;
    std::string ext = lowerExtension(nameHint);
    if (ext == "ogg" || ext == "oga") return SoundFormat::OggVorbis;
    if (ext == "mp3") return SoundFormat::Mp3;
    if (ext == "wav" || ext == "wave") return SoundFormat::Wav;
    return SoundFormat::Unknown;
}

const char* formatName(SoundFormat format) {
    switch (format) {
    case SoundFormat::OggVorbis: return "Ogg Vorbis";
    case SoundFormat::Mp3: return "MP3";
    case SoundFormat::Wav: return "WAV";
    default: return "unknown";
    }
}

std::unique_ptr<PcmDecoder> openDecoder(SharedBytes bytes, SoundFormat format, std::string& error) {
    if (!bytes || bytes->empty()) {
        error = "empty sound data";
        return nullptr;
    }
    switch (format) {
    case SoundFormat::OggVorbis: return openVorbisDecoder(std::move(bytes), error);
    case SoundFormat::Mp3: return openMp3Decoder(std::move(bytes), error);
    case SoundFormat::Wav: return openWavDecoder(std::move(bytes), error);
    default: error = "unrecognised sound format"; return nullptr;
    }
}

}  // namespace engine::audio_detail
