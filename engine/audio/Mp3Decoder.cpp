// MP3 through libmpg123, reading from memory with our own reader callbacks, float output.
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/audio/PcmDecoder.h"

namespace engine::audio_detail {

namespace {

// The address of this object is handed to libmpg123, so it has to stay put while the handle is
// open. Both callbacks keep pos between 0 and the size, which is why the unsigned subtraction in
// readCb cannot wrap.
struct MemoryReader {
    SharedBytes bytes;
    std::size_t pos = 0;
};

mpg123_ssize_t readCb(void* handle, void* dst, size_t size) {
    auto* r = static_cast<MemoryReader*>(handle);
    // The last read comes up short: with 10 bytes, pos 8 and size 4, n is 2. After that n is 0,
    // which the library takes as the end of the data.
    std::size_t n = std::min(size, r->bytes->size() - r->pos);
    std::memcpy(dst, r->bytes->data() + r->pos, n);
    r->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t seekCb(void* handle, off_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(handle);
    // Offsets are signed and may count back from the end: 1000 bytes with SEEK_END and -128 give
    // 872. A target out of range leaves pos as it was.
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(r->pos) : static_cast<off_t>(r->bytes->size());
    off_t to = base + offset;
    if (to < 0 || to > static_cast<off_t>(r->bytes->size())) return -1;
    r->pos = static_cast<std::size_t>(to);
    return to;
}

void initLibrary() {
    static std::once_flag once;
    // A no-op in current libmpg123, required by older ones.
    std::call_once(once, [] { mpg123_init(); });
}

class Mp3Decoder final : public PcmDecoder {
public:
    ~Mp3Decoder() override {
        // This also cleans up after an open() that failed halfway, because handle_ is set before
        // the later checks.
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }

    bool open(SharedBytes bytes, std::string& error) {
        initLibrary();
        reader_.bytes = std::move(bytes);
        int rc = MPG123_OK;
        handle_ = mpg123_new(nullptr, &rc);
        if (!handle_) {
            error = std::string("MP3 decoder unavailable: ") + mpg123_plain_strerror(rc);
            return false;
        }
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Float output at whatever rate and channel count the stream has.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        // With every format cleared first, float is the only encoding the library may pick, at any
        // rate it supports and in mono or stereo.
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        if (mpg123_replace_reader_handle(handle_, readCb, seekCb, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle_, &reader_) != MPG123_OK) {
            error = std::string("unreadable MP3 data: ") + mpg123_strerror(handle_);
            return false;
        }
        long rate = 0;
        int channels = 0, encoding = 0;
        // Asking for the format makes the library parse up to the first frame, so data without
        // MPEG audio fails here and not in the first read().
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0) {
            error = "no MPEG audio frames found";
            return false;
        }
        if (encoding != MPG123_ENC_FLOAT_32) {
            error = "MP3 decoder cannot give float samples";
            return false;
        }
        // From here only the format just found is allowed, so channels_ and frequency_ hold for
        // the whole stream and the frame size in read() stays right.
        mpg123_format_none(handle_);
        mpg123_format(handle_, rate, channels, encoding);
        channels_ = channels;
        frequency_ = static_cast<int>(rate);
        // A scan gives the exact length (gapless) instead of an estimate from the first frame.
        if (mpg123_scan(handle_) == MPG123_OK) {
            off_t len = mpg123_length(handle_);
            totalFrames_ = len >= 0 ? static_cast<std::int64_t>(len) : -1;
        }
        return true;
    }

    std::int64_t read(float* out, std::int64_t maxFrames) override {
        std::int64_t done = 0;
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(channels_);
        while (done < maxFrames) {
            size_t got = 0;
            // The library counts in bytes: 4096 stereo frames are 4096 * 8 = 32768.
            int rc = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out + done * channels_),
                                 static_cast<size_t>(maxFrames - done) * frameBytes, &got);
            // Counted before rc is looked at, since the call that reports the end or an error may
            // also have delivered samples.
            done += static_cast<std::int64_t>(got / frameBytes);
            if (rc == MPG123_DONE) break;
            if (rc == MPG123_NEW_FORMAT) continue;
            if (rc != MPG123_OK) {
                error_ = std::string("MP3 decode error: ") + mpg123_strerror(handle_);
                // Frames decoded before the error are handed over first; -1 is returned only when
                // this call produced none.
                return done > 0 ? done : -1;
            }
            // Success without any bytes would otherwise loop forever.
            if (got == 0) break;
        }
        return done;
    }

    bool seek(std::int64_t frame) override {
        // The offset is in frames per channel, not bytes, and the result is the new position or a
        // negative error.
        if (mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) < 0) {
            error_ = std::string("MP3 seek failed: ") + mpg123_strerror(handle_);
            return false;
        }
        return true;
    }

private:
    MemoryReader reader_;
    mpg123_handle* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<PcmDecoder> openMp3Decoder(SharedBytes bytes, std::string& error) {
    auto d = std::make_unique<Mp3Decoder>();
    if (!d->open(std::move(bytes), error)) return nullptr;
    return d;
}

}  // namespace engine::audio_detail
