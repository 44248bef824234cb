/*
 * Drives mixer voices by id: one for the clip and a list for the one-shots, with 0 meaning no clip
 * voice. The emitter's own fields hold the truth, and each setter changes a field and then sends
 * fresh settings to its voices. Finished one-shots are dropped lazily, whenever the list is next
 * used. Asking for the mixer starts the audio system if it isn't running, so paths that may run
 * after shutdown check initialized() first.
 */
#include "engine/audio/AudioEmitter.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"

namespace engine {

AudioEmitter::~AudioEmitter() { stop(); }

// Voice ids, the paused state and the start time stay at their defaults, so two emitters never
// control the same voice.
AudioEmitter::AudioEmitter(const AudioEmitter& other)
    : clip_(other.clip_), volume_(other.volume_), pitch_(other.pitch_), loop_(other.loop_), mute_(other.mute_) {}

VoiceSettings AudioEmitter::settings(float scale, bool loop) const {
    VoiceSettings s;
    // Mute leaves volume_ alone, so unmuting restores it. Volume 0.5 with a one-shot scale of 0.8
    // gives gain 0.4.
    s.gain = mute_ ? 0.0f : volume_ * scale;
    s.pitch = pitch_;
    s.loop = loop;
    s.paused = paused_;
    return s;
}

void AudioEmitter::applySettings() {
    Mixer& m = AudioSystem::mixer();
    if (main_) m.setSettings(main_, settings(1.0f, loop_));
    prune();
    // One-shots keep the scale they were started with and never loop, whatever loop_ says.
    for (const auto& o : oneShots_) m.setSettings(o.id, settings(o.scale, false));
}

// Const because isPlaying() needs it; that is why oneShots_ is mutable.
void AudioEmitter::prune() const {
    if (!AudioSystem::initialized()) return;
    Mixer& m = AudioSystem::mixer();
    std::erase_if(oneShots_, [&m](const OneShot& o) { return !m.isActive(o.id); });
}

void AudioEmitter::setClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    // A new clip replaces the one playing (the one-shots go on).
    if (main_) AudioSystem::mixer().stop(main_);
    main_ = 0;
    startTime_ = 0.0f;
    clip_ = std::move(clip);
}

void AudioEmitter::play() {
    Mixer& m = AudioSystem::mixer();
    if (paused_) {
        // Clears paused_ first, so a new voice started below does not begin paused. If no clip
        // voice survives to resume, play goes on and starts one.
        unPause();
        if (main_ && m.isActive(main_)) return;
    }
    if (main_) m.stop(main_);
    main_ = 0;
    if (!clip_) return;
    main_ = m.play(clip_, settings(1.0f, loop_), startTime_);
    // The start time serves one play only; the next begins at 0 unless setTime() is called again.
    startTime_ = 0.0f;
}

void AudioEmitter::playOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip) return;
    prune();
    float scale = std::max(0.0f, volumeScale);
    // The settings carry paused_, so a one-shot added during a pause is started as paused.
    VoiceId id = AudioSystem::mixer().play(clip, settings(scale, false));
    if (id) oneShots_.push_back({id, scale});
}

void AudioEmitter::stop() {
    paused_ = false;
    startTime_ = 0.0f;
    // After the audio has been shut down (the program is ending) there is nothing left to stop.
    if (!AudioSystem::initialized()) {
        main_ = 0;
        oneShots_.clear();
        return;
    }
    Mixer& m = AudioSystem::mixer();
    if (main_) m.stop(main_);
    main_ = 0;
    for (const auto& o : oneShots_) m.stop(o.id);
    oneShots_.clear();
}

void AudioEmitter::pause() {
    if (paused_) return;
    paused_ = true;
    applySettings();
}

void AudioEmitter::unPause() {
    if (!paused_) return;
    paused_ = false;
    applySettings();
}

bool AudioEmitter::isPlaying() const {
    if (paused_ || !AudioSystem::initialized()) return false;
    Mixer& m = AudioSystem::mixer();
    if (main_ && m.isActive(main_)) return true;
    prune();
    return !oneShots_.empty();
}

float AudioEmitter::time() const {
    if (main_ && AudioSystem::initialized()) {
        Mixer& m = AudioSystem::mixer();
        if (m.isActive(main_)) return static_cast<float>(m.time(main_));
    }
    return startTime_;
}

void AudioEmitter::setTime(float seconds) {
    seconds = std::max(0.0f, seconds);
    Mixer& m = AudioSystem::mixer();
    if (main_ && m.isActive(main_))
        m.setTime(main_, seconds);
    else
        startTime_ = clip_ ? std::min(seconds, clip_->length()) : seconds;
}

void AudioEmitter::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    applySettings();
}

void AudioEmitter::setPitch(float pitch) {
    pitch_ = std::clamp(pitch, 0.0f, 8.0f);
    applySettings();
}

void AudioEmitter::setLoop(bool loop) {
    loop_ = loop;
    applySettings();
}

void AudioEmitter::setMute(bool mute) {
    mute_ = mute;
    applySettings();
}

}  // namespace engine
