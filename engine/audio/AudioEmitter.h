#pragma once
// What a sound source does, without the scene object around it: one clip that plays, pauses and
// loops, plus any number of overlapping one-shots. The AudioSource component wraps one of these.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"

namespace engine {

class AudioEmitter {
public:
    AudioEmitter() = default;
    ~AudioEmitter();
    // A copy takes the clip and settings, not the sounds that are playing.
    AudioEmitter(const AudioEmitter& other);
    AudioEmitter& operator=(const AudioEmitter&) = delete;

    void setClip(AudioClipPtr clip);
    const AudioClipPtr& clip() const { return clip_; }

    // Plays the clip from its start (or from the time set before), or resumes it when paused.
    // Playing with no clip does nothing.
    void play();
    // Plays a clip once over whatever plays already; volumeScale multiplies the volume.
    void playOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // Stops the clip and every one-shot.
    void stop();
    void pause();
    void unPause();

    // True while the clip or a one-shot plays (not while paused).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the clip; before play, where it will start.
    float time() const;
    void setTime(float seconds);

    float volume() const { return volume_; }
    void setVolume(float volume);
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    bool mute() const { return mute_; }
    void setMute(bool mute);

private:
    struct OneShot {
        VoiceId id;
        float scale;
    };
    VoiceSettings settings(float scale, bool loop) const;
    void applySettings();
    void prune() const;

    AudioClipPtr clip_;
    VoiceId main_ = 0;
    mutable std::vector<OneShot> oneShots_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool paused_ = false;
    float startTime_ = 0.0f;
};

}  // namespace engine
