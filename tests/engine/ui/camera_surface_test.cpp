// A camera feed shown in a RawImage: new pictures copied when the feed's counter moves, the
// reported rotation turned into the image's rotation, the feed held only weakly.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/CameraSurface.h"
#include "engine/ui/RawImage.h"

using namespace engine;

namespace {

std::shared_ptr<FakeCameraFeed> startedFeed(int rotation = 0) {
    FakeCameraFeed::Options o;
    o.width = 64;
    o.height = 48;
    o.rotationDegrees = rotation;
    auto feed = std::make_shared<FakeCameraFeed>(o);
    EXPECT_TRUE(feed->start("fake0", 64, 48));
    feed->play();
    return feed;
}

struct Surface {
    uitest::UiScene ui{[](GameObject& canvas, Scene&) { UiFactory::panel(canvas, "Feed", {0, 0}, {640, 480}).add<CameraSurface>(); }};
    CameraSurface& surface() { return *ui.find("Feed")->get<CameraSurface>(); }
    RawImage& image() { return *ui.find("Feed")->get<RawImage>(); }
};

// The texture's rows from the top match the feed's picture rows.
bool showsFrame(const Texture& t, const CameraFrame& f) {
    if (t.width() != f.width || t.height() != f.height) return false;
    for (int y = 0; y < f.height; y += 7)
        for (int x = 0; x < f.width; x += 5) {
            Color32 c = t.getPixel32(x, f.height - 1 - y);
            const std::uint8_t* p = &f.rgba[(static_cast<std::size_t>(y) * f.width + x) * 4];
            if (c.r != p[0] || c.g != p[1] || c.b != p[2]) return false;
        }
    return true;
}

}  // namespace

TEST(CameraSurface, NewPicturesReachTheImageAndAPausedFeedCopiesNothing) {
    Surface s;
    auto feed = startedFeed();
    s.surface().setFeed(feed);
    s.ui.te.frames(1);
    ASSERT_NE(s.image().texture(), nullptr);
    EXPECT_EQ(s.image().texture(), s.surface().texture());
    EXPECT_TRUE(showsFrame(*s.image().texture(), feed->frame()));
    std::uint64_t first = feed->frame().changeCount;
    s.ui.te.frames(3);
    EXPECT_GT(feed->frame().changeCount, first) << "the surface polls the feed";
    EXPECT_TRUE(showsFrame(*s.image().texture(), feed->frame()));

    feed->pause();
    unsigned version = s.image().texture()->version();
    s.ui.te.frames(5);
    EXPECT_EQ(s.image().texture()->version(), version);
}

TEST(CameraSurface, TheReportedRotationTurnsTheImageAndMirroringSwapsItsSides) {
    Surface s;
    auto feed = startedFeed(90);
    s.surface().setFeed(feed);
    s.ui.te.frames(1);
    glm::vec3 e = s.surface().rectTransform().localEulerAngles();
    // 90 degrees clockwise is -90 in the UI's anticlockwise angles.
    EXPECT_NEAR(std::fmod(e.z + 360.0f, 360.0f), 270.0f, 0.01f);

    s.surface().setMirrored(true);
    EXPECT_EQ(s.image().uvRect(), (Rect{1, 0, -1, 1}));
    s.surface().setMirrored(false);
    EXPECT_EQ(s.image().uvRect(), (Rect{0, 0, 1, 1}));

    // A surface that leaves the rotation to its scene does not touch it.
    s.surface().setAppliesRotation(false);
    s.surface().rectTransform().setLocalEulerAngles({0, 0, 12});
    s.ui.te.frames(2);
    EXPECT_NEAR(s.surface().rectTransform().localEulerAngles().z, 12.0f, 0.01f);
}

TEST(CameraSurface, AGoneOrStoppedFeedLeavesTheLastPicture) {
    Surface s;
    auto feed = startedFeed();
    s.surface().setFeed(feed);
    s.ui.te.frames(2);
    TexturePtr shown = s.image().texture();
    feed->stop();
    s.ui.te.frames(2);
    EXPECT_EQ(s.image().texture(), shown);
    feed.reset();  // the surface does not keep the device
    EXPECT_FALSE(s.surface().hasFeed());
    s.ui.te.frames(2);
    EXPECT_EQ(s.image().texture(), shown);
}
