#pragma once
// Decodes a video file or http(s) stream with FFmpeg, pulled from the frame loop: decodeTo(t)
// reads and decodes just enough to show the newest picture at or before t, converted to RGBA, and
// keeps the sound (when a sink is set) a little ahead of t. No threads of our own.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioStream.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace engine {

// A picture in CPU memory for the renderer to upload: RGBA, rows top to bottom, no padding.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    double time = 0.0;  // seconds from the start of the video
};

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // An http:// or https:// address is streamed; anything else is a local file path (a
    // "file://" prefix is allowed) and is opened as a file, never as another protocol. On failure:
    // false, with the reason in error().
    bool open(const std::string& address);
    void close();
    bool isOpen() const { return format_ != nullptr; }
    const std::string& error() const { return error_; }

    int width() const;
    int height() const;
    double frameRate() const { return frameRate_; }
    // Seconds; 0 when the container does not say (a live stream).
    double duration() const { return duration_; }
    bool hasAudio() const { return audioStream_ >= 0; }
    int audioFrequency() const;
    int audioChannels() const;  // as delivered: 1 or 2

    // Decoded sound goes here from now on, at audioFrequency() with audioChannels(); frame indices
    // are seconds × frequency. None drops the sound.
    void setAudioSink(std::shared_ptr<AudioStream> sink);

    // Decodes up to time t; true when the current frame changed.
    bool decodeTo(double t);
    // Jumps to t (0 to rewind) and decodes the frame shown there.
    bool seek(double t);
    // Every picture has been shown and t is past the last one's end.
    bool finishedAt(double t) const;

    const VideoFrame& frame() const { return frame_; }

private:
    enum class Pull { Packet, Eof, Error };
    Pull readPacket();
    bool decodeVideoTo(double t);
    void decodeAudioTo(double t);
    bool convertLatest();
    void pushAudio(AVFrame* f);
    void flushQueues();
    bool fail(const std::string& what, int code = 0);
    double ptsSeconds(std::int64_t pts, int stream) const;

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    int videoStream_ = -1;
    int audioStream_ = -1;
    SwsContext* sws_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVFrame* decoded_ = nullptr;   // scratch
    AVFrame* pending_ = nullptr;   // decoded, not yet due
    bool havePending_ = false;
    double pendingTime_ = 0.0;
    AVFrame* latest_ = nullptr;    // due, not yet converted
    bool latestDirty_ = false;
    double latestTime_ = 0.0;
    bool anyShown_ = false;        // since opening or seeking
    std::deque<AVPacket*> videoPackets_;
    std::deque<AVPacket*> audioPackets_;
    bool demuxEof_ = false;
    bool videoFlushSent_ = false;
    bool videoDone_ = false;
    bool audioFlushSent_ = false;
    bool audioDone_ = false;
    double audioDecodedTo_ = 0.0;
    double audioSkipUntil_ = 0.0;
    double lastFrameEnd_ = 0.0;
    double frameRate_ = 0.0;
    double duration_ = 0.0;
    std::shared_ptr<AudioStream> sink_;
    std::vector<float> audioScratch_;
    VideoFrame frame_;
    std::string error_;
    std::string address_;
};

}  // namespace engine
