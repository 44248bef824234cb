/*
 * Checks the geometry that images produce by measuring it instead of comparing vertex lists. The
 * quads of a mesh are reduced to area, centre of mass, bounds and count, so a test holds however
 * the shape is cut into quads. The fill tests call the quad builder directly on a fixed rectangle,
 * while the later ones build a small scene, change an Image through its setters and read its mesh
 * or hit test again after each change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {

// The sides differ, so a mix-up of x and y shows in the numbers. With the corner at 0, positions
// are also offsets within the rectangle.
const Rect kRect{0, 0, 200, 100};

// The bounds start inside out, so the first vertex sets both. For a mesh without quads they stay
// that way, and area and centroid stay 0.
struct Shape {
    float area = 0;
    glm::vec2 centroid{0};
    glm::vec2 lo{1e9f}, hi{-1e9f};
    std::size_t quads = 0;
};

// Area and centre of mass of the filled quads (each split into the two triangles it is drawn with).
Shape measure(const UiMesh& m) {
    Shape s;
    glm::vec2 weighted{0};
    for (auto& p : m.parts)
        for (std::size_t q = 0; q + 3 < p.vertices.size(); q += 4) {
            ++s.quads;
            glm::vec2 v[4];
            for (int i = 0; i < 4; ++i) {
                v[i] = glm::vec2(p.vertices[q + static_cast<std::size_t>(i)].position);
                s.lo = glm::min(s.lo, v[i]);
                s.hi = glm::max(s.hi, v[i]);
            }
            // Splits the quad along its 0-2 diagonal. The absolute value ignores winding, and a
            // quad folded into a triangle adds one part of zero area. Overlapping quads count
            // twice, so an overlap shows as too much area.
            for (auto [a, b, c] : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                float area = std::abs((v[b].x - v[a].x) * (v[c].y - v[a].y) - (v[c].x - v[a].x) * (v[b].y - v[a].y)) * 0.5f;
                s.area += area;
                // A triangle's centre of mass is the mean of its corners; weighting by area makes
                // the sum, divided by the total area, the centre of the whole shape.
                weighted += area * (v[a] + v[b] + v[c]) / 3.0f;
            }
        }
    if (s.area > 0) s.centroid = weighted / s.area;
    return s;
}

Shape fill(Image::FillMethod m, int origin, bool clockwise, float amount) {
    UiMesh mesh;
    buildFilledQuads(kRect, {0, 0}, {1, 1}, m, origin, clockwise, amount, {255, 255, 255, 255}, mesh, nullptr);
    return measure(mesh);
}

struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float areaShare;      // of the whole rectangle
    glm::vec2 centroid;   // where the filled part's centre lies
};

using FM = Image::FillMethod;
// Angles run in the rectangle stretched to a square, so an eighth of a pie ends exactly at a
// corner. From the bottom centre, clockwise, it is the triangle (100,0), (0,0), (100,50): area
// 2500, an eighth of 20000, and centre (200/3, 50/3). The corner pies work alike: clockwise half
// is (0,0), (0,100), (200,100), with centre (200/3, 200/3).
const FillCase kFills[] = {
    {"horizontal from the left", FM::Horizontal, 0, true, 0.3f, 0.3f, {30, 50}},
    {"horizontal from the right", FM::Horizontal, 1, true, 0.3f, 0.3f, {170, 50}},
    {"vertical from the top", FM::Vertical, 1, true, 0.5f, 0.5f, {100, 75}},
    {"pie from the bottom, clockwise, an eighth", FM::Radial360, 0, true, 0.125f, 0.125f, {200 / 3.0f, 50 / 3.0f}},
    {"pie from the bottom, clockwise, a quarter", FM::Radial360, 0, true, 0.25f, 0.25f, {50, 25}},
    {"pie from the bottom, counter-clockwise, a quarter", FM::Radial360, 0, false, 0.25f, 0.25f, {150, 25}},
    {"pie from the top, clockwise, a quarter", FM::Radial360, 2, true, 0.25f, 0.25f, {150, 75}},
    {"pie from the bottom, clockwise, half", FM::Radial360, 0, true, 0.5f, 0.5f, {50, 50}},
    {"full pie", FM::Radial360, 0, true, 1.0f, 1.0f, {100, 50}},
    {"half pie from the bottom, clockwise, half", FM::Radial180, 0, true, 0.5f, 0.5f, {50, 50}},
    {"corner pie at the bottom left, clockwise, half", FM::Radial90, 0, true, 0.5f, 0.5f, {200 / 3.0f, 200 / 3.0f}},
    {"corner pie at the bottom left, counter-clockwise, half", FM::Radial90, 0, false, 0.5f, 0.5f, {400 / 3.0f, 100 / 3.0f}},
};

}  // namespace

TEST(FilledImage, GeometryCoversTheFilledShare) {
    for (const FillCase& c : kFills) {
        Shape s = fill(c.method, c.origin, c.clockwise, c.amount);
        // Area alone cannot tell a fill from the left from one from the right; the centroid checks
        // below do that.
        EXPECT_NEAR(s.area, c.areaShare * kRect.width * kRect.height, 0.5f) << c.name;
        EXPECT_NEAR(s.centroid.x, c.centroid.x, 0.5f) << c.name;
        EXPECT_NEAR(s.centroid.y, c.centroid.y, 0.5f) << c.name;
        EXPECT_GE(s.lo.x, -0.001f) << c.name;
        EXPECT_LE(s.hi.x, 200.001f) << c.name;
    }
}

TEST(FilledImage, NothingAtZeroAndUvsFollowThePosition) {
    EXPECT_EQ(fill(FM::Radial360, 0, true, 0.0f).quads, 0u);
    UiMesh mesh;
    // Half of the width is filled, so x ends at 100 and u at 0.5 + 0.5 x 0.5 = 0.75. The texture
    // is cut off there, not squeezed into the filled part.
    buildFilledQuads(kRect, {0.5f, 0.25f}, {1.0f, 0.75f}, FM::Horizontal, 0, true, 0.5f, {}, mesh, nullptr);
    ASSERT_EQ(mesh.quadCount(), 1u);
    for (auto& v : mesh.parts[0].vertices) {
        EXPECT_NEAR(v.uv.x, 0.5f + v.position.x / 200.0f * 0.5f, 1e-5f);
        EXPECT_NEAR(v.uv.y, 0.25f + v.position.y / 100.0f * 0.5f, 1e-5f);
    }
}

namespace {
// Columns below w / 2 get the left colour. With w = 4 those are columns 0 and 1; an odd width
// gives the extra column to the right.
SpritePtr makeSprite(int w, int h, const Color& left, const Color& right) {
    auto t = Texture::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->setPixel(x, y, x < w / 2 ? left : right);
    return Sprite::create(t);
}
}  // namespace

TEST(ImageMesh, SlicedKeepsTheBordersAndSkipsTheCentreWhenAsked) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        auto& img = UiFactory::image(canvas, "Panel", {0, 0}, {300, 100}, makeSprite(40, 40, Color::white(), Color::white()));
        img.setType(Image::Type::Sliced);
        img.setSliceBorder({10, 10, 10, 10});
    });
    auto* img = ui.find("Panel")->get<Image>();
    Shape s = measure(img->mesh());
    EXPECT_EQ(s.quads, 9u);
    EXPECT_NEAR(s.area, 300 * 100, 0.5f);
    // The corner quads stay 10 x 10 whatever the size.
    const auto& v = img->mesh().parts[0].vertices;
    // Vertices 0 and 2 are opposite corners of the first quad. The reference v is read before the
    // setters below, which change the mesh.
    EXPECT_NEAR(v[2].position.x - v[0].position.x, 10.0f, 1e-4f);
    // A border of 10 texels in a sprite 40 wide ends at u = 0.25.
    EXPECT_NEAR(v[2].uv.x, 10.0f / 40.0f, 1e-5f);
    img->setFillCenter(false);
    EXPECT_EQ(measure(img->mesh()).quads, 8u);
    // Too small for its borders: they shrink to fit.
    img->rectTransform().setSizeDelta({10, 100});
    // The two side borders want 10 + 10 = 20 units in a width of 10; unshrunk they would stick out
    // past the rectangle.
    Shape small = measure(img->mesh());
    EXPECT_NEAR(small.hi.x - small.lo.x, 10.0f, 1e-4f);
}

TEST(ImageMesh, PreserveAspectAndNativeSize) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        auto& img = UiFactory::image(canvas, "Pic", {0, 0}, {100, 100}, makeSprite(200, 100, Color::red(), Color::red()));
        img.setPreserveAspect(true);
    });
    auto* img = ui.find("Pic")->get<Image>();
    Shape s = measure(img->mesh());
    // A 200 x 100 sprite in a 100 x 100 rectangle keeps its 2:1 shape at 100 x 50. Positions are
    // relative to the middle, so y runs from -25 to 25.
    EXPECT_NEAR(s.hi.y - s.lo.y, 50.0f, 1e-3f);
    EXPECT_NEAR(s.lo.y, -25.0f, 1e-3f);
    img->setNativeSize();
    EXPECT_EQ(img->rectTransform().size(), glm::vec2(200, 100));
    EXPECT_FLOAT_EQ(img->preferredWidth(), 200.0f);
}

TEST(ImageMesh, AlphaThresholdDecidesWhereHitsLand) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        UiFactory::image(canvas, "Shape", {0, 0}, {100, 100}, makeSprite(4, 4, Color(1, 1, 1, 1), Color(1, 1, 1, 0.4f)));
    });
    auto* img = ui.find("Shape")->get<Image>();
    EXPECT_TRUE(img->hitsAt({25, 0}));  // no threshold: the whole rectangle
    img->setAlphaHitTestMinimumThreshold(0.3f);
    EXPECT_TRUE(img->hitsAt({25, 0}));
    // The right half has alpha 0.4: it passes at 0.3 and fails at 0.5. Points are measured from
    // the centre, so x = 25 lies three quarters across, in the right half, and x = -25 in the
    // opaque left half.
    img->setAlphaHitTestMinimumThreshold(0.5f);
    EXPECT_TRUE(img->hitsAt({-25, 0}));
    EXPECT_FALSE(img->hitsAt({25, 0}));
}
