// The app's web-video player on a clip made in the test: media addresses play into its surface
// with ready and finished events, replay from 0, the control bar; page links that do not resolve
// here, and addresses that cannot be opened, come back as the failure event.
#include <gtest/gtest.h>

#include "VideoFixtures.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/MediaWebVideoPlayer.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiTestDriver.h"
#include "engine/video/VideoPlayer.h"

using namespace engine;

namespace {

// Gives each test a freshly encoded one-second clip, a loaded scene with a full-screen panel, and
// a player attached to that panel. The player's events are only counted or collected here, so
// tests can check how often something happened as well as that it did. A failed ASSERT in SetUp
// keeps the test body from running.
class WebVideo : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, so tests do not wipe each other's clips.
        folder = fixtures::videoScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        clip = files::join(folder, "clip.mkv");
        fixtures::VideoSpec spec;
        spec.withSound = false;
        ASSERT_TRUE(fixtures::writeVideo(clip, spec));  // one second
        SceneManager::registerScene("WebVideoScene", [](Scene& s) {
            GameObject& canvas = UiFactory::canvas(s, "Canvas").gameObject();
            UiFactory::panel(canvas, "Screen", {0, 0}, {1920, 1080});
        });
        ASSERT_TRUE(te.load("WebVideoScene"));
        player = std::make_unique<MediaWebVideoPlayer>(te.find("Screen"));
        player->onReady.add([this] { ++ready; });
        player->onFinished.add([this] { ++finished; });
        player->onResolveFailed.add([this](const VideoResolution& r) { failures.push_back(r); });
    }

    // Declared first and so destroyed last: the player goes while the engine and its scene still
    // exist.
    testkit::TestEngine te;
    std::string folder, clip;
    std::unique_ptr<MediaWebVideoPlayer> player;
    int ready = 0, finished = 0;
    std::vector<VideoResolution> failures;
};

}  // namespace

TEST_F(WebVideo, AMediaAddressPlaysIntoTheSurfaceToItsEndAndAgainFromZero) {
    EXPECT_STREQ(player->backendName(), "media");
    player->play(clip);
    te.frames(2);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(player->streamAddress(), clip);
    auto* video = te.find("Canvas/Screen/WebVideoPlayer/Video");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->get<RawImage>()->texture(), nullptr);
    // The width of the encoded clip, which shows that the texture holds the video and not some
    // placeholder.
    EXPECT_EQ(video->get<RawImage>()->texture()->width(), 64);

    // Longer than the one-second clip, so the end is passed exactly once.
    te.seconds(1.2f);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(player->videoPlayer()->isPlaying());

    // Replay: time 0 plays the finished video again, without another ready.
    player->setTime(0);
    te.frames(1);
    EXPECT_TRUE(player->videoPlayer()->isPlaying());
    // Less than one picture at 10 fps, so playback really went back to the start and not to
    // somewhere near the end.
    EXPECT_LT(player->videoPlayer()->time(), 0.1);
    te.seconds(1.2f);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(failures.empty());
}

TEST_F(WebVideo, ControlsShowHideAndTheirButtonPausesAndResumes) {
    UiTestDriver driver;
    EXPECT_TRUE(player->controlsShown());
    // Hidden before play, so that starting a video must not be what decides whether the bar shows.
    player->setControlsShown(false);
    EXPECT_FALSE(driver.isActive("WebVideoPlayer/Controls"));
    player->play(clip);
    te.frames(2);
    player->setControlsShown(true);
    EXPECT_TRUE(driver.isActive("WebVideoPlayer/Controls"));

    te.seconds(0.5f);
    // The time is cut to whole seconds: about half a second in still reads 0:00.
    EXPECT_EQ(driver.textOf("Controls/Time"), "0:00 / 0:01");
    // The driver returns an empty string when the click worked, otherwise a text that the failed
    // check prints.
    EXPECT_EQ(driver.click("PlayPause"), "");
    EXPECT_TRUE(player->videoPlayer()->isPaused());
    double at = player->videoPlayer()->time();
    te.seconds(0.3f);
    // Compared exactly: while paused the clock must not creep at all.
    EXPECT_DOUBLE_EQ(player->videoPlayer()->time(), at);
    EXPECT_EQ(driver.click("PlayPause"), "");
    // About 0.7 seconds played in all, so the clip has not reached its end when the time is
    // compared.
    te.seconds(0.2f);
    EXPECT_GT(player->videoPlayer()->time(), at);
}

TEST_F(WebVideo, LinksThatDoNotPlayComeBackAsTheFailureEvent) {
    struct Case {
        std::string link;
        VideoResolveStatus status;
    };
    const Case cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", VideoResolveStatus::Unavailable},  // no page resolver here
        {"https://example.org/about.html", VideoResolveStatus::Invalid},
        {files::join(folder, "missing.mp4"), VideoResolveStatus::Unavailable},              // cannot be opened
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // One player takes all the links in turn, so the list is emptied to leave only this link's
        // failure.
        failures.clear();
        // Lives for one pass of the loop, so the line found below belongs to this link.
        LogCapture log;
        player->play(c.link);
        te.frames(2);
        // Fatal on purpose, since the next lines read the first element. It also catches a failure
        // reported twice.
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].status, c.status);
        EXPECT_FALSE(failures[0].reason.empty());
        EXPECT_FALSE(log.lines().empty()) << "a log line says why";
    }
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(player->videoPlayer()->isPlaying());
}

TEST_F(WebVideo, ResolveOnlyGivesTheAddressAndTheSurfaceGoesWithItsOwner) {
    std::vector<std::string> addresses;
    player->onStreamAddressReady.add([&](const std::string& a) { addresses.push_back(a); });
    player->resolveOnly(clip);
    // Checked without running a frame: for a direct media address the event arrives before
    // resolveOnly returns.
    EXPECT_EQ(addresses, std::vector<std::string>{clip});
    EXPECT_FALSE(player->videoPlayer()->isPrepared()) << "resolving only plays nothing";

    player.reset();
    // The surface is looked for only after a frame, which gives the removal of its objects time to
    // take effect.
    te.frames(1);
    EXPECT_EQ(te.find("Canvas/Screen/WebVideoPlayer"), nullptr);

    // The other way round: the scene goes first; the player's calls then do nothing.
    MediaWebVideoPlayer own;  // a canvas of its own in the active scene
    ASSERT_NE(own.surface(), nullptr);
    SceneManager::registerScene("Empty", [](Scene& s) { s.create("Nothing"); });
    // Loading another scene destroys the player's canvas underneath it, while the player object
    // itself lives on.
    te.load("Empty");
    te.frames(1);
    EXPECT_EQ(own.surface(), nullptr);
    own.play(clip);
    own.setTime(0);
    own.setControlsShown(true);
    // The inner video player went with the scene, so callers must expect null here after a scene
    // change.
    EXPECT_EQ(own.videoPlayer(), nullptr);
}

TEST_F(WebVideo, DrawsThePictureAndTheBar) {
    RenderDeviceOptions o;
    o.mode = RenderMode::Headless;
    o.width = 1920;
    o.height = 1080;
    auto device = RenderDevice::create(o);
    ASSERT_TRUE(device) << "no offscreen GL";
    RenderSystem::install(device.get());
    player->play(clip);
    // Pictures change every 0.1 seconds, so 0.45 falls in the middle of the fifth one and a small
    // timing shift does not change the colour.
    te.seconds(0.45f);
    // 64 x 48 fitted into 1920 x 1080: 1440 x 1080, centred; black bars beside it.
    auto centre = device->readPixels(960, 600, 1, 1);
    // Each bar is (1920 - 1440) / 2 = 240 pixels wide, so x = 100 is well inside the left one.
    auto side = device->readPixels(100, 600, 1, 1);
    ASSERT_EQ(centre.size(), 4u);
    auto want = fixtures::pictureColour(1);  // the fifth picture (0.4 s)
    // The wide tolerance covers the losses of compression and of the conversion to YUV and back.
    EXPECT_NEAR(centre[0], want[0], 30);
    EXPECT_NEAR(centre[1], want[1], 30);
    EXPECT_NEAR(centre[2], want[2], 30);
    EXPECT_LT(side[0] + side[1] + side[2], 30);
    UiTestDriver driver;
    auto shot = files::join(folder, "web_video_player.png");
    EXPECT_EQ(driver.screenshot(shot), "");
    // The device is owned by this test and is destroyed when it returns, so the render system has
    // to let go of it first.
    RenderSystem::uninstall();
}
