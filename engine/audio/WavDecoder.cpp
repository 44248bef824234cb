// RIFF WAVE with integer PCM (8 to 32 bits) or IEEE float samples. Our own reader: the format is
// small, and reading it ourselves lets streamed clips seek without a library.
#include <algorithm>
#include <cstring>

#include "engine/audio/PcmDecoder.h"

namespace engine::audio_detail {

namespace {

// Builds the value from the lowest byte up, so the result doesn't depend on the host's byte order.
// Each byte is widened to unsigned before its shift, since a promoted int shifted by 24 could run
// into the sign bit.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

class WavDecoder final : public PcmDecoder {
public:
    // Walks the chunks to find the format and the sample data, then checks that read() can handle
    // the pair. It must return true before read() or seek() is used, because both rely on the
    // offsets and frame count set here.
    bool open(SharedBytes bytes, std::string& error) {
        bytes_ = std::move(bytes);
        const auto& b = *bytes_;
        if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
            error = "not a RIFF WAVE file";
            return false;
        }
        bool haveFormat = false;
        std::size_t pos = 12;
        while (pos + 8 <= b.size()) {
            std::uint32_t size = le32(b.data() + pos + 4);
            const std::uint8_t* body = b.data() + pos + 8;
            std::size_t avail = b.size() - (pos + 8);
            if (std::memcmp(b.data() + pos, "fmt ", 4) == 0) {
                if (size < 16 || avail < 16) {
                    error = "WAVE format chunk too short";
                    return false;
                }
                format_ = le16(body);
                channels_ = le16(body + 2);
                // A rate above the int range turns negative here and is turned down by the
                // consistency check below.
                frequency_ = static_cast<int>(le32(body + 4));
                blockAlign_ = le16(body + 12);
                bits_ = le16(body + 14);
                // An extensible header keeps the actual encoding in its sub-format field at offset
                // 24, so 26 bytes must be present. A shorter one keeps 0xFFFE and fails the
                // encoding test.
                if (format_ == kFormatExtensible && size >= 26 && avail >= 26) format_ = le16(body + 24);
                haveFormat = true;
            } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
                if (!haveFormat) {
                    error = "WAVE data before its format chunk";
                    return false;
                }
                dataStart_ = pos + 8;
                // A writer that never patched the size (or a cut-off file): use what is there.
                dataBytes_ = std::min<std::size_t>(size, avail);
                break;
            }
            // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
            pos += 8 + static_cast<std::size_t>(size) + (size & 1u);
        }
        // Zero can stand for "no data chunk", as a real body can't start before byte 20.
        if (!haveFormat || dataStart_ == 0) {
            error = haveFormat ? "WAVE file without data" : "WAVE file without format";
            return false;
        }
        bool supported = (format_ == kFormatPcm && (bits_ == 8 || bits_ == 16 || bits_ == 24 || bits_ == 32)) ||
                         (format_ == kFormatFloat && (bits_ == 32 || bits_ == 64));
        if (!supported) {
            error = "unsupported WAVE encoding (format " + std::to_string(format_) + ", " + std::to_string(bits_) + " bits)";
            return false;
        }
        // Samples must be tightly packed, as in 2 channels of 16 bits with a block of 4 bytes,
        // because read() steps by sample size alone. Passing this also means the division below
        // has a non-zero divisor.
        if (channels_ <= 0 || frequency_ <= 0 || blockAlign_ != channels_ * (bits_ / 8)) {
            error = "inconsistent WAVE format";
            return false;
        }
        // A partial frame at the end is dropped: 10 bytes in blocks of 4 give 2 frames.
        totalFrames_ = static_cast<std::int64_t>(dataBytes_ / blockAlign_);
        return true;
    }

    // Writes interleaved floats, so out needs room for maxFrames times the channel count. The
    // return value counts frames, not samples, and is 0 once the end is reached.
    std::int64_t read(float* out, std::int64_t maxFrames) override {
        std::int64_t n = std::min(maxFrames, totalFrames_ - frame_);
        const std::uint8_t* src = bytes_->data() + dataStart_ + static_cast<std::size_t>(frame_) * blockAlign_;
        std::int64_t count = n * channels_;
        for (std::int64_t i = 0; i < count; ++i) out[i] = sample(src + i * (bits_ / 8));
        frame_ += n;
        return n;
    }

    bool seek(std::int64_t frame) override {
        // The end itself is a valid position; the next read() there returns 0.
        frame_ = std::clamp<std::int64_t>(frame, 0, totalFrames_);
        return true;
    }

private:
    float sample(const std::uint8_t* p) const {
        if (format_ == kFormatFloat) {
            if (bits_ == 32) {
                float f;
                // Copied rather than cast, since the sample may not be aligned for a float.
                std::memcpy(&f, p, 4);
                return f;
            }
            double d;
            std::memcpy(&d, p, 8);
            return static_cast<float>(d);
        }
        switch (bits_) {
        // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about
        // 0.992.
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16: return static_cast<std::int16_t>(le16(p)) / 32768.0f;
        case 24: {
            // Into the top three bytes of an int32 so the sign comes along.
            auto u = static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                     static_cast<std::uint32_t>(p[2]) << 24;
            // Bytes 00 00 80 become 0x80000000, which gives -1.
            return static_cast<float>(static_cast<std::int32_t>(u)) / 2147483648.0f;
        }
        default: return static_cast<float>(static_cast<std::int32_t>(le32(p))) / 2147483648.0f;
        }
    }

    SharedBytes bytes_;
    std::uint16_t format_ = 0;
    int bits_ = 0;
    int blockAlign_ = 0;
    std::size_t dataStart_ = 0;
    std::size_t dataBytes_ = 0;
    std::int64_t frame_ = 0;
};

}  // namespace

std::unique_ptr<PcmDecoder> openWavDecoder(SharedBytes bytes, std::string& error) {
    auto d = std::make_unique<WavDecoder>();
    if (!d->open(std::move(bytes), error)) return nullptr;
    return d;
}

}  // namespace engine::audio_detail
