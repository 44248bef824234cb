/*
 * Plays a short generated clip through a VideoPlayer and checks what it reports as an engine clock
 * is stepped by hand. The fixture writes the clip, starts audio without a device and records the
 * loudness of the mixed output, so pictures and sound can both be judged without a screen or a
 * speaker. A test opens the clip, calls play, steps frames and then compares the centre colour,
 * the time and the event counts with what that many sixtieths of a second should give. Pictures
 * cycle through three colours, so picture n is recognised by n % 3.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "VideoFixtures.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/testing/TestEngine.h"
#include "engine/video/VideoPlayer.h"

using namespace engine;

namespace {

// The colour at the picture's centre, as the nearest of the fixture's three (-1 when none is near).
int centreColour(const VideoPlayer& p) {
    // Pixels are tightly packed RGBA rows, so the offset is (row * width + column) * 4. For a 64 x
    // 48 picture that is (24 * 64 + 32) * 4 = 6272. The size check comes first because an empty
    // frame has no pixel to point at.
    const auto& f = p.frame();
    if (f.width == 0) return -1;
    const std::uint8_t* px = f.rgba.data() + (static_cast<std::size_t>(f.height / 2) * f.width + f.width / 2) * 4;
    for (int i = 0; i < 3; ++i) {
        auto c = fixtures::pictureColour(i);
        // A channel may be off by up to 23, which leaves room for small changes from coding and
        // colour conversion, but alpha must be exactly 255.
        if (std::abs(px[0] - c[0]) < 24 && std::abs(px[1] - c[1]) < 24 && std::abs(px[2] - c[2]) < 24 && px[3] == 255) return i;
    }
    return -1;
}

class Video : public ::testing::Test {
protected:
    // The scratch folder carries the running test's name, so tests with different names do not
    // write over one another's clip.
    void SetUp() override {
        folder = fixtures::videoScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        clip = files::join(folder, "clip.mkv");
        ASSERT_TRUE(fixtures::writeVideo(clip));
        // No device: the virtual output mixes on the engine clock and we listen to it.
        AudioOptions options;
        options.openDevice = false;
        AudioSystem::init(options);
        AudioSystem::setOutputTap([this](const float* s, int frames) {
            // The samples come as interleaved stereo, so a block of n frames holds 2 * n values
            // and the RMS divides by that count. An empty block is recorded as 0 instead of
            // dividing by zero.
            double sum = 0.0;
            for (int i = 0; i < frames * 2; ++i) sum += static_cast<double>(s[i]) * s[i];
            outputRms.push_back(frames ? std::sqrt(sum / (frames * 2)) : 0.0);
        });
    }
    // gtest runs TearDown before it destroys the fixture, so audio is shut down while outputRms,
    // which the tap writes to, still exists.
    void TearDown() override { AudioSystem::shutdown(); }

    testkit::TestEngine te;  // virtual clock, 60 frames a second
    std::string folder, clip;
    std::vector<double> outputRms;  // one entry per frame
};

// Covers one whole pass: the ready event, the pictures in order, the end after exactly 60 frames,
// and the sound.
TEST_F(Video, PlaysToItsFinishedEventHeadless) {
    VideoPlayer p;
    int ready = 0, finished = 0;
    p.onReady.add([&] { ++ready; });
    p.onFinished.add([&] { ++finished; });
    ASSERT_TRUE(p.open(clip));
    EXPECT_EQ(p.width(), 64);
    EXPECT_EQ(p.height(), 48);
    EXPECT_EQ(p.frame().rgba.size(), 64u * 48u * 4u);
    EXPECT_EQ(centreColour(p), 0) << "the first picture is there once prepared";
    EXPECT_NEAR(p.duration(), 1.0, 0.05);
    EXPECT_EQ(ready, 0) << "ready comes with the next frame";
    te.frames(1);
    EXPECT_EQ(ready, 1);

    p.play();
    std::vector<int> shown;  // colour of each new picture
    // The serial is taken while picture 0 is already showing, so that picture is not counted as
    // new. The loop therefore collects pictures 1 to 9, nine entries starting with colour 1.
    auto serial = p.frameSerial();
    int frames = 0;
    // The limit of 300 frames, five seconds of the clock, turns a video that fails to end into a
    // failed check instead of an endless loop.
    while (!p.isFinished() && frames < 300) {
        te.frames(1);
        ++frames;
        if (p.frameSerial() != serial) {
            serial = p.frameSerial();
            shown.push_back(centreColour(p));
        }
    }
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(frames, 60) << "ten pictures at ten a second end after one second of the clock";
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2, 0}));
    ASSERT_TRUE(p.hasAudio());
    // The tone (RMS about 0.35) plays with the pictures and stops with them.
    ASSERT_EQ(outputRms.size(), 61u);  // the ready frame and sixty of playing
    double during = 0.0;
    // With 61 entries this averages indices 11 to 50, forty blocks. Leaving out the first eleven
    // and last ten keeps the silent ready frame and the tone's edges out of the mean.
    for (std::size_t i = outputRms.size() - 50; i < outputRms.size() - 10; ++i) during += outputRms[i] / 40;
    EXPECT_NEAR(during, 0.345, 0.05);
    te.frames(5);
    EXPECT_EQ(outputRms.back(), 0.0);
    te.frames(30);
    EXPECT_EQ(finished, 1) << "finished fires once";
}

TEST_F(Video, FinishesTheSameWithADevice) {
    // SDL's dummy driver takes the sound on its own thread, at its own pace.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // This init follows the one in SetUp and asks for a device with default options. It has to
    // come after the variable is set, because SDL looks at it when audio starts.
    AudioSystem::init(AudioOptions{});
    ASSERT_TRUE(AudioSystem::hasDevice());
    VideoPlayer p;
    int finished = 0;
    p.onFinished.add([&] { ++finished; });
    ASSERT_TRUE(p.open(clip));
    p.play();
    EXPECT_TRUE(p.hasAudio());
    // Stopping at 59 frames and then adding one pins the end to the engine clock: the device's own
    // pace must move it neither earlier nor later.
    te.frames(59);
    EXPECT_EQ(finished, 0);
    te.frames(1);
    EXPECT_EQ(finished, 1);
}

TEST_F(Video, LoopsWithoutFinishing) {
    VideoPlayer p;
    int finished = 0;
    p.onFinished.add([&] { ++finished; });
    ASSERT_TRUE(p.open(clip));
    p.setLoop(true);
    p.play();
    te.frames(150);  // two and a half passes
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(p.isPlaying());
    // 150 frames are 2.5 s, so in a one second clip the position is back at 0.5 s, give or take
    // one frame. That is picture 5, colour 2.
    EXPECT_NEAR(p.time(), 0.5, 1.0 / 60 + 1e-6);
    EXPECT_EQ(centreColour(p), 5 % 3);
}

// Steps through pause, seek, stop and replay on one player, so each state is entered from the one
// before it.
TEST_F(Video, PauseHoldsStopRewindsAndSeekShowsThePicture) {
    VideoPlayer p;
    ASSERT_TRUE(p.open(clip));
    p.play();
    te.frames(33);  // 0.55 s: picture 5
    EXPECT_EQ(centreColour(p), 5 % 3);
    p.pause();
    // The serial changes when a new picture is shown, so an equal serial after 30 more frames
    // means that the pause held the picture as well as the time.
    auto serial = p.frameSerial();
    te.frames(30);
    EXPECT_NEAR(p.time(), 0.55, 1e-6);
    EXPECT_EQ(p.frameSerial(), serial);
    EXPECT_FALSE(p.isPlaying());

    // No frame is stepped between the seek and the checks: setTime itself has to bring up the new
    // picture. 0.75 s lies in picture 7, which has colour 1.
    p.setTime(0.75);
    EXPECT_NE(p.frameSerial(), serial);
    EXPECT_EQ(centreColour(p), 7 % 3);

    // stop also acts at once, putting picture 0 back without a frame step, and the ten frames that
    // follow must not move the time.
    p.stop();
    EXPECT_EQ(p.time(), 0.0);
    EXPECT_EQ(centreColour(p), 0);
    EXPECT_FALSE(p.isPlaying());
    te.frames(10);
    EXPECT_EQ(p.time(), 0.0);
    p.play();
    te.frames(12);  // 0.2 s: picture 2
    EXPECT_EQ(centreColour(p), 2);
}

TEST_F(Video, PlaysOverLoopbackHttp) {
    httplib::Server server;
    ASSERT_TRUE(server.set_mount_point("/media", folder));
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // The port is bound before this thread starts, so the address below can be built without
    // waiting for it.
    std::thread serving([&] { server.listen_after_bind(); });

    VideoPlayer p;
    int finished = 0;
    p.onFinished.add([&] { ++finished; });
    ASSERT_TRUE(p.open("http://127.0.0.1:" + std::to_string(port) + "/media/clip.mkv")) << "see the error line";
    p.play();
    // The end is awaited with a limit of three seconds instead of a fixed frame count.
    te.runUntil([&] { return finished > 0; }, 3.0f);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(p.time(), 1.0, 1.0 / 60 + 1e-6);
    // The player is closed while the server is still there. stop() makes listen_after_bind return,
    // which lets join finish, and a std::thread must be joined before its destructor runs.
    p.close();
    server.stop();
    serving.join();
}

// One address that must not open; what is the label printed when a check on it fails.
struct BadVideo {
    const char* what;
    std::string address;
};

// Each address must make open return false, raise onError exactly once and put the same text in
// the log.
TEST_F(Video, UnplayableAddressesFailWithAnErrorText) {
    auto noise = files::join(folder, "noise.mp4");
    std::vector<std::uint8_t> bytes(5000);
    // The bytes look random but come from a fixed formula, so each run tests the same file: byte 0
    // is 0 and byte 1 is 187.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    ASSERT_TRUE(files::writeBytes(noise, bytes));
    auto cut = files::join(folder, "cut.mkv");
    auto whole = *files::readBytes(clip);
    // Keeps the start of a real clip, so the file begins correctly and then breaks off. The clip
    // has to be at least 200 bytes long for this copy.
    ASSERT_TRUE(files::writeBytes(cut, std::vector<std::uint8_t>(whole.begin(), whole.begin() + 200)));
    // A playlist would make the demuxer open further paths named inside the content.
    auto playlist = files::join(folder, "list.m3u8");
    ASSERT_TRUE(files::writeText(playlist, "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nclip.mkv\n#EXT-X-ENDLIST\n"));

    const BadVideo cases[] = {
        {"missing file", files::join(folder, "none.mkv")},
        {"empty address", ""},
        {"noise", noise},
        {"cut after 200 bytes", cut},
        {"local playlist", playlist},
        {"a path in another protocol's form", "concat:" + clip + "|" + clip},
        {"nothing listening", "http://127.0.0.1:1/clip.mkv"},
    };
    for (const auto& c : cases) {
        // Log capture, player and error list are new for each case, so the count of one error
        // cannot include an earlier case.
        LogCapture log;
        VideoPlayer p;
        std::vector<std::string> errors;
        p.onError.add([&](const std::string& e) { errors.push_back(e); });
        EXPECT_FALSE(p.open(c.address)) << c.what;
        EXPECT_FALSE(p.isPrepared()) << c.what;
        ASSERT_EQ(errors.size(), 1u) << c.what;
        // rfind with position 0 can match at the very start alone, which makes this a test for the
        // prefix. The reason after the colon is left open.
        EXPECT_EQ(errors[0].rfind("Could not open video \"" + c.address + "\": ", 0), 0u) << errors[0];
        EXPECT_TRUE(log.containsExact(errors[0])) << c.what;
        p.play();  // nothing to play: no crash, nothing starts
        te.frames(2);
        EXPECT_FALSE(p.isPlaying()) << c.what;
    }
}

TEST_F(Video, FileSchemeAndPlainPathOpenTheSameFile) {
    for (const std::string& address : {clip, "file://" + clip}) {
        VideoPlayer p;
        EXPECT_TRUE(p.open(address)) << address;
    }
}

}  // namespace
