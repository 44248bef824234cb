#pragma once
// The audio device and the one mixer every source plays through. The device opens on first use;
// with no device (no driver, CI with SDL_AUDIODRIVER=dummy or none at all) everything behaves the
// same, silently. Logical playback state moves on the engine clock: the frame loop calls update()
// through a begin-frame hook, and tests may call it themselves.
#include <functional>

#include "engine/audio/Mixer.h"

namespace engine {

struct AudioOptions {
    bool openDevice = true;  // false: never touch SDL audio (tools, tests that render by hand)
    bool frameHook = true;   // false: the caller drives update()
    int frequency = 48000;   // asked of the device; it may choose another
    int bufferFrames = 1024;
    // With no device, update() mixes the frame's worth of output itself and drops it (or hands it
    // to the output tap), so streams are consumed on the engine clock just as a device would.
    bool virtualOutput = true;
};

class AudioSystem {
public:
    // Optional: the first use starts with default options. A second call restarts the system
    // (every voice stops).
    static void init(const AudioOptions& options);
    static void shutdown();
    static bool initialized();

    static Mixer& mixer();
    static bool hasDevice();
    // Something consumes the mixer's output: the device, or the virtual output.
    static bool outputRunning();
    // Receives what the virtual output mixes (stereo interleaved, frames long); tools and tests
    // listen here. Not called when a device plays the output.
    static void setOutputTap(std::function<void(const float* samples, int frames)> tap);

    // Moves logical playback on by dt seconds of real time (unscaled: a paused game's time scale
    // does not freeze its sounds).
    static void update(float dt);

    // The listener's volume over everything, 0..1 (the app's sound toggle).
    static void setGlobalVolume(float volume);
    static float globalVolume();
    // Holds every sound where it is (the app going to the background).
    static void setPaused(bool paused);
    static bool paused();
};

}  // namespace engine
