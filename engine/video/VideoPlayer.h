#pragma once
// Plays a video file or http(s) stream on the engine clock: open, prepare, play, pause, stop,
// seek, loop; ready, finished and error events. Pictures land in a CPU-side RGBA frame that the
// renderer uploads when frameSerial() changes; the sound plays through the mixer. Decoding runs
// from a begin-frame hook, just far enough to reach the clock's time.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/core/Event.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

class VideoPlayer {
public:
    // frameHook false: the owner calls update() itself (tests).
    explicit VideoPlayer(bool frameHook = true);
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // A file path (with or without "file://") or an http(s) address. Closes what was open.
    void setUrl(const std::string& address);
    const std::string& url() const { return url_; }
    // Opens the address and decodes its first picture, without starting. The ready event follows
    // on the next update. False (with the error event and an error line) when it cannot be opened.
    bool prepare();
    // Opens and prepares: setUrl then prepare.
    bool open(const std::string& address);
    // Starts (preparing first when needed), resumes when paused, starts over when finished.
    void play();
    void pause();
    // Stops and rewinds to the start; the first picture is shown again.
    void stop();
    void close();

    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isFinished() const { return finished_; }
    double time() const { return time_; }
    void setTime(double seconds);
    // Seconds; 0 when unknown (a live stream).
    double duration() const;
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    float volume() const { return volume_; }
    void setVolume(float volume);
    bool mute() const { return mute_; }
    void setMute(bool mute);

    // --- the picture ---
    int width() const { return decoder_.frame().width; }
    int height() const { return decoder_.frame().height; }
    const VideoFrame& frame() const { return decoder_.frame(); }
    // Goes up whenever frame() holds a new picture.
    std::uint64_t frameSerial() const { return frameSerial_; }

    Event<> onReady;
    Event<> onFinished;
    Event<const std::string&> onError;

    // Moves the player on by dt seconds of real time (the frame hook passes the unscaled delta).
    void update(double dt);

    bool hasAudio() const { return audioVoice_ != 0; }

private:
    void startAudio();
    void stopAudio();
    void applyAudioSettings();
    void reportError(const std::string& what);
    void rewind(double t);

    VideoDecoder decoder_;
    std::string url_;
    std::shared_ptr<bool> alive_;
    int hookId_ = 0;
    bool prepared_ = false;
    bool readyPending_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool finished_ = false;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool mute_ = false;
    double time_ = 0.0;
    std::uint64_t frameSerial_ = 0;
    std::string reportedError_;
    std::shared_ptr<AudioStream> audioStream_;
    VoiceId audioVoice_ = 0;
};

}  // namespace engine
