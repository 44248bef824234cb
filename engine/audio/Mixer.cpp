#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/PcmDecoder.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// A clip counts as ended this close to its end: float frame steps summed over many frames land a
// hair either side of the exact length.
constexpr double kEndTolerance = 1e-6;
// After its logical end a clip may still have samples the device has not taken yet (the device runs
// a buffer behind); they play out for at most this long.
constexpr double kDrainSeconds = 0.25;
// Streamed clips are decoded this far ahead of the output cursor.
constexpr double kStreamLeadSeconds = 0.5;
constexpr std::int64_t kStreamDecodeBlock = 4096;
constexpr double kStreamKeepSeconds = 0.5;
constexpr float kMaxPitch = 8.0f;
}  // namespace

struct Mixer::Voice {
    VoiceId id = 0;
    AudioClipPtr clip;
    std::shared_ptr<AudioStream> stream;  // pushed streams and streamed clips
    bool streamedClip = false;
    VoiceSettings s;
    int channels = 1;
    int frequency = 1;
    std::int64_t frames = 0;  // clip length; 0 for a pushed stream (no end of its own)
    double length = 0.0;
    double time = 0.0;        // logical seconds into the clip
    double cursor = 0.0;      // output position in source frames (stream index for streams)
    bool ended = false;       // logically over; output draining
    double drainLeft = 0.0;
    // Streamed clip decoding; touched on the main thread only.
    std::unique_ptr<audio_detail::PcmDecoder> decoder;
    std::int64_t origin = 0;  // stream index of the clip's frame 0 in the current pass
    bool decodeFailed = false;

    bool outputDone() const {
        if (stream) return stream->finished() && cursor >= static_cast<double>(stream->end());
        return cursor >= static_cast<double>(frames);
    }
};

Mixer::Mixer(int outputFrequency) : outputFrequency_(std::max(1, outputFrequency)) {}
Mixer::~Mixer() = default;

int Mixer::outputFrequency() const {
    std::lock_guard lock(mutex_);
    return outputFrequency_;
}

void Mixer::setOutputFrequency(int frequency) {
    std::lock_guard lock(mutex_);
    outputFrequency_ = std::max(1, frequency);
}

static VoiceSettings sanitized(VoiceSettings s) {
    s.gain = std::max(0.0f, s.gain);
    s.pitch = std::clamp(s.pitch, 0.0f, kMaxPitch);
    return s;
}

VoiceId Mixer::play(const AudioClipPtr& clip, const VoiceSettings& settings, double startSeconds) {
    if (!clip || clip->samples() <= 0) return 0;
    auto v = std::make_shared<Voice>();
    v->clip = clip;
    v->s = sanitized(settings);
    v->channels = clip->channels();
    v->frequency = clip->frequency();
    v->frames = clip->samples();
    v->length = clip->lengthSeconds();
    v->time = std::clamp(startSeconds, 0.0, v->length);
    v->cursor = v->time * v->frequency;
    if (clip->streamed()) {
        v->decoder = clip->openDecoder();
        if (!v->decoder) return 0;
        v->streamedClip = true;
        v->stream = std::make_shared<AudioStream>(v->channels, v->frequency);
        seekStreamedClip(*v, v->time);
        feedStreamedClip(*v);
    }
    std::lock_guard lock(mutex_);
    v->id = nextId_++;
    voices_.push_back(v);
    return v->id;
}

VoiceId Mixer::playStream(std::shared_ptr<AudioStream> stream, const VoiceSettings& settings) {
    if (!stream) return 0;
    auto v = std::make_shared<Voice>();
    v->s = sanitized(settings);
    v->channels = stream->channels();
    v->frequency = stream->frequency();
    v->cursor = static_cast<double>(stream->begin());
    v->stream = std::move(stream);
    std::lock_guard lock(mutex_);
    v->id = nextId_++;
    voices_.push_back(v);
    return v->id;
}

std::shared_ptr<Mixer::Voice> Mixer::find(VoiceId id) const {
    for (const auto& v : voices_)
        if (v->id == id) return v;
    return nullptr;
}

void Mixer::stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [id](const auto& v) { return v->id == id; });
}

void Mixer::stopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

bool Mixer::isActive(VoiceId id) const {
    std::lock_guard lock(mutex_);
    auto v = find(id);
    return v && !v->ended;
}

void Mixer::setSettings(VoiceId id, const VoiceSettings& settings) {
    std::lock_guard lock(mutex_);
    if (auto v = find(id)) v->s = sanitized(settings);
}

double Mixer::time(VoiceId id) const {
    std::lock_guard lock(mutex_);
    auto v = find(id);
    return v && !v->ended ? v->time : 0.0;
}

void Mixer::setTime(VoiceId id, double seconds) {
    std::lock_guard lock(mutex_);
    auto v = find(id);
    if (!v) return;
    double t = v->frames > 0 ? std::clamp(seconds, 0.0, v->length) : std::max(0.0, seconds);
    v->time = t;
    if (v->streamedClip)
        seekStreamedClip(*v, t);
    else if (!v->stream)
        v->cursor = t * v->frequency;
}

double Mixer::outputTime(VoiceId id) const {
    std::lock_guard lock(mutex_);
    auto v = find(id);
    if (!v) return 0.0;
    if (v->streamedClip) return std::fmod((v->cursor - static_cast<double>(v->origin)) / v->frequency, v->length);
    return v->cursor / v->frequency;
}

void Mixer::setOutputTime(VoiceId id, double seconds) {
    std::lock_guard lock(mutex_);
    auto v = find(id);
    if (!v) return;
    if (v->streamedClip)
        seekStreamedClip(*v, seconds);
    else
        v->cursor = std::max(0.0, seconds) * v->frequency;
}

void Mixer::setMasterGain(float gain) {
    std::lock_guard lock(mutex_);
    masterGain_ = std::max(0.0f, gain);
}

float Mixer::masterGain() const {
    std::lock_guard lock(mutex_);
    return masterGain_;
}

std::size_t Mixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(), [](const auto& v) { return !v->ended; }));
}

void Mixer::advance(double seconds) {
    if (!(seconds > 0.0)) seconds = 0.0;
    std::vector<std::shared_ptr<Voice>> toFeed;
    {
        std::lock_guard lock(mutex_);
        for (auto& v : voices_) {
            if (v->ended) {
                v->drainLeft -= seconds;
                continue;
            }
            if (v->s.paused) continue;
            v->time += seconds * v->s.pitch;
            if (v->frames > 0 && v->time >= v->length - kEndTolerance) {
                if (v->s.loop && v->length > 0.0) {
                    v->time = std::fmod(v->time, v->length);
                    if (v->time >= v->length - kEndTolerance) v->time = 0.0;
                } else {
                    v->time = v->length;
                    v->ended = true;
                    v->drainLeft = kDrainSeconds;
                }
            }
            if (v->streamedClip) toFeed.push_back(v);
        }
        std::erase_if(voices_, [](const auto& v) { return v->ended && (v->drainLeft <= 0.0 || v->outputDone()); });
    }
    // Decoding runs outside the lock so the device thread never waits on it; the decoder belongs to
    // the main thread and the stream has a lock of its own.
    for (auto& v : toFeed) feedStreamedClip(*v);
}

void Mixer::seekStreamedClip(Voice& v, double seconds) {
    auto frame = static_cast<std::int64_t>(std::llround(std::clamp(seconds, 0.0, v.length) * v.frequency));
    frame = std::min(frame, v.frames);
    if (v.decoder && !v.decoder->seek(frame)) v.decodeFailed = true;
    v.stream->reset(frame);
    v.origin = 0;
    v.cursor = static_cast<double>(frame);
}

void Mixer::feedStreamedClip(Voice& v) {
    if (!v.decoder || v.decodeFailed) return;
    double cursor, pitch;
    bool loop;
    {
        std::lock_guard lock(mutex_);
        cursor = v.cursor;
        pitch = std::max(1.0f, v.s.pitch);
        loop = v.s.loop;
    }
    double target = cursor + kStreamLeadSeconds * v.frequency * pitch;
    std::vector<float> block(static_cast<std::size_t>(kStreamDecodeBlock * v.channels));
    bool restarted = false;
    while (!v.stream->finished() && static_cast<double>(v.stream->end()) < target) {
        std::int64_t got = v.decoder->read(block.data(), kStreamDecodeBlock);
        if (got > 0) {
            v.stream->push(block.data(), got);
            restarted = false;
            continue;
        }
        if (got < 0) {
            engine::error("Could not stream sound \"" + v.clip->name() + "\": " + v.decoder->error());
            v.decodeFailed = true;
            v.stream->finish();
            break;
        }
        // The end of the clip: a looping voice starts the next pass straight after it.
        if (!loop || restarted || !v.decoder->seek(0)) {
            v.stream->finish();
            break;
        }
        restarted = true;
        std::lock_guard lock(mutex_);
        v.origin = v.stream->end();
    }
}

void Mixer::render(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (!v->s.paused) mixVoice(*v, out, frames);
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::mixVoice(Voice& v, float* out, int frames) {
    const double step = static_cast<double>(v.s.pitch) * v.frequency / outputFrequency_;
    const float gain = v.s.gain * masterGain_;
    if (step <= 0.0) return;
    const int ch = v.channels;
    const int right = ch > 1 ? 1 : 0;  // mono plays on both sides; beyond stereo, the first two channels

    if (!v.stream) {
        const float* pcm = v.clip->data().data();
        const std::int64_t n = v.frames;
        for (int i = 0; i < frames; ++i) {
            if (v.cursor >= static_cast<double>(n)) {
                if (!v.s.loop || v.ended) return;
                v.cursor = std::fmod(v.cursor, static_cast<double>(n));
            }
            auto i0 = static_cast<std::int64_t>(v.cursor);
            auto frac = static_cast<float>(v.cursor - static_cast<double>(i0));
            std::int64_t i1 = i0 + 1 < n ? i0 + 1 : (v.s.loop ? 0 : i0);
            const float* a = pcm + i0 * ch;
            const float* b = pcm + i1 * ch;
            out[2 * i] += (a[0] + (b[0] - a[0]) * frac) * gain;
            out[2 * i + 1] += (a[right] + (b[right] - a[right]) * frac) * gain;
            v.cursor += step;
        }
        return;
    }

    // Streams: copy the window this buffer needs, then mix from the copy.
    auto begin = v.stream->begin();
    if (v.cursor < static_cast<double>(begin)) v.cursor = static_cast<double>(begin);
    auto first = static_cast<std::int64_t>(v.cursor);
    auto want = static_cast<std::int64_t>(std::ceil(step * frames)) + 2;
    scratch_.resize(static_cast<std::size_t>(want * ch));
    std::int64_t have = v.stream->read(first, want, scratch_.data());
    bool finished = v.stream->finished();
    for (int i = 0; i < frames; ++i) {
        auto i0 = static_cast<std::int64_t>(v.cursor) - first;
        if (i0 >= have) break;  // underrun: wait for the producer
        std::int64_t i1 = i0 + 1;
        if (i1 >= have) {
            if (!finished) break;
            i1 = i0;
        }
        auto frac = static_cast<float>(v.cursor - std::floor(v.cursor));
        const float* a = scratch_.data() + i0 * ch;
        const float* b = scratch_.data() + i1 * ch;
        out[2 * i] += (a[0] + (b[0] - a[0]) * frac) * gain;
        out[2 * i + 1] += (a[right] + (b[right] - a[right]) * frac) * gain;
        v.cursor += step;
    }
    // A little history stays, so a video that finds its sound running ahead can move it back.
    v.stream->discardBefore(static_cast<std::int64_t>(v.cursor - kStreamKeepSeconds * v.frequency));
}

}  // namespace engine
