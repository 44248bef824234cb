/*
 * Tests playback from two sides. The first group drives emitters and the AudioSource component
 * with a virtual clock of 60 frames a second and checks when sounds start, stop and wrap, under
 * three output set-ups that must behave alike. The second group calls the mixer's render directly
 * and checks the sample values for volume, pitch, looping and streams. AudioSystem is global, so
 * both fixtures initialise it in SetUp and shut it down in TearDown; emitters are locals of the
 * tests and are gone by then.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "SoundFixtures.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

AudioClipPtr tone(double seconds, int frequency = 44100) {
    return AudioClip::fromSamples("tone", fixtures::sine(seconds, frequency, 1), 1, frequency);
}

// Frames of the virtual clock until the emitter stops, at most limit.
int framesUntilSilent(testkit::TestEngine& te, const AudioEmitter& e, int limit = 1000) {
    // The limit keeps a sound that never ends from hanging the test: the count returned is then
    // 1000, which matches none of the expected values.
    int n = 0;
    while (e.isPlaying() && n < limit) {
        te.frames(1);
        ++n;
    }
    return n;
}

enum class Output { NoDevice, DummyDevice, MissingDriver };

// The same behaviour with a device (SDL's dummy driver, mixing on its own thread), without one,
// and when the device cannot be opened at all.
class AudioClock : public ::testing::TestWithParam<Output> {
protected:
    void SetUp() override {
        // Has to come before init, because SDL looks up the driver name when its audio is started.
        setenv("SDL_AUDIODRIVER", GetParam() == Output::MissingDriver ? "no-such-driver" : "dummy", 1);
        AudioOptions options;
        options.openDevice = GetParam() != Output::NoDevice;
        AudioSystem::init(options);
        // Makes sure the parameter really produced its set-up: with the unknown driver init must
        // carry on without a device, or the tests would not cover that case.
        ASSERT_EQ(AudioSystem::hasDevice(), GetParam() == Output::DummyDevice);
    }
    void TearDown() override { AudioSystem::shutdown(); }
    // As a member it is built before SetUp and destroyed after TearDown, so it outlives the audio
    // system of the test.
    testkit::TestEngine te;  // virtual clock, 60 frames a second
};

// The last argument names the tests after the output instead of a bare index. GoogleTest accepts
// only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Device, AudioClock, ::testing::Values(Output::NoDevice, Output::DummyDevice, Output::MissingDriver),
                         [](const auto& info) {
                             return info.param == Output::NoDevice ? "NoDevice"
                                    : info.param == Output::DummyDevice ? "DummyDevice"
                                                                        : "MissingDriver";
                         });

TEST_P(AudioClock, ClipStopsAfterExactlyItsLength) {
    AudioEmitter e;
    e.setClip(tone(1.5));
    e.play();
    // 45 frames are 0.75 s. The next 44 bring the clock to 89/60, about 1.483 s, and the 90th
    // reaches 1.5 s.
    te.frames(45);
    EXPECT_TRUE(e.isPlaying());
    EXPECT_NEAR(e.time(), 0.75f, 1e-4f);
    te.frames(44);
    EXPECT_TRUE(e.isPlaying()) << "one frame before 1.5 s";
    te.frames(1);
    EXPECT_FALSE(e.isPlaying()) << "at 1.5 s";
}

TEST_P(AudioClock, PitchChangesTheLogicalLength) {
    struct Case {
        float pitch;
        int frames;  // of 1/60 s until a 1.5 s clip ends
    };
    // The expected count is 1.5 s divided by the pitch, times 60: at pitch 1.5 the clip lasts 1 s,
    // or 60 frames.
    for (Case c : {Case{1.0f, 90}, Case{2.0f, 45}, Case{0.5f, 180}, Case{1.5f, 60}}) {
        AudioEmitter e;
        e.setClip(tone(1.5));
        e.setPitch(c.pitch);
        e.play();
        EXPECT_EQ(framesUntilSilent(te, e), c.frames) << "pitch " << c.pitch;
    }
}

TEST_P(AudioClock, PitchChangedWhilePlayingAppliesToTheRest) {
    AudioEmitter e;
    e.setClip(tone(1.5));
    e.play();
    te.frames(30);  // 0.5 s played
    e.setPitch(2.0f);
    EXPECT_EQ(framesUntilSilent(te, e), 30);  // the last second at double speed
}

TEST_P(AudioClock, PausedTimeStandsStill) {
    AudioEmitter e;
    e.setClip(tone(1.5));
    e.play();
    te.frames(30);
    e.pause();
    EXPECT_FALSE(e.isPlaying());
    // 100 frames are longer than the whole clip, so a clock that ran on during the pause would
    // have ended it.
    te.frames(100);
    EXPECT_NEAR(e.time(), 0.5f, 1e-4f);
    e.play();  // resumes rather than restarts
    EXPECT_EQ(framesUntilSilent(te, e), 60);
}

TEST_P(AudioClock, LoopingClipKeepsPlayingAndWraps) {
    AudioEmitter e;
    e.setClip(tone(0.5));
    e.setLoop(true);
    e.play();
    te.frames(100);  // 1 2/3 s: three passes and a third
    EXPECT_TRUE(e.isPlaying());
    // 100/60 s less three passes of 0.5 s leaves 1/6 s. Turning the loop off then lets the current
    // pass finish: the remaining 1/3 s takes 20 frames.
    EXPECT_NEAR(e.time(), 1.0f / 6.0f, 1e-3f);
    e.setLoop(false);
    EXPECT_EQ(framesUntilSilent(te, e), 20);
}

TEST_P(AudioClock, OneShotsOverlapAndStopEndsThemAll) {
    AudioEmitter e;
    e.setClip(tone(3.0));
    e.playOneShot(tone(1.0));
    te.frames(30);
    e.playOneShot(tone(1.0));
    te.frames(10);
    // Counts the two one-shots alone: the emitter's own clip was set but not yet played. At this
    // point they are 40 and 10 frames into their 60.
    EXPECT_EQ(AudioSystem::mixer().voiceCount(), 2u);
    te.frames(21);  // the first one-shot is over, the second has half a second left
    EXPECT_EQ(AudioSystem::mixer().voiceCount(), 1u);
    // An emitter counts as playing while a one-shot sounds, even though its own clip was never
    // started.
    EXPECT_TRUE(e.isPlaying());
    e.play();
    e.playOneShot(tone(1.0));
    // The surviving one-shot, the clip and the new one-shot.
    EXPECT_EQ(AudioSystem::mixer().voiceCount(), 3u);
    e.stop();
    EXPECT_FALSE(e.isPlaying());
    EXPECT_EQ(AudioSystem::mixer().voiceCount(), 0u);
}

TEST_P(AudioClock, PlayRestartsAndTimeSetBeforePlayIsTheStart) {
    AudioEmitter e;
    e.setClip(tone(1.5));
    // Leaves 0.5 s of the clip, hence 30 frames.
    e.setTime(1.0f);
    e.play();
    EXPECT_EQ(framesUntilSilent(te, e), 30);
    e.play();
    te.frames(60);
    e.play();  // from the start again
    // A full 90 frames, so neither the 60 frames just played nor the earlier setTime carries over.
    EXPECT_EQ(framesUntilSilent(te, e), 90);
}

TEST_P(AudioClock, ComponentPlaysOnAwakeAndStopsWhenDisabled) {
    auto clip = tone(1.0);
    SceneManager::registerScene("Speakers", [clip](Scene& s) {
        s.create("Plays").add<AudioSource>().setClip(clip);
        auto& quiet = s.create("Quiet").add<AudioSource>();
        // Set after add has returned, so the choice to start has to be made once the scene
        // function has run, not inside add.
        quiet.playOnAwake = false;
        quiet.setClip(clip);
    });
    ASSERT_TRUE(te.load("Speakers"));
    auto* plays = te.find("Plays")->get<AudioSource>();
    auto* quiet = te.find("Quiet")->get<AudioSource>();
    EXPECT_TRUE(plays->isPlaying());
    EXPECT_FALSE(quiet->isPlaying());
    quiet->play();
    te.find("Plays")->setActive(false);
    EXPECT_FALSE(plays->isPlaying());
    EXPECT_TRUE(quiet->isPlaying());
    ASSERT_TRUE(te.load("Speakers"));  // the old scene's sounds end with it
    // The second speaker was sounding when the scene was loaded again, so the single voice left is
    // the new scene's Plays.
    EXPECT_EQ(AudioSystem::mixer().voiceCount(), 1u);
}

// Output is rendered by hand here: no device, no frame hook.
class AudioOutput : public ::testing::Test {
protected:
    void SetUp() override {
        AudioOptions options;
        options.openDevice = false;
        options.frameHook = false;
        options.virtualOutput = false;
        // Equal to the default rate of the constant clips, so at pitch 1 one output frame uses one
        // clip frame.
        options.frequency = 48000;
        AudioSystem::init(options);
    }
    void TearDown() override {
        // One of the tests changes this global value; putting it back keeps later tests at full
        // volume.
        AudioSystem::setGlobalVolume(1.0f);
        AudioSystem::shutdown();
    }
    std::vector<float> render(int frames) {
        // Two floats per frame, left at 2k and right at 2k + 1. The fill of -9 lies far outside
        // the output range, so a sample the mixer did not write is easy to spot.
        std::vector<float> out(static_cast<std::size_t>(frames) * 2, -9.0f);
        AudioSystem::mixer().render(out.data(), frames);
        return out;
    }
};

// A clip with one fixed value: the output then equals the product of the gains at whatever frame
// it is read.
AudioClipPtr constant(float value, int frames = 48000, int frequency = 48000) {
    return AudioClip::fromSamples("dc", std::vector<float>(static_cast<std::size_t>(frames), value), 1, frequency);
}

TEST_F(AudioOutput, VolumeMuteAndGlobalVolumeScaleTheOutput) {
    struct Case {
        const char* what;
        float volume;
        bool mute;
        float global;
        int oneShots;  // of scale 0.5, besides the clip
        float expected;
    };
    // Each one-shot adds 0.4 times 0.5, so two of them and the clip give 0.8, while six would give
    // 1.6 and are held at 1. The muted row has two one-shots as well, so mute must silence those
    // along with the clip.
    const Case cases[] = {
        {"full", 1.0f, false, 1.0f, 0, 0.4f},         {"half volume", 0.5f, false, 1.0f, 0, 0.2f},
        {"muted", 1.0f, true, 1.0f, 2, 0.0f},         {"half global volume", 1.0f, false, 0.5f, 0, 0.2f},
        {"sound toggled off", 1.0f, false, 0.0f, 1, 0.0f}, {"two one-shots add", 1.0f, false, 1.0f, 2, 0.8f},
        {"sum is clipped", 1.0f, false, 1.0f, 6, 1.0f},
    };
    for (const auto& c : cases) {
        AudioSystem::setGlobalVolume(c.global);
        // Lives for one pass of the loop. The next expected value holds only if its voices end
        // with it.
        AudioEmitter e;
        e.setClip(constant(0.4f));
        e.setVolume(c.volume);
        e.setMute(c.mute);
        e.play();
        for (int i = 0; i < c.oneShots; ++i) e.playOneShot(constant(0.4f), 0.5f);
        auto out = render(64);
        EXPECT_NEAR(out[10], c.expected, 1e-6f) << c.what;
        EXPECT_NEAR(out[11], c.expected, 1e-6f) << c.what << " (right)";
    }
}

TEST_F(AudioOutput, PitchAndClipRateResample) {
    const int n = 1000;
    std::vector<float> ramp(n);
    // Each value is its own index over 1000, so an output sample tells which clip position was
    // read.
    for (int i = 0; i < n; ++i) ramp[i] = static_cast<float>(i) / n;
    struct Case {
        float pitch;
        int clipRate;
        double step;  // clip frames per output frame
    };
    // The step is pitch times clip rate over 48000: 1.5 times 16000 gives 0.5. At that step frame
    // 7 reads position 3.5 and must come out as 0.0035, between two clip frames. The furthest read
    // is frame 398, well inside the clip.
    for (Case c : {Case{1.0f, 48000, 1.0}, Case{2.0f, 48000, 2.0}, Case{0.5f, 48000, 0.5}, Case{1.0f, 24000, 0.5},
                   Case{1.5f, 16000, 0.5}}) {
        AudioEmitter e;
        e.setClip(AudioClip::fromSamples("ramp", ramp, 1, c.clipRate));
        e.setPitch(c.pitch);
        e.play();
        auto out = render(200);
        for (int k : {0, 1, 7, 99, 199})
            EXPECT_NEAR(out[2 * k], k * c.step / n, 1e-5) << "pitch " << c.pitch << " rate " << c.clipRate << " frame " << k;
    }
}

TEST_F(AudioOutput, LoopingVoiceWrapsWithoutAGap) {
    std::vector<float> ramp(100);
    // Starts at 0.01 rather than 0, so a silent frame at the seam cannot pass for the first
    // sample. Output frame 99 is 1.0 and frame 100 must be 0.01 again.
    for (int i = 0; i < 100; ++i) ramp[i] = static_cast<float>(i + 1) / 100;
    AudioEmitter e;
    e.setClip(AudioClip::fromSamples("ramp", ramp, 1, 48000));
    e.setLoop(true);
    e.play();
    auto out = render(250);
    for (int k = 0; k < 250; ++k) ASSERT_FLOAT_EQ(out[2 * k], ramp[k % 100]) << k;
}

TEST_F(AudioOutput, PushedStreamWaitsWhenDryAndCanStepBack) {
    // The path a video's sound takes: frames pushed by a producer, read on the device thread.
    auto stream = std::make_shared<AudioStream>(1, 48000);
    // Frame number n carries the value n/10000, so each check below reads as a frame number.
    auto push = [&](int from, int count) {
        std::vector<float> s(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) s[i] = static_cast<float>(from + i) / 10000;
        stream->push(s.data(), count);
    };
    push(0, 1000);
    VoiceId voice = AudioSystem::mixer().playStream(stream, VoiceSettings{});
    auto out = render(500);
    EXPECT_FLOAT_EQ(out[2 * 499], 499.0f / 10000);
    out = render(600);  // runs dry: silence, and the voice waits where it stopped
    EXPECT_FLOAT_EQ(out[2 * 498], 998.0f / 10000);
    EXPECT_EQ(out[2 * 599], 0.0f);
    push(1000, 1000);
    out = render(10);
    // The last frame held before the stream ran dry was 999, and that is where the voice waited:
    // it comes first once more frames have arrived.
    EXPECT_FLOAT_EQ(out[0], 999.0f / 10000);
    // 0.005 s at 48000 Hz is frame 240. It was played long ago, so the stream has to keep frames
    // after they are read.
    AudioSystem::mixer().setOutputTime(voice, 0.005);  // back to frame 240, still kept
    out = render(1);
    EXPECT_FLOAT_EQ(out[0], 240.0f / 10000);
}

TEST_F(AudioOutput, StreamedClipSoundsLikeTheDecompressedOne) {
    // Stereo with different sides, so a channel mix-up shows.
    auto pcm = fixtures::sine(0.2, 48000, 2);
    // Starts at 1 and steps by 2, which touches the right channel alone: inverted and at half the
    // level of the left.
    for (std::size_t i = 1; i < pcm.size(); i += 2) pcm[i] *= -0.5f;
    auto wav = fixtures::encodeWav(pcm, 2, 48000, fixtures::WavEncoding::F32);
    auto whole = AudioClip::fromBytes(wav, "loop.wav");
    auto streamed = AudioClip::fromBytes(wav, "loop.wav", nullptr, AudioLoadMode::Stream);
    ASSERT_TRUE(whole && streamed);
    // The emitter is local to the lambda, so the first clip's voice is gone before the second is
    // rendered and the two runs start alike.
    auto play = [&](const AudioClipPtr& clip) {
        AudioEmitter e;
        e.setClip(clip);
        e.setLoop(true);
        // With a pitch other than 1 the streamed clip is also read between its frames, and the 0.2
        // s loop comes round every 0.16 s, so the seam is crossed several times.
        e.setPitch(1.25f);
        e.play();
        std::vector<float> all;
        for (int block = 0; block < 100; ++block) {  // one second in 10 ms blocks: five passes
            auto out = render(480);
            all.insert(all.end(), out.begin(), out.end());
            // 480 frames at 48000 Hz are 0.01 s, so update is told of just the time that was
            // rendered.
            AudioSystem::update(0.01f);
        }
        return all;
    };
    auto a = play(whole);
    auto b = play(streamed);
    // Guards the loop below, which indexes both vectors by the size of the first.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6f) << "sample " << i;
}

}  // namespace
