#pragma once
// PCM pushed from the main thread (a video's sound, a streamed clip) and read by the mixer on the
// audio device's thread. Frames carry absolute indices, so the reader finds its place again after
// the producer seeks.
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

class AudioStream {
public:
    AudioStream(int channels, int frequency);

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }

    // --- producer (main thread) ---
    void push(const float* interleaved, std::int64_t frames);
    // Drops everything buffered; the next push starts at frame index next.
    void reset(std::int64_t next);
    // No more frames will come (until the next reset).
    void finish();

    // --- either side ---
    bool finished() const;
    std::int64_t begin() const;  // oldest frame still buffered
    std::int64_t end() const;    // one past the newest frame
    // Copies up to count frames from index from on into out; gives how many were there (0 when
    // from lies outside the buffered range).
    std::int64_t read(std::int64_t from, std::int64_t count, float* out) const;
    // The reader is past these frames.
    void discardBefore(std::int64_t index);

private:
    mutable std::mutex mutex_;
    int channels_;
    int frequency_;
    std::vector<float> buffer_;  // frames [begin_, end) start at head_ floats in
    std::size_t head_ = 0;
    std::int64_t begin_ = 0;
    bool finished_ = false;
};

}  // namespace engine
