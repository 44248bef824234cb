// Ogg Vorbis through libvorbisfile, reading from memory. Reads ask for at most 1,024 samples at a
// time so that a decode step stays short.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/PcmDecoder.h"

namespace engine::audio_detail {

namespace {

constexpr int kMaxSamplesPerRead = 1024;

// The library keeps a pointer to this object, so it must not move while the file is open. pos
// never passes the size.
struct MemoryReader {
    SharedBytes bytes;
    std::size_t pos = 0;
};

std::size_t readCb(void* dst, std::size_t size, std::size_t count, void* src) {
    auto* r = static_cast<MemoryReader*>(src);
    if (size == 0) return 0;
    std::size_t left = r->bytes->size() - r->pos;
    // Works like fread: only whole items are copied and the result counts items. With 10 bytes
    // left, size 4 and count 5, n is 2 and pos moves by 8.
    std::size_t n = std::min(count, left / size);
    std::memcpy(dst, r->bytes->data() + r->pos, n * size);
    r->pos += n * size;
    return n;
}

// Follows fseek, so success is 0 and not the new position; tellCb reports that separately.
int seekCb(void* src, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(src);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->pos)
                                                                   : static_cast<ogg_int64_t>(r->bytes->size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(r->bytes->size())) return -1;
    r->pos = static_cast<std::size_t>(to);
    return 0;
}

long tellCb(void* src) { return static_cast<long>(static_cast<MemoryReader*>(src)->pos); }

const char* openErrorText(int code) {
    switch (code) {
    case OV_EREAD: return "read error";
    case OV_ENOTVORBIS: return "not an Ogg Vorbis stream";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EBADHEADER: return "bad Vorbis header";
    case OV_EFAULT: return "decoder fault";
    default: return "unreadable Ogg Vorbis data";
    }
}

class VorbisDecoder final : public PcmDecoder {
public:
    ~VorbisDecoder() override {
        // ov_clear may only run on a file that was opened; after a failed open the library has
        // already released its own state.
        if (open_) ov_clear(&file_);
    }

    bool open(SharedBytes bytes, std::string& error) {
        reader_.bytes = std::move(bytes);
        // There is no close callback because the bytes belong to reader_ and are released with it.
        ov_callbacks cb{readCb, seekCb, nullptr, tellCb};
        int rc = ov_open_callbacks(&reader_, &file_, nullptr, 0, cb);
        if (rc < 0) {
            error = openErrorText(rc);
            return false;
        }
        // Set before the checks below, so that a stream rejected by them is still cleared in the
        // destructor.
        open_ = true;
        vorbis_info* info = ov_info(&file_, -1);
        if (!info || info->channels <= 0 || info->rate <= 0) {
            error = "Vorbis stream without channels or rate";
            return false;
        }
        channels_ = info->channels;
        frequency_ = static_cast<int>(info->rate);
        // The link index -1 asks for the total over all chained links; a negative result means the
        // length is unknown.
        ogg_int64_t total = ov_pcm_total(&file_, -1);
        totalFrames_ = total >= 0 ? total : -1;
        return true;
    }

    std::int64_t read(float* out, std::int64_t maxFrames) override {
        std::int64_t done = 0;
        while (done < maxFrames) {
            float** pcm = nullptr;
            int link = 0;
            // The minimum is taken in 64 bits, so a large maxFrames is cut to 1024 before it is
            // narrowed to int.
            int want = static_cast<int>(std::min<std::int64_t>(maxFrames - done, kMaxSamplesPerRead));
            // The library points pcm at its own buffers, one array per channel, which last only
            // until the next call. It may return fewer frames than asked, hence the loop.
            long got = ov_read_float(&file_, &pcm, want, &link);
            // OV_HOLE is negative too, so it has to be tested before the general error case.
            if (got == OV_HOLE) continue;  // a gap in the data: vorbisfile resynchronises
            if (got < 0) {
                error_ = got == OV_EBADLINK ? "corrupt Ogg Vorbis link" : "Ogg Vorbis decode error";
                return done > 0 ? done : -1;
            }
            if (got == 0) break;
            // A chained stream may change its channel count: keep ours, repeating the last channel.
            vorbis_info* info = ov_info(&file_, link);
            int srcChannels = info ? info->channels : channels_;
            // Turns separate channel arrays into interleaved frames. When a mono link follows a
            // stereo start, c = 1 reads pcm[min(1, 0)], so both sides get the same samples;
            // channels beyond channels_ are dropped.
            for (long i = 0; i < got; ++i)
                for (int c = 0; c < channels_; ++c)
                    out[(done + i) * channels_ + c] = pcm[std::min(c, srcChannels - 1)][i];
            done += got;
        }
        return done;
    }

    bool seek(std::int64_t frame) override {
        // Seeks to the exact frame and returns 0 on success. Mixer relies on this to restart a
        // looping clip at frame 0 after read() has reached the end.
        if (ov_pcm_seek(&file_, frame) != 0) {
            error_ = "Ogg Vorbis seek failed";
            return false;
        }
        return true;
    }

private:
    MemoryReader reader_;
    OggVorbis_File file_{};
    bool open_ = false;
};

}  // namespace

std::unique_ptr<PcmDecoder> openVorbisDecoder(SharedBytes bytes, std::string& error) {
    auto d = std::make_unique<VorbisDecoder>();
    // On failure the half-opened decoder is destroyed here, and only the error text reaches the
    // caller.
    if (!d->open(std::move(bytes), error)) return nullptr;
    return d;
}

}  // namespace engine::audio_detail
