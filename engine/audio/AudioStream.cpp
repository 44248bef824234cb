/*
 * Holds a sliding window of PCM between a producer and a reader, with one mutex guarding the
 * buffer, its position and the finished flag. Pushing extends the end, reading copies without
 * consuming, and discarding moves the start forward.
 */
#include "engine/audio/AudioStream.h"

#include <algorithm>
#include <cstring>

namespace engine {

AudioStream::AudioStream(int channels, int frequency)
    : channels_(std::max(1, channels)), frequency_(std::max(1, frequency)) {}

void AudioStream::push(const float* interleaved, std::int64_t frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    buffer_.insert(buffer_.end(), interleaved, interleaved + frames * channels_);
}

void AudioStream::reset(std::int64_t next) {
    std::lock_guard lock(mutex_);
    buffer_.clear();
    head_ = 0;
    begin_ = next;
    finished_ = false;
}

void AudioStream::finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
}

bool AudioStream::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

std::int64_t AudioStream::begin() const {
    std::lock_guard lock(mutex_);
    return begin_;
}

std::int64_t AudioStream::end() const {
    std::lock_guard lock(mutex_);
    return begin_ + static_cast<std::int64_t>((buffer_.size() - head_) / channels_);
}

std::int64_t AudioStream::read(std::int64_t from, std::int64_t count, float* out) const {
    std::lock_guard lock(mutex_);
    std::int64_t have = static_cast<std::int64_t>((buffer_.size() - head_) / channels_);
    if (from < begin_ || from >= begin_ + have || count <= 0) return 0;
    std::int64_t n = std::min(count, begin_ + have - from);
    // head_ counts floats and begin_ counts frames. In stereo with head_ 8 and begin_ 100, frame
    // 102 starts at float 8 + 2 * 2 = 12.
    std::memcpy(out, buffer_.data() + head_ + (from - begin_) * channels_, static_cast<std::size_t>(n * channels_) * sizeof(float));
    return n;
}

void AudioStream::discardBefore(std::int64_t index) {
    std::lock_guard lock(mutex_);
    std::int64_t have = static_cast<std::int64_t>((buffer_.size() - head_) / channels_);
    // An index before the window drops nothing, and one past its end drops only what is buffered,
    // so begin_ never runs ahead of the pushed frames.
    std::int64_t drop = std::clamp<std::int64_t>(index - begin_, 0, have);
    // head_ and begin_ must move together, or frame indices would point at the wrong samples.
    head_ += static_cast<std::size_t>(drop * channels_);
    begin_ += drop;
    // Compact once the dead front outweighs the live data, so pushes stay amortised O(1).
    if (head_ > 0 && head_ >= buffer_.size() - head_) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

}  // namespace engine
