/*
 * Builds clips from files, encoded bytes or raw samples, and copies their samples out again. A
 * file is checked and read into memory, then takes the same route as bytes handed in directly:
 * detect the format, open a decoder, and either keep the encoded bytes for streaming or decode
 * them whole into pcm_. Loading failures go through one helper that logs the reason, fills the
 * caller's error and returns null.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/audio/PcmDecoder.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace engine {

using namespace audio_detail;

namespace {

// Decode steps ask for this many frames; the Vorbis reader splits them into its 1,024-sample reads.
constexpr std::int64_t kDecodeBlock = 4096;

std::string stripFileScheme(const std::string& path) {
    constexpr const char* scheme = "file://";
    if (path.size() >= 7) {
        bool match = true;
        for (int i = 0; i < 7; ++i)
            if (std::tolower(static_cast<unsigned char>(path[i])) != scheme[i]) match = false;
        if (match) return path.substr(7);
    }
    return path;
}

AudioClipPtr fail(const std::string& name, const std::string& reason, std::string* error) {
    std::string text = "Could not load sound \"" + name + "\": " + reason;
    engine::error(text);
    if (error) *error = text;
    return nullptr;
}

}  // namespace

AudioClipPtr AudioClip::load(const std::string& path, std::string* error, AudioLoadMode mode) {
    std::string file = stripFileScheme(path);
    if (file.empty()) return fail(path, "empty path", error);
    if (!files::isFile(file)) return fail(file, files::exists(file) ? "not a file" : "no such file", error);
    auto bytes = files::readBytes(file);
    if (!bytes) return fail(file, "unreadable file", error);
    return fromBytes(std::move(*bytes), file, error, mode);
}

AudioClipPtr AudioClip::fromBytes(std::vector<std::uint8_t> bytes, const std::string& hint, std::string* error,
                                  AudioLoadMode mode) {
    // Must run before the next line moves the bytes away.
    SoundFormat format = detectFormat(bytes, hint);
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    std::string why;
    auto decoder = audio_detail::openDecoder(shared, format, why);
    if (!decoder) return fail(hint, why, error);

    auto clip = std::make_shared<AudioClip>();
    clip->name_ = hint;
    clip->channels_ = decoder->channels();
    clip->frequency_ = decoder->frequency();
    clip->format_ = static_cast<int>(format);

    // Streaming needs the length up front, as frames_ is not updated later. A decoder that reports
    // none falls through to the full decode, and the clip then counts as not streamed.
    if (mode == AudioLoadMode::Stream && decoder->totalFrames() > 0) {
        clip->streamed_ = true;
        clip->frames_ = decoder->totalFrames();
        clip->encoded_ = std::move(shared);
        return clip;
    }

    std::vector<float>& pcm = clip->pcm_;
    if (decoder->totalFrames() > 0) pcm.reserve(static_cast<std::size_t>(decoder->totalFrames() * clip->channels_));
    std::int64_t frames = 0;
    for (;;) {
        // Makes room for a whole block past the frames decoded so far. Resizing may move the
        // storage, so the read address is worked out afresh on each pass; the unused tail is cut
        // after the loop.
        pcm.resize(static_cast<std::size_t>((frames + kDecodeBlock) * clip->channels_));
        std::int64_t got = decoder->read(pcm.data() + frames * clip->channels_, kDecodeBlock);
        if (got < 0) return fail(hint, decoder->error(), error);
        if (got == 0) break;
        frames += got;
    }
    pcm.resize(static_cast<std::size_t>(frames * clip->channels_));
    pcm.shrink_to_fit();
    if (frames == 0) return fail(hint, std::string("no audio in the ") + formatName(format) + " data", error);
    clip->frames_ = frames;
    return clip;
}

AudioClipPtr AudioClip::fromSamples(std::string name, std::vector<float> interleaved, int channels, int frequency) {
    auto clip = std::make_shared<AudioClip>();
    clip->name_ = std::move(name);
    clip->channels_ = std::max(1, channels);
    clip->frequency_ = std::max(1, frequency);
    // Integer division drops an incomplete last frame: 5 floats in stereo give 2 frames, and the
    // resize keeps 4 floats.
    clip->frames_ = static_cast<std::int64_t>(interleaved.size()) / clip->channels_;
    interleaved.resize(static_cast<std::size_t>(clip->frames_ * clip->channels_));
    clip->pcm_ = std::move(interleaved);
    return clip;
}

// Every call opens a new decoder over the same shared bytes, so readers don't disturb each other's
// position.
std::unique_ptr<PcmDecoder> AudioClip::openDecoder() const {
    if (!streamed_) return nullptr;
    std::string why;
    auto d = audio_detail::openDecoder(encoded_, static_cast<SoundFormat>(format_), why);
    if (!d) engine::error("Could not stream sound \"" + name_ + "\": " + why);
    return d;
}

bool AudioClip::getData(float* out, std::int64_t frames, std::int64_t offsetFrames) const {
    if (frames < 0 || offsetFrames < 0 || offsetFrames >= frames_) return false;
    // With 100 frames in the clip, asking for 50 from offset 80 copies 20 and zeroes the other 30.
    std::int64_t n = std::min(frames, frames_ - offsetFrames);
    if (!streamed_) {
        std::memcpy(out, pcm_.data() + offsetFrames * channels_, static_cast<std::size_t>(n * channels_) * sizeof(float));
    } else {
        auto d = openDecoder();
        if (!d || !d->seek(offsetFrames)) return false;
        std::int64_t done = 0;
        while (done < n) {
            std::int64_t got = d->read(out + done * channels_, n - done);
            if (got < 0) return false;
            if (got == 0) break;
            done += got;
        }
        // A decoder may end before the length it reported; the shortfall is zeroed too.
        n = done;
    }
    std::fill(out + n * channels_, out + frames * channels_, 0.0f);
    return true;
}

}  // namespace engine
