// Draws through the real GL path on SDL's offscreen driver (Mesa's software GL on machines with no
// GPU) and reads the pixels back. Comparisons leave room for small rasteriser differences.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/CameraView.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextLayout.h"

using namespace engine;

namespace {

// Small enough to work out by hand which pixels a shape covers; the expected positions below
// depend on these values.
constexpr int W = 64, H = 48;

// One device and one batch serve all tests of this fixture, so a test must not rely on what the
// previous one left in the frame, the batch statistics or the queue. Each gets a blue frame from
// SetUp and makes its own queue.
class GlRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RenderDeviceOptions o;
        o.width = W;
        o.height = H;
        o.mode = RenderMode::Headless;
        // Ownership passes from the smart pointer to the static member, and TearDownTestSuite has
        // to delete it.
        device_ = RenderDevice::create(o).release();
        batch_ = new RenderBatch();
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the batch goes while the device it was made after still
        // exists.
        delete batch_;
        delete device_;
        batch_ = nullptr;
        device_ = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the device without checking it again.
        ASSERT_TRUE(device_) << "no offscreen GL context";
        device_->beginFrame();
        device_->clear(Color::blue());
    }

    static Color32 pixel(int x, int y) {
        auto p = device_->readPixels(x, y, 1, 1);
        return {p[0], p[1], p[2], p[3]};
    }
    // Allows 3 steps of 255 per channel. Alpha is not compared, so the alpha in the wanted colour
    // has no effect.
    static void expectColor(int x, int y, Color32 want, const char* what) {
        Color32 got = pixel(x, y);
        EXPECT_NEAR(got.r, want.r, 3) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, 3) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, 3) << what << " at " << x << "," << y;
    }
    // Frame pixels as the view: (0, 0) bottom-left.
    static glm::mat4 pixelView() { return glm::orthoLH_NO(0.0f, float(W), 0.0f, float(H), -100.0f, 100.0f); }

    // Corners go bottom left, top left, top right, bottom right, with texture coordinates to
    // match. The colour defaults to white, which leaves a texture's own colours as they are.
    static void quad(Vertex (&v)[4], glm::vec2 lo, glm::vec2 hi, Color32 c = {255, 255, 255, 255}) {
        v[0] = {{lo.x, lo.y, 0}, {0, 0}, c, {}};
        v[1] = {{lo.x, hi.y, 0}, {0, 1}, c, {}};
        v[2] = {{hi.x, hi.y, 0}, {1, 1}, c, {}};
        v[3] = {{hi.x, lo.y, 0}, {1, 0}, c, {}};
    }

    // The pixels are filled first and then applied, as a texture's changes count only once apply
    // is called.
    static TexturePtr solid(const Color& c) {
        auto t = Texture::create(2, 2);
        t->fill(c);
        t->apply();
        return t;
    }

    static RenderDevice* device_;
    static RenderBatch* batch_;
};

RenderDevice* GlRender::device_ = nullptr;
RenderBatch* GlRender::batch_ = nullptr;

TEST_F(GlRender, ClearsAndDrawsASpriteUnderTheSceneCamera) {
    expectColor(5, 5, {0, 0, 255, 255}, "clear colour");

    // A red 1 x 1 unit sprite at the world origin, camera of size 1 over the 64 x 48 frame:
    // a unit is 24 pixels, so the sprite covers x 20..44, y 12..36.
    CameraView cam;
    cam.orthographicSize = 1.0f;
    cam.screenWidth = W;
    cam.screenHeight = H;
    // Two pixels at 2 pixels per unit give a sprite one unit wide, centred on the origin by its
    // default pivot.
    auto sprite = Sprite::create(solid(Color::red()), 2.0f);
    Vertex v[4];
    glm::vec2 lo = sprite->localMin(), hi = sprite->localMax();
    quad(v, lo, hi);
    RenderQueue q;
    DrawState st;
    q.submit(SortKey::of(0, 0, 10), st, sprite->texture(), v, 1);
    q.draw(*batch_, cam.viewProjection());
    expectColor(32, 24, {255, 0, 0, 255}, "sprite centre");
    expectColor(22, 14, {255, 0, 0, 255}, "inside the sprite's corner");
    // The probes lie two pixels to either side of the sprite's edges, at x = 18 and 22 around the
    // edge at 20, so rounding at the edge does not matter.
    expectColor(18, 24, {0, 0, 255, 255}, "left of the sprite");
    expectColor(32, 38, {0, 0, 255, 255}, "above the sprite");
}

TEST_F(GlRender, SortsByLayerThenOrderThenDepthAndTintsAndBlends) {
    RenderQueue q;
    Vertex a[4], b[4], c[4];
    quad(a, {0, 0}, {32, 48}, {255, 0, 0, 255});
    quad(b, {0, 0}, {32, 48}, {0, 255, 0, 255});
    // Lies to the right of the other two, so its order against them has no effect on the picture.
    quad(c, {32, 0}, {64, 48}, {255, 255, 255, 128});  // half-transparent white over blue
    DrawState st;
    // Submitted front-most first: the sort must still put green (order 1) over red (order 0).
    q.submit(SortKey::of(0, 1, 0), st, nullptr, b, 1);
    q.submit(SortKey::of(0, 0, 0), st, nullptr, a, 1);
    q.submit(SortKey::of(0, 0, 0), st, nullptr, c, 1);
    q.draw(*batch_, pixelView());
    expectColor(10, 10, {0, 255, 0, 255}, "higher order in layer on top");
    // Red and green come to 255 * 128 / 255 = 128. Blue gets 128 from the white and 127 from the
    // background, which makes 255.
    expectColor(50, 10, {128, 128, 255, 255}, "alpha blending");

    // Same layer and order: the farther one is drawn first.
    q.clear();
    // Both the queue and the frame are emptied, so neither the old quads nor their colours can
    // decide the second check.
    device_->clear(Color::blue());
    q.submit(SortKey::of(0, 0, 1.0f), st, nullptr, a, 1);   // near
    // Submitted last but drawn first, since its depth of 5 is greater. Drawing in submission order
    // would leave green on top.
    q.submit(SortKey::of(0, 0, 5.0f), st, nullptr, b, 1);   // far
    q.draw(*batch_, pixelView());
    expectColor(10, 10, {255, 0, 0, 255}, "nearer on top");
}

// A and C share a texture and B, with another one, is ordered between them. Joining C to A's draw
// call moves it ahead of B, which changes nothing on screen unless C and B overlap.
TEST_F(GlRender, MergesDrawCallsOnlyWhereNothingBetweenOverlaps) {
    auto red = solid(Color::red()), green = solid(Color::green());
    Vertex a[4], b[4], c[4];
    quad(a, {0, 0}, {20, 20});
    quad(b, {10, 10}, {30, 30});
    DrawState sRed, sGreen;
    sRed.texture = red.get();
    sGreen.texture = green.get();

    // C (red) is beside B (green): it may join A's draw call.
    quad(c, {40, 0}, {60, 20});
    RenderQueue q;
    q.submit(SortKey::of(0, 0, 0), sRed, red, a, 1);
    q.submit(SortKey::of(0, 1, 0), sGreen, green, b, 1);
    q.submit(SortKey::of(0, 2, 0), sRed, red, c, 1);
    // The batch is shared by the tests, so the count has to start from zero here.
    batch_->resetStats();
    q.draw(*batch_, pixelView());
    // C starts at x = 40 and B ends at 30, so two calls are enough: A with C, then B.
    EXPECT_EQ(batch_->stats().drawCalls, 2);
    expectColor(15, 15, {0, 255, 0, 255}, "B still over A");
    expectColor(50, 10, {255, 0, 0, 255}, "C drawn");

    // C over B: it must stay after B.
    device_->clear(Color::blue());
    quad(c, {25, 25}, {35, 35});
    q.clear();
    q.submit(SortKey::of(0, 0, 0), sRed, red, a, 1);
    q.submit(SortKey::of(0, 1, 0), sGreen, green, b, 1);
    q.submit(SortKey::of(0, 2, 0), sRed, red, c, 1);
    batch_->resetStats();
    q.draw(*batch_, pixelView());
    // C now covers 25 to 35 and B reaches 30. The shared corner forces a separate call for C.
    EXPECT_EQ(batch_->stats().drawCalls, 3);
    expectColor(27, 27, {255, 0, 0, 255}, "C over B");
    expectColor(15, 15, {0, 255, 0, 255}, "B over A");
}

TEST_F(GlRender, MasksShowInsideOrOutside) {
    for (StencilTest test : {StencilTest::Inside, StencilTest::Outside}) {
        // Each pass needs its own fresh frame, or the first pass's red would still be there in the
        // second.
        device_->beginFrame();
        device_->clear(Color::blue());
        RenderQueue q;
        Vertex m[4], s[4];
        quad(m, {0, 0}, {32, 48});
        // The mask covers the left half and the red quad the whole frame, so the two tests must
        // give opposite pictures.
        quad(s, {0, 0}, {64, 48}, {255, 0, 0, 255});
        q.submitMask(solid(Color::white()), m, 1, 0.2f);
        DrawState st;
        st.stencilTest = test;
        q.submit(SortKey::of(0, 0, 0), st, nullptr, s, 1);
        q.draw(*batch_, pixelView());
        const bool inside = test == StencilTest::Inside;
        expectColor(10, 20, inside ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255}, "under the mask");
        expectColor(50, 20, inside ? Color32{0, 0, 255, 255} : Color32{255, 0, 0, 255}, "beside the mask");
    }
}

TEST_F(GlRender, TurnedQuadsAreNotCulled) {
    // A card turned half around about the vertical axis shows its back: still drawn.
    CameraView cam;
    cam.orthographicSize = 1.0f;
    cam.screenWidth = W;
    cam.screenHeight = H;
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), glm::vec3(0, 1, 0));
    Vertex v[4];
    quad(v, {-0.5f, -0.5f}, {0.5f, 0.5f}, {0, 255, 0, 255});
    // The corners are turned here before submission. Negating x reverses their winding as the
    // camera sees it, which is what would make face culling drop the quad.
    for (auto& vert : v) vert.position = glm::vec3(turn * glm::vec4(vert.position, 1.0f));
    RenderQueue q;
    q.submit(SortKey::of(0, 0, 0), DrawState{}, nullptr, v, 1);
    q.draw(*batch_, cam.viewProjection());
    expectColor(32, 24, {0, 255, 0, 255}, "back face");
}

TEST_F(GlRender, TextDrawsGlyphsFromTheAtlas) {
    device_->clear(Color::white());
    TextStyle style;
    style.fontSize = 40.0f;
    style.color = Color::black();
    style.horizontal = HorizontalAlignment::Center;
    style.vertical = VerticalAlignment::Middle;
    TextLayout t = TextLayout::build("H", style);
    std::vector<TextDrawPart> parts;
    // The text is centred on its own origin, so moving that to the middle of the frame centres it
    // there.
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(W / 2, H / 2, 0));
    t.buildMesh(model, 1.0f, Color::white(), parts);
    ASSERT_EQ(parts.size(), 1u);
    RenderQueue q;
    DrawState st;
    // Glyphs need the text material to be drawn from the atlas texture that comes with the mesh
    // part.
    st.material = Material::Text;
    // Submission counts quads, and a quad is four vertices.
    q.submit(SortKey::of(0, 0, 0), st, parts[0].texture, parts[0].vertices.data(), parts[0].vertices.size() / 4);
    q.draw(*batch_, pixelView());
    auto px = device_->readPixels(0, 0, W, H);
    int dark = 0;
    // Steps over four bytes per pixel and looks at red alone, which is enough for black text on
    // white.
    for (std::size_t i = 0; i < px.size(); i += 4) dark += px[i] < 64;
    // An "H" 40 pixels high: two stems and a bar, a few hundred dark pixels.
    EXPECT_GT(dark, 150);
    EXPECT_LT(dark, 1200);
    // Where the layout put the glyph: the left stem is dark from top to bottom, the middle column
    // only at the bar.
    Rect b = t.bounds();
    // Bounds are relative to the text's origin, so half the frame is added. The extra 2 or 3
    // pixels step inwards, away from the softened edges of the strokes.
    const int left = static_cast<int>(b.x + W / 2 + 2), midX = W / 2;
    const int bottom = static_cast<int>(b.y + H / 2 + 3), top = static_cast<int>(b.yMax() + H / 2 - 3);
    expectColor(left, bottom, {0, 0, 0, 255}, "left stem, low");
    expectColor(left, top, {0, 0, 0, 255}, "left stem, high");
    expectColor(midX, bottom, {255, 255, 255, 255}, "below the bar");
    expectColor(midX, top, {255, 255, 255, 255}, "above the bar");
    int barRows = 0;
    // The middle column crosses only the bar, so its dark pixels give the bar's thickness.
    for (int y = bottom; y <= top; ++y) barRows += pixel(midX, y).r < 64;
    EXPECT_GE(barRows, 2);
    EXPECT_LE(barRows, 8);
}

TEST_F(GlRender, CapturesARectangleAndSavesScreenshots) {
    RenderQueue q;
    Vertex v[4];
    quad(v, {0, 0}, {16, 8}, {255, 255, 0, 255});  // yellow in the bottom-left corner
    q.submit(SortKey::of(0, 0, 0), DrawState{}, nullptr, v, 1);
    q.draw(*batch_, pixelView());
    device_->present();

    auto shot = device_->captureRGB(8, 4, 16, 8);
    ASSERT_EQ(shot->width(), 16);
    ASSERT_EQ(shot->format(), TextureFormat::RGB24);
    // Capture pixel (0, 0) is frame pixel (8, 4), inside the yellow block of 16 x 8. The opposite
    // corner, (15, 7), is frame pixel (23, 11), outside it.
    EXPECT_EQ(shot->getPixel32(0, 0), Color32(255, 255, 0, 255)) << "the rectangle's corner is at (0, 0)";
    EXPECT_EQ(shot->getPixel32(15, 7), Color32(0, 0, 255, 255));
    // Outside the frame reads as black.
    auto edge = device_->captureRGB(60, 0, 8, 1);
    // Column 60 + 7 = 67 is past the frame's last column, 63.
    EXPECT_EQ(edge->getPixel32(7, 0), Color32(0, 0, 0, 255));

    const std::string path = std::string(LUMORA_BINARY_DIR) + "/gl_render_test_shot.png";
    ASSERT_TRUE(device_->screenshot(path));
    auto back = Texture::fromFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), W);
    // If saving or loading turned the picture upside down, this would read row 45 from the bottom,
    // which is blue.
    EXPECT_EQ(back->getPixel32(2, 2), Color32(255, 255, 0, 255)) << "PNG keeps the bottom-left origin";
    std::filesystem::remove(path);
}

TEST(NullDevice, HasSizesAndDrawsNothing) {
    RenderDeviceOptions o;
    o.mode = RenderMode::Null;
    auto d = RenderDevice::create(o);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->hasGl());
    EXPECT_EQ(d->width(), 1920);
    d->beginFrame();
    d->clear(Color::red());
    RenderBatch batch;
    Vertex v[4] = {};
    batch.begin(glm::mat4(1.0f));
    batch.drawQuads(DrawState{}, v, 1);
    batch.flush();
    // The batch still counts the quads it is given, so code that reads the statistics works
    // without GL.
    EXPECT_EQ(batch.stats().quads, 1);
    EXPECT_TRUE(d->readPixels(0, 0, 4, 4).empty());
    // Reading pixels gives nothing here, yet a capture still returns a texture of the size asked
    // for, so its callers need no special case.
    EXPECT_EQ(d->captureRGB(0, 0, 4, 4)->width(), 4);
}

}  // namespace
