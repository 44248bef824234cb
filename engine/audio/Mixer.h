#pragma once
// Our small mixer: voices with gain, pitch and loop, summed into stereo float output.
//
// Each voice has two positions. The logical time is advanced by advance() from the engine clock on
// the main thread and alone decides whether the voice is playing, so game logic (and a headless
// test under the virtual clock) sees a clip end after exactly its length over its pitch. The output
// cursor is advanced by render() on the device thread as samples are produced. One mutex guards the
// voice table; render() holds it only while it mixes one device buffer.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioStream.h"

namespace engine {

using VoiceId = std::uint64_t;

struct VoiceSettings {
    float gain = 1.0f;
    float pitch = 1.0f;  // playback speed; also shortens or lengthens the logical length
    bool loop = false;
    bool paused = false;
};

class Mixer {
public:
    explicit Mixer(int outputFrequency = 48000);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int outputFrequency() const;
    void setOutputFrequency(int frequency);

    // Starts a clip at startSeconds into it; 0 for a missing or empty clip (nothing plays).
    VoiceId play(const AudioClipPtr& clip, const VoiceSettings& settings, double startSeconds = 0.0);
    // A voice that plays whatever a producer pushes into the stream, until it is stopped.
    VoiceId playStream(std::shared_ptr<AudioStream> stream, const VoiceSettings& settings);
    void stop(VoiceId id);
    void stopAll();

    // Playing or paused, and not past its end on the engine clock.
    bool isActive(VoiceId id) const;
    void setSettings(VoiceId id, const VoiceSettings& settings);
    // Logical seconds into the clip (looping voices wrap); 0 for an unknown voice.
    double time(VoiceId id) const;
    void setTime(VoiceId id, double seconds);
    // Seconds of source audio already produced for the device; a video player compares it with its
    // own clock and moves it back in step with setOutputTime.
    double outputTime(VoiceId id) const;
    void setOutputTime(VoiceId id, double seconds);

    void setMasterGain(float gain);
    float masterGain() const;

    // Main thread, once a frame: moves every voice's logical time on by seconds × its pitch, ends
    // clips that reached their end, and decodes ahead for streamed clips.
    void advance(double seconds);
    // Device thread: writes frames of stereo interleaved output (overwrites out).
    void render(float* out, int frames);

    std::size_t voiceCount() const;  // active voices

private:
    struct Voice;
    std::shared_ptr<Voice> find(VoiceId id) const;
    void mixVoice(Voice& v, float* out, int frames);
    void feedStreamedClip(Voice& v);
    void seekStreamedClip(Voice& v, double seconds);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Voice>> voices_;
    VoiceId nextId_ = 1;
    int outputFrequency_;
    float masterGain_ = 1.0f;
    std::vector<float> scratch_;
};

}  // namespace engine
