/*
 * Checks how anchors, pivot, anchored position and size delta turn into a rectangle on the screen,
 * and how that rectangle reacts to resizing, moving, reparenting and copying. One table of
 * placements serves several tests: makeChild turns a row into a child object, and worldBox reads
 * back where it ended up. The last test changes the screen size instead and checks the canvas
 * scale. Apart from that test the canvas scale is 1, so local sizes and screen sizes can be
 * compared directly.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/input/Screen.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// The parent is 400 x 200, centred on the 1920 x 1080 canvas: world (screen) box 760..1160 x 440..640.
struct Placement {
    // Also becomes the object's name, so the paths given to find in the tests below must change
    // along with it.
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Rect expectWorld;  // x, y, width, height
};

// Size is the anchor span times the parent's size, plus sizeDelta; the pivot sits at the anchor
// point plus the anchored position. For the off-centre pivot, 80 x 40 with pivot (0.25, 1) at the
// centre 960, 540 gives x 960 - 20 = 940 and y 540 - 40 = 500. For the middle half, the width is
// 0.5 * 400 + 0 = 200. Tests below pick rows by index, so new rows belong at the end.
const Placement kCases[] = {
    {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {910, 515, 100, 50}},
    {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50}, {770, 460, 50, 50}},
    {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}, {1100, 580, 50, 50}},
    {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {770, 450, 380, 180}},
    {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {760, 445, 400, 30}},
    {"middle half", {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 40}, {860, 520, 200, 40}},
    {"off-centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1.0f}, {0, 0}, {80, 40}, {940, 500, 80, 40}},
};

Rect worldBox(const RectTransform& rt) {
    auto c = rt.worldCorners();
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

void expectBox(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

// The child is created without a layout group above it, so the four values alone decide its box
// and siblings do not disturb each other.
RectTransform& makeChild(GameObject& parent, const Placement& p) {
    GameObject& g = parent.createChild(p.name);
    auto& rt = g.useTransform<RectTransform>();
    rt.setAnchors(p.anchorMin, p.anchorMax);
    rt.setPivot(p.pivot);
    rt.setAnchoredPosition(p.anchored);
    rt.setSizeDelta(p.sizeDelta);
    return rt;
}

}  // namespace

TEST(RectTransform, AnchorsPivotPositionAndSizePlaceTheRectangle) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) { UiFactory::panel(canvas, "Parent", {0, 0}, {400, 200}); });
    GameObject* parent = ui.find("Parent");
    ASSERT_TRUE(parent);
    for (const Placement& p : kCases) {
        auto& rt = makeChild(*parent, p);
        expectBox(worldBox(rt), p.expectWorld, p.name);
        // rect() is in the object's own units, so this checks the size without the path through
        // the world corners.
        EXPECT_NEAR(rt.rect().width, p.expectWorld.width, 0.01f) << p.name;
        EXPECT_NEAR(rt.rect().height, p.expectWorld.height, 0.01f) << p.name;
    }
}

TEST(RectTransform, ChildrenFollowWhenTheParentIsResized) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        auto& parent = UiFactory::panel(canvas, "Parent", {0, 0}, {400, 200});
        makeChild(parent, kCases[2]);  // upper-right corner
        makeChild(parent, kCases[3]);  // stretched
    });
    auto& parent = ui.find("Parent")->useTransform<RectTransform>();
    // No frame runs between this and the checks, so the children's boxes must be up to date as
    // soon as they are read.
    parent.setSizeDelta({600, 200});
    // The parent now spans 660..1260 in x.
    expectBox(worldBox(ui.find("Canvas/Parent/upper-right corner")->useTransform<RectTransform>()), {1200, 580, 50, 50},
              "corner follows");
    // The margins hold while the span grows: 600 - 20 = 580 wide, starting 10 inside the new left
    // edge at 660.
    expectBox(worldBox(ui.find("Canvas/Parent/stretched with margins")->useTransform<RectTransform>()), {670, 450, 580, 180},
              "stretch follows");
    // The anchored positions themselves did not change.
    EXPECT_EQ(ui.find("Canvas/Parent/upper-right corner")->useTransform<RectTransform>().anchoredPosition(), glm::vec2(-10, -10));
}

TEST(RectTransform, MovingTheLocalPositionMovesTheAnchoredPosition) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        auto& parent = UiFactory::panel(canvas, "Parent", {0, 0}, {400, 200});
        makeChild(parent, kCases[1]);  // lower-left corner, anchored at (10, 20)
    });
    auto& rt = ui.find("Canvas/Parent/lower-left corner")->useTransform<RectTransform>();
    // Its anchor reference point is the parent's lower-left corner, (-200, -100) in the parent.
    EXPECT_EQ(rt.localPosition(), glm::vec3(-190, -80, 0));
    // Local position is measured from the parent's centre and anchored position from its
    // lower-left corner, so moving to the centre gives 0 + 200, 0 + 100. The z value passes
    // through unchanged.
    rt.setLocalPosition({0, 0, 5});
    EXPECT_EQ(rt.anchoredPosition(), glm::vec2(200, 100));
    EXPECT_EQ(rt.anchoredPosition3D(), glm::vec3(200, 100, 5));
    rt.translate({10, 0, 0});
    EXPECT_EQ(rt.anchoredPosition(), glm::vec2(210, 100));
}

TEST(RectTransform, OffsetsAndParentEdgeInsets) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) { UiFactory::panel(canvas, "Parent", {0, 0}, {400, 200}); });
    GameObject& g = ui.find("Parent")->createChild("Child");
    auto& rt = g.useTransform<RectTransform>();
    // The first pair is the left and bottom margin, the second the right and top. offsetMax is
    // measured from the upper-right anchor, so inward margins come out negative there.
    rt.stretch({10, 20}, {30, 40});
    EXPECT_EQ(rt.offsetMin(), glm::vec2(10, 20));
    EXPECT_EQ(rt.offsetMax(), glm::vec2(-30, -40));
    expectBox(worldBox(rt), {770, 460, 360, 140}, "stretch insets");
    // Only the upper-right corner moves: the size grows from 360 x 140 to 390 x 180 and the
    // lower-left corner stays. The steps below build on one another, so their order matters.
    rt.setOffsetMax({0, 0});
    expectBox(worldBox(rt), {770, 460, 390, 180}, "offset max moved");
    // The inset is taken from the parent's top at 640: 640 - 15 - 50 = 575. The horizontal
    // placement is left as it was.
    rt.setInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 50);
    expectBox(worldBox(rt), {770, 575, 390, 50}, "inset from top");
    // Now the other axis: 1160 - 5 - 100 = 1055, with the vertical result kept.
    rt.setInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 5, 100);
    expectBox(worldBox(rt), {1055, 575, 100, 50}, "inset from right");
    rt.setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 70);
    EXPECT_FLOAT_EQ(rt.height(), 70.0f);
}

TEST(RectTransform, ANewParentKeepsTheRectangleValuesWhenWorldPositionDoesNotStay) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        UiFactory::panel(canvas, "Small", {-500, 0}, {200, 200});
        auto& big = UiFactory::panel(canvas, "Big", {300, 0}, {600, 400});
        makeChild(big, kCases[2]);
    });
    GameObject* corner = ui.find("Canvas/Big/upper-right corner");
    // With false the anchors and offsets are kept and applied to the new parent, so the box jumps
    // to 560 - 10 - 50 = 500, 640 - 10 - 50 = 580.
    corner->setParent(ui.find("Small"), false);
    auto& rt = corner->useTransform<RectTransform>();
    EXPECT_EQ(rt.anchoredPosition(), glm::vec2(-10, -10));
    // Small spans 360..560 x 440..640.
    expectBox(worldBox(rt), {500, 580, 50, 50}, "in the new parent's corner");
    // With the world position kept, the anchored position changes instead.
    corner->setParent(ui.find("Big"), true);
    expectBox(worldBox(rt), {500, 580, 50, 50}, "stayed in place");
    // Big spans 960..1560 x 340..740; its corner is the anchor.
    EXPECT_EQ(rt.anchoredPosition(), glm::vec2(550 - 1560, 630 - 740));
}

TEST(RectTransform, CopiesOfLiveObjectsKeepTheirRectangles) {
    uitest::UiScene ui([](GameObject& canvas, Scene&) {
        auto& parent = UiFactory::panel(canvas, "Parent", {0, 0}, {400, 200});
        makeChild(parent, kCases[4]);  // bottom strip
    });
    GameObject* original = ui.find("Canvas/Parent/bottom strip");
    GameObject* copy = Templates::instantiate(*original, ui.find("Parent"));
    ASSERT_TRUE(copy);
    // Looks at the transform the copy already has; asking through useTransform could supply one
    // and hide the loss.
    auto* rt = dynamic_cast<RectTransform*>(&copy->transform());
    ASSERT_TRUE(rt) << "the copy lost its rect transform";
    EXPECT_EQ(rt->anchorMax(), glm::vec2(1, 0));
    // The copy has the same parent and values as the original, so it must cover exactly the same
    // box.
    expectBox(worldBox(*rt), kCases[4].expectWorld, "copy in place");
}

TEST(CanvasScaling, OverlayCanvasScalesTheDesignToTheScreen) {
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    // A match of 0 takes width / 1920, 1 takes height / 1080, and values between blend them
    // geometrically. For 1080 x 1920 the ratios are 0.5625 and 1.7778, whose geometric mean is 1;
    // a plain average would give 1.17.
    const Case cases[] = {
        {1920, 1080, 0.5f, 1.0f},
        {960, 540, 0.5f, 0.5f},
        {1280, 1080, 0.0f, 1280.0f / 1920.0f},  // follows the width
        {1280, 1080, 1.0f, 1.0f},               // follows the height
        {1080, 1920, 0.5f, 1.0f},               // portrait: the two ratios' geometric mean
    };
    for (const Case& c : cases) {
        // Set before the scene is built, so that the canvas sees this size from its first layout.
        Screen::setSizeOverride(c.w, c.h);
        uitest::UiScene ui([&](GameObject& canvas, Scene&) {
            canvas.get<Canvas>()->setMatchWidthOrHeight(c.match);
            UiFactory::panel(canvas, "Box", {0, 0}, {100, 100});
        });
        Canvas* canvas = ui.canvas->get<Canvas>();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
        auto& box = ui.find("Box")->useTransform<RectTransform>();
        Rect b = worldBox(box);
        EXPECT_NEAR(b.width, 100 * c.scale, 0.01f);
        EXPECT_NEAR(b.x + b.width / 2, c.w / 2.0f, 0.01f);
        auto& crt = ui.canvas->useTransform<RectTransform>();
        // The canvas grows or shrinks in design units so that scaled it still covers the screen:
        // 1280 wide at scale 0.6667 is 1920 units.
        EXPECT_NEAR(crt.rect().width * c.scale, static_cast<float>(c.w), 0.05f);
    }
    // The override is shared by the whole process, and the other tests count on 1920 x 1080.
    Screen::setSizeOverride(0, 0);
}
