/*
 * Owns the one mixer and gets its output rendered, either by an SDL device on its own thread or,
 * with no device and virtual output on, by the per-frame update. State is created on first use:
 * most accessors start the system with default options if nobody has. Shutting down detaches the
 * state but keeps it allocated, and a later init takes up the same one.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/FrameHooks.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

struct State {
    AudioOptions options;
    Mixer mixer;
    SDL_AudioDeviceID device = 0;
    bool sdlAudioInit = false;
    int hookId = 0;
    float globalVolume = 1.0f;
    bool paused = false;
    std::function<void(const float*, int)> tap;
    std::vector<float> virtualBuffer;
    double virtualCarry = 0.0;  // fractions of an output frame left from earlier updates
};

// Never freed: sources held in static storage may still call in while the program exits, and the
// device thread may still be mixing.
State* g_state = nullptr;

void SDLCALL deviceCallback(void* user, Uint8* stream, int len) {
    // SDL gives the length in bytes, and a stereo float frame takes 8, so 4096 bytes are 512
    // frames.
    static_cast<Mixer*>(user)->render(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

void openDevice(State& s) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log(std::string("Audio: no audio driver, sounds stay silent (") + SDL_GetError() + ")");
        return;
    }
    s.sdlAudioInit = true;
    SDL_AudioSpec want{};
    want.freq = s.options.frequency;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(std::clamp(s.options.bufferFrames, 64, 8192));
    want.callback = deviceCallback;
    want.userdata = &s.mixer;
    SDL_AudioSpec have{};
    // Only the frequency may differ from the request. Format and channel count stay as asked,
    // which the callback's cast and frame size rely on.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (s.device == 0) {
        log(std::string("Audio: no audio device, sounds stay silent (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdlAudioInit = false;
        return;
    }
    s.mixer.setOutputFrequency(have.freq);
    // SDL opens devices paused, so the callback starts only after the mixer knows the real output
    // frequency.
    SDL_PauseAudioDevice(s.device, 0);
}

State& state() {
    if (!g_state) AudioSystem::init(AudioOptions{});
    return *g_state;
}

}  // namespace

void AudioSystem::init(const AudioOptions& options) {
    // Closes any earlier device and removes its frame hook, so calling init again never leaves two
    // running.
    shutdown();
    static State* storage = new State{};
    State& s = *storage;
    s.options = options;
    s.mixer.stopAll();
    s.mixer.setOutputFrequency(options.frequency);
    // The global volume survives a new init, while the pause, the output tap and the carry are
    // reset.
    s.mixer.setMasterGain(s.globalVolume);
    s.paused = false;
    s.tap = nullptr;
    s.virtualCarry = 0.0;
    g_state = &s;
    if (options.openDevice) openDevice(s);
    if (options.frameHook)
        s.hookId = addFrameHook(FramePhase::BeginFrame, "audio", [] { AudioSystem::update(Time::unscaledDeltaTime()); });
}

void AudioSystem::shutdown() {
    if (!g_state) return;
    State& s = *g_state;
    if (s.hookId) removeFrameHook(s.hookId);
    s.hookId = 0;
    // Once the device is closed its callback no longer runs, so the mixer is stopped with no
    // device thread rendering.
    if (s.device) SDL_CloseAudioDevice(s.device);
    s.device = 0;
    if (s.sdlAudioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.sdlAudioInit = false;
    s.mixer.stopAll();
    g_state = nullptr;
}

bool AudioSystem::initialized() { return g_state != nullptr; }

Mixer& AudioSystem::mixer() { return state().mixer; }

bool AudioSystem::hasDevice() { return state().device != 0; }

bool AudioSystem::outputRunning() {
    State& s = state();
    return s.device != 0 || s.options.virtualOutput;
}

// The tap hears only blocks rendered by update() for virtual output, not what a device plays.
void AudioSystem::setOutputTap(std::function<void(const float*, int)> tap) { state().tap = std::move(tap); }

void AudioSystem::update(float dt) {
    State& s = state();
    if (s.paused) return;
    // Runs with or without a device; only the rendering below is limited to virtual output.
    s.mixer.advance(dt);
    if (s.device || !s.options.virtualOutput || !(dt > 0.0f)) return;
    double want = static_cast<double>(dt) * s.mixer.outputFrequency() + s.virtualCarry;
    auto frames = static_cast<int>(want);
    // At 22,050 Hz a frame of 1/60 s wants 367.5 output frames: 367 are rendered and the half is
    // carried, so the next update renders 368.
    s.virtualCarry = want - frames;
    s.virtualBuffer.resize(static_cast<std::size_t>(frames) * 2);
    if (frames == 0) return;
    s.mixer.render(s.virtualBuffer.data(), frames);
    if (s.tap) s.tap(s.virtualBuffer.data(), frames);
}

void AudioSystem::setGlobalVolume(float volume) {
    State& s = state();
    s.globalVolume = std::clamp(volume, 0.0f, 1.0f);
    s.mixer.setMasterGain(s.globalVolume);
}

float AudioSystem::globalVolume() { return state().globalVolume; }

void AudioSystem::setPaused(bool paused) {
    State& s = state();
    s.paused = paused;
    // Pausing the device halts its callback; without one, the early return in update() does the
    // same job.
    if (s.device) SDL_PauseAudioDevice(s.device, paused ? 1 : 0);
}

bool AudioSystem::paused() { return state().paused; }

}  // namespace engine
