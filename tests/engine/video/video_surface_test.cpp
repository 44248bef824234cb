// A video shown in the UI: the player component on a scene object, its pictures copied into the
// RawImage's texture only when they change, the picture's shape kept inside its parent.
#include <gtest/gtest.h>

#include "VideoFixtures.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/VideoSurface.h"
#include "engine/video/VideoTexture.h"

using namespace engine;

namespace {

// The fixture colour nearest to the texture's centre, -1 when none is near.
int centreColour(const Texture& t) {
    // Alpha is not compared here, unlike the colours, each of which may differ by up to 23.
    Color32 c = t.getPixel32(t.width() / 2, t.height() / 2);
    for (int i = 0; i < 3; ++i) {
        auto want = fixtures::pictureColour(i);
        if (std::abs(c.r - want[0]) < 24 && std::abs(c.g - want[1]) < 24 && std::abs(c.b - want[2]) < 24) return i;
    }
    return -1;
}

// Builds a small scene in which Frame carries the player and its child Video carries the surface
// that shows it. The clip is written but not opened, so a test chooses when the first picture
// arrives.
class VideoSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fixtures::videoScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        clip = files::join(folder, "clip.mkv");
        fixtures::VideoSpec spec;
        // This fixture starts no audio system, so the clip is made without a sound track.
        spec.withSound = false;
        ASSERT_TRUE(fixtures::writeVideo(clip, spec));  // 10 pictures at 10 a second, 64 x 48
        // The lambda builds the scene when it is loaded, which is why te.load comes after it. Both
        // panels are 400 x 400, so a 4:3 picture cannot fill its parent without being stretched.
        SceneManager::registerScene("VideoUi", [this](Scene& s) {
            GameObject& canvas = UiFactory::canvas(s, "Canvas").gameObject();
            GameObject& frame = UiFactory::panel(canvas, "Frame", {0, 0}, {400, 400});
            auto& player = frame.add<VideoPlayerComponent>();
            GameObject& video = UiFactory::panel(frame, "Video", {0, 0}, {400, 400});
            video.add<VideoSurface>().setSource(player);
        });
        ASSERT_TRUE(te.load("VideoUi"));
    }

    // Both helpers look their object up by name on each call and dereference the result, so they
    // need Frame and Video to be findable at that moment.
    VideoPlayerComponent& component() { return *te.find("Frame")->get<VideoPlayerComponent>(); }
    VideoSurface& surface() { return *te.find("Video")->get<VideoSurface>(); }

    testkit::TestEngine te;
    std::string folder, clip;
};

}  // namespace

TEST_F(VideoSurfaceTest, PicturesReachTheImageAsTheyChangeAndNotOtherwise) {
    ASSERT_TRUE(component().player().open(clip));
    te.frames(1);
    RawImage* image = surface().image();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->texture(), nullptr) << "the first picture shows before playing";
    EXPECT_EQ(image->texture()->width(), 64);
    EXPECT_EQ(image->texture()->height(), 48);
    EXPECT_TRUE(image->texture()->isOpaque());
    EXPECT_EQ(centreColour(*image->texture()), 0);

    component().player().play();
    // Picture 2 covers 0.2 to 0.3 s, so 0.25 s falls in its middle and a frame's rounding cannot
    // change the result.
    te.seconds(0.25f);  // the third picture (0.2 s) is due
    EXPECT_EQ(centreColour(*image->texture()), 2);

    component().player().pause();
    // One frame runs after the pause so that a copy still due is made before the version is noted.
    // From then on the version has to stand still.
    te.frames(1);
    unsigned version = image->texture()->version();
    TexturePtr same = image->texture();
    te.frames(10);
    EXPECT_EQ(image->texture()->version(), version) << "a paused video copies nothing";
    EXPECT_EQ(image->texture(), same) << "one texture for every picture of one size";
}

TEST_F(VideoSurfaceTest, PictureKeepsItsShapeInsideTheParent) {
    // The limiting side is the width: 400 / 64 = 6.25 against 400 / 48 = 8.33. Scaling by 6.25
    // gives 400 x 300, and the position of (0, 0) keeps it centred.
    surface().setPreserveAspect(true);
    ASSERT_TRUE(component().player().open(clip));
    te.frames(2);
    auto& rt = surface().rectTransform();
    EXPECT_FLOAT_EQ(rt.rect().width, 400.0f);
    EXPECT_FLOAT_EQ(rt.rect().height, 300.0f);
    EXPECT_EQ(rt.anchoredPosition(), glm::vec2(0.0f, 0.0f));
}

TEST_F(VideoSurfaceTest, AnInactiveObjectHoldsItsVideoAndTheObjectsEndClosesIt) {
    VideoPlayer& p = component().player();
    ASSERT_TRUE(p.open(clip));
    p.play();
    te.seconds(0.3f);
    te.find("Frame")->setActive(false);
    double at = p.time();
    // No frame has run since setActive(false), so deactivating the object must pause the player
    // straight away.
    EXPECT_TRUE(p.isPaused());
    te.seconds(0.5f);
    EXPECT_DOUBLE_EQ(p.time(), at);
    // Frame is reached through Canvas, which stayed active, and switching it back on must resume
    // play without another call to play().
    GameObject::findByName("Canvas")->find("Frame")->setActive(true);
    EXPECT_TRUE(p.isPlaying());
    te.seconds(0.2f);
    EXPECT_GT(p.time(), at);

    // The weak pointer watches the player without keeping it alive, so it expires once the last
    // owner lets go.
    auto weak = std::weak_ptr<VideoPlayer>(component().sharedPlayer());
    // p refers to the player owned by this object and must not be used from here on. The frame
    // that follows gives the destruction time to take effect.
    destroy(te.find("Frame"));
    te.frames(1);
    EXPECT_TRUE(weak.expired()) << "the surface held the player only weakly";
}

// Checks the copy on its own with a 2 x 2 picture, no scene or clip needed. Picture rows start at
// the top while texture rows start at the bottom, so the blue row comes first in the texture.
TEST(VideoTextureCopy, RowsAreTurnedBottomUpAndShortPicturesRefused) {
    VideoFrame f;
    f.width = 2;
    f.height = 2;
    f.rgba = {255, 0, 0, 255, 255, 0, 0, 255,   // top row: red
              0, 0, 255, 255, 0, 0, 255, 255};  // bottom row: blue
    TexturePtr t;
    ASSERT_TRUE(copyVideoFrame(f, t));
    EXPECT_EQ(t->getPixel32(0, 0).b, 255) << "texture row 0 is the picture's bottom";
    EXPECT_EQ(t->getPixel32(1, 1).r, 255);

    VideoFrame shortFrame = f;
    // A 2 x 2 RGBA picture needs 16 bytes and this one has 12. The copy has to refuse it and leave
    // the caller's texture as it was.
    shortFrame.rgba.resize(12);
    TexturePtr before = t;
    EXPECT_FALSE(copyVideoFrame(shortFrame, t));
    EXPECT_EQ(t, before);

    // What counts is the serial, not the pixels: serial 2 is copied although the picture is the
    // same as for serial 1.
    VideoTexture vt;
    EXPECT_TRUE(vt.update(f, 1));
    EXPECT_FALSE(vt.update(f, 1)) << "the same serial again";
    EXPECT_TRUE(vt.update(f, 2));
}
