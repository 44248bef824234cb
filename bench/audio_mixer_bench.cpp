// Mixer cost: rendering N voices (with pitch, so every sample interpolates) against a plain sum of
// the same N sample arrays measured in the same run, and decode speed of the sound formats.
// Figures are audio seconds produced per CPU second ("x real time") and the mixer/baseline ratio.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEmitter.h"
#include "engine/audio/AudioSystem.h"
#include "engine/io/Files.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 1024;
// At 48000 frames a second in blocks of 1024 this makes 937.5 blocks, cut to 937, so slightly less
// than 20 seconds is really produced. Both measurements round the same way, which keeps their
// ratio fair.
constexpr double kSeconds = 20.0;  // of output per measurement

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Samples are interleaved, left then right with the same value, so one second of tone is 48000
// frames and 96000 floats.
std::vector<float> tone(int frames, double hz) {
    std::vector<float> s(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = static_cast<float>(0.1 * std::sin(2.0 * std::numbers::pi * hz * i / kRate));
    return s;
}

// The least work that mixing could take: each voice is read straight through, scaled and added.
// The 0.5 matches the volume set in mixer(), and pcm must hold at least as many non-empty arrays
// as there are voices.
double baseline(int voices, const std::vector<std::vector<float>>& pcm) {
    std::vector<float> out(kBlock * 2);
    const int blocks = static_cast<int>(kSeconds * kRate / kBlock);
    std::vector<std::size_t> pos(voices, 0);
    auto t0 = Clock::now();
    for (int b = 0; b < blocks; ++b) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < voices; ++v) {
            const auto& s = pcm[v];
            for (int i = 0; i < kBlock * 2; ++i) {
                out[i] += s[pos[v]] * 0.5f;
                // Each voice wraps at the end of its own array, as the looping emitters do.
                if (++pos[v] == s.size()) pos[v] = 0;
            }
        }
    }
    double t = secondsSince(t0);
    // Reading one result into a volatile keeps the optimizer from dropping the summing loop as
    // unused work.
    volatile float sink = out[7];
    (void)sink;
    return t;
}

double mixer(int voices, const std::vector<engine::AudioClipPtr>& clips) {
    // The vector gets its full size at once and never grows, so no emitter moves in memory while
    // it is playing.
    std::vector<engine::AudioEmitter> emitters(static_cast<std::size_t>(voices));
    for (int v = 0; v < voices; ++v) {
        emitters[v].setClip(clips[v]);
        emitters[v].setLoop(true);
        // A pitch other than 1 makes the read position fall between samples, which forces
        // interpolation; at 1.0 the mixer might have less to do.
        emitters[v].setPitch(1.1f);
        emitters[v].setVolume(0.5f);
        emitters[v].play();
    }
    std::vector<float> out(kBlock * 2);
    const int blocks = static_cast<int>(kSeconds * kRate / kBlock);
    auto t0 = Clock::now();
    for (int b = 0; b < blocks; ++b) {
        engine::AudioSystem::mixer().render(out.data(), kBlock);
        // Streamed clips decode ahead from the frame loop; one update per block stands in for it.
        engine::AudioSystem::update(static_cast<float>(kBlock) / kRate);
    }
    return secondsSince(t0);
}

void decodeSpeed(const char* what, const std::vector<std::uint8_t>& bytes, const std::string& hint) {
    // This first decode is not timed. It skips data that cannot be decoded and supplies the length
    // needed to choose the number of runs.
    auto probe = engine::AudioClip::fromBytes(bytes, hint);
    if (!probe) return;
    // Aims at about 20 seconds of decoded sound: a clip of 0.5 s is decoded 40 times, and one
    // longer than 20 s just once.
    int runs = std::max(1, static_cast<int>(20.0 / probe->length()));
    auto t0 = Clock::now();
    for (int i = 0; i < runs; ++i) engine::AudioClip::fromBytes(bytes, hint);
    double t = secondsSince(t0);
    std::printf("decode %-28s %8.0f x real time\n", what, runs * probe->length() / t);
}

}  // namespace

int main() {
    engine::AudioOptions options;
    // With the device, the frame hook and the virtual output off, the render and update calls in
    // mixer() are what drive the sound.
    options.openDevice = false;
    options.frameHook = false;
    options.virtualOutput = false;
    options.frequency = kRate;
    engine::AudioSystem::init(options);

    std::printf("mixing %.0f s of 48 kHz stereo in blocks of %d frames\n", kSeconds, kBlock);
    std::printf("%7s %14s %14s %14s %10s\n", "voices", "baseline x rt", "mixer x rt", "streamed x rt", "mixer/base");
    for (int voices : {1, 8, 32}) {
        std::vector<std::vector<float>> pcm;
        std::vector<engine::AudioClipPtr> clips, streamedClips;
        for (int v = 0; v < voices; ++v) {
            // Each voice is 101 frames longer than the one before, 96000 then 96101 and so on, so
            // the loops do not all wrap at the same moment.
            auto s = tone(kRate * 2 + v * 101, 220.0 + 20.0 * v);
            pcm.push_back(s);
            clips.push_back(engine::AudioClip::fromSamples("tone", s, 2, kRate));
            // A WAV copy to stream from, so the decode-ahead path is measured too.
            std::vector<std::uint8_t> wav;
            // Copies values byte for byte as they lie in memory. WAV fields are little-endian, so
            // the header comes out right on a little-endian machine.
            auto put = [&wav](const void* p, std::size_t n) { wav.insert(wav.end(), (const std::uint8_t*)p, (const std::uint8_t*)p + n); };
            // The RIFF size leaves out its own first 8 bytes: 36 of remaining header plus the
            // data. Voice 0 has 192000 floats, so 768000 bytes of data and a RIFF size of 768036.
            std::uint32_t dataBytes = static_cast<std::uint32_t>(s.size() * 4), riff = 36 + dataBytes, fmtSize = 16,
                          rate = kRate, byteRate = kRate * 8;
            // Format 3 is floating-point samples. Two channels of 4 bytes make a frame of 8 bytes,
            // which is also the factor in the byte rate above.
            std::uint16_t fmt = 3, ch = 2, align = 8, bits = 32;
            put("RIFF", 4), put(&riff, 4), put("WAVE", 4), put("fmt ", 4), put(&fmtSize, 4), put(&fmt, 2), put(&ch, 2);
            put(&rate, 4), put(&byteRate, 4), put(&align, 2), put(&bits, 2), put("data", 4), put(&dataBytes, 4);
            put(s.data(), dataBytes);
            streamedClips.push_back(engine::AudioClip::fromBytes(wav, "tone.wav", nullptr, engine::AudioLoadMode::Stream));
        }
        double b = baseline(voices, pcm);
        double m = mixer(voices, clips);
        double st = mixer(voices, streamedClips);
        // The speed columns are better when higher, the last one when lower. If the baseline takes
        // 0.1 s and the mixer 0.4 s, they print as 200, 50 and a ratio of 4.00.
        std::printf("%7d %14.0f %14.0f %14.0f %10.2f\n", voices, kSeconds / b, kSeconds / m, kSeconds / st, m / b);
    }

    // The path is fixed when the program is built, and if the file cannot be read the decode line
    // is simply left out.
    auto mp3 = engine::files::readBytes(std::string(LUMORA_SOURCE_DIR) + "/tests/fixtures/av/tone_440hz_half_second.mp3");
    if (mp3) decodeSpeed("MP3 22 kHz mono (fixture)", *mp3, "tone.mp3");
    engine::AudioSystem::shutdown();
    return 0;
}
