// Renderer components and the render system without GL: bounds, draw order, and whether a frame
// is drawn at all.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

// Compares x and y only; depth is left out, so a sprite turned out of the plane can be checked as
// well.
void expectBounds(const Bounds& b, glm::vec2 center, glm::vec2 extents, const char* what) {
    EXPECT_NEAR(b.center.x, center.x, 1e-4f) << what;
    EXPECT_NEAR(b.center.y, center.y, 1e-4f) << what;
    EXPECT_NEAR(b.extents.x, extents.x, 1e-4f) << what;
    EXPECT_NEAR(b.extents.y, extents.y, 1e-4f) << what;
}

class RenderComponents : public ::testing::Test {
protected:
    // The render system and the sorting layers are global state, so both are put into a known
    // condition before each test and again after it. Installing null means no device is behind the
    // render system.
    void SetUp() override {
        RenderSystem::install(nullptr);
        SortingLayers::set({"Default"});
    }
    void TearDown() override {
        RenderSystem::uninstall();
        SortingLayers::set({"Default"});
    }
    // The rectangle covers the whole texture, so the size in pixels alone decides the size in
    // world units.
    static SpritePtr sprite(int w, int h, glm::vec2 pivot = {0.5f, 0.5f}) {
        return Sprite::create(Texture::create(w, h), Rect{0, 0, float(w), float(h)}, pivot);
    }
    // A scene with a camera and whatever the test builds; returns once it is loaded.
    void load(testkit::TestEngine& te, std::function<void(Scene&)> build) {
        // The builders in these tests capture locals by reference, so that pointers to the new
        // components reach the test body. They must run while those locals are alive, which the
        // load below sees to.
        SceneManager::registerScene("RenderTest", [build](Scene& s) {
            auto& cam = s.create("Main Camera");
            cam.setTag("MainCamera");
            cam.transform().setPosition({0, 0, -10});
            cam.add<Camera>();
            build(s);
        });
        ASSERT_TRUE(te.load("RenderTest"));
    }
    // Draw order is read back as object names, which lets a test compare it with a plain list.
    static std::vector<std::string> drawnNames() {
        std::vector<std::string> names;
        for (const Renderer* r : RenderSystem::lastDrawOrder()) names.push_back(r->gameObject().name());
        return names;
    }
};

TEST_F(RenderComponents, SpriteBoundsFollowTheTransformPivotAndFlip) {
    testkit::TestEngine te;
    SpriteRenderer* r = nullptr;
    load(te, [&](Scene& s) { r = &s.create("Card").add<SpriteRenderer>(); });
    r->setSprite(sprite(200, 100));  // 2 x 1 units at 100 pixels per unit
    r->transform().setPosition({1, 2, 0});
    // Extents are half sizes: 2 x 1 units give 1 and 0.5.
    expectBounds(r->bounds(), {1, 2}, {1, 0.5f}, "centred pivot");
    r->transform().setLocalScale({2, 1, 1});
    expectBounds(r->bounds(), {1, 2}, {2, 0.5f}, "scaled");
    r->transform().setEulerAngles({0, 0, 90});
    // A quarter turn about z swaps the extents, so the doubled width now shows as height.
    expectBounds(r->bounds(), {1, 2}, {0.5f, 2}, "turned a quarter");
    // About y the width turns into depth, leaving no extent in x.
    r->transform().setEulerAngles({0, 90, 0});
    expectBounds(r->bounds(), {1, 2}, {0, 0.5f}, "edge on, as a card in mid-turn");

    r->transform().setEulerAngles({0, 0, 0});
    r->transform().setLocalScale({1, 1, 1});
    r->setSprite(sprite(200, 100, {0, 0}));
    // The sprite now spans x 1 to 3 and y 2 to 3, so its centre moves off the object's position to
    // (2, 2.5).
    expectBounds(r->bounds(), {2, 2.5f}, {1, 0.5f}, "pivot at the corner");
    r->setFlipX(true);
    // The flip mirrors about the pivot and not about the sprite's middle: x now runs from -1 to 1,
    // so the centre goes to 0.
    expectBounds(r->bounds(), {0, 2.5f}, {1, 0.5f}, "flipped about the origin");
}

TEST_F(RenderComponents, WorldTextBoundsAreReadyRightAfterSettingTheText) {
    testkit::TestEngine te;
    WorldText* t = nullptr;
    load(te, [&](Scene& s) { t = &s.create("Tile").add<WorldText>(); });
    t->setFontSize(10);
    t->setAlignment(HorizontalAlignment::Center, VerticalAlignment::Middle);
    t->setText("c");
    // No frame runs between setting the text and asking for the bounds, so the layout must be
    // brought up to date by the calls themselves.
    Rect one = t->textBounds();
    t->setText("cat");
    Rect three = t->textBounds();
    EXPECT_GT(one.width, 0.1f);
    EXPECT_LT(one.width, 1.0f) << "a 10-point letter is under a world unit wide";
    // Three letters of unequal width, so this is a lower limit and not an exact multiple.
    EXPECT_GT(three.width, 2.5f * one.width);
    EXPECT_NEAR(three.center().x, 0.0f, 0.1f) << "centred";
    t->transform().setPosition({5, 0, 0});
    t->transform().setLocalScale({2, 2, 1});
    Bounds b = t->bounds();
    // The scale of 2 and the halving for extents cancel, leaving the unscaled text width.
    EXPECT_NEAR(b.extents.x, three.width, 1e-3f);
    EXPECT_NEAR(b.center.x, 5 + three.center().x * 2, 1e-3f);
    EXPECT_EQ(t->characterCount(), 3);
}

TEST_F(RenderComponents, WorldTextLinkUnderAScreenPoint) {
    testkit::TestEngine te;
    WorldText* t = nullptr;
    load(te, [&](Scene& s) { t = &s.create("Message").add<WorldText>(); });
    t->setFontSize(10);
    t->setText("Failed. <link=try_again>Try again</link>");
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    // The index counts displayed characters, without the tags: "Failed. " takes 0 to 7, "Try
    // again" starts at 8, and 10 is its "y".
    const CharacterInfo& c = t->characterInfo(10);  // inside "Try again"
    // A point in the middle of the letter's advance and a little above the baseline. It is in
    // layout units, so it needs kUnitsPerPoint before the transform can take it to world space.
    glm::vec2 local = c.origin + glm::vec2(c.advance * 0.5f, c.ascender * 0.3f);
    glm::vec3 world = t->transform().transformPoint(glm::vec3(local * WorldText::kUnitsPerPoint, 0));
    glm::vec3 screen = cam->worldToScreenPoint(world);
    EXPECT_EQ(t->linkAtScreenPoint(cam->view(), {screen.x, screen.y}), "try_again");
    glm::vec3 first = cam->worldToScreenPoint(t->transform().transformPoint(
        glm::vec3((t->characterInfo(1).origin + glm::vec2(0.1f, 1.0f)) * WorldText::kUnitsPerPoint, 0)));
    // This point lies on the "a" of "Failed", ahead of the link.
    EXPECT_EQ(t->linkAtScreenPoint(cam->view(), {first.x, first.y}), "");
}

TEST_F(RenderComponents, DrawOrderByLayerOrderDepthAndGroups) {
    testkit::TestEngine te;
    SortingLayers::set({"Default", "TavoDraggableLayer", "TavoAboveAllLayers"});
    auto sp = sprite(10, 10);
    load(te, [&](Scene& s) {
        // Puts a sprite on the object with the given layer, order and depth. All share one sprite,
        // so the picture plays no part in the order.
        auto add = [&](GameObject& g, const char* layer, int order, float z) {
            auto& r = g.add<SpriteRenderer>();
            r.setSprite(sp);
            r.setSortingLayerName(layer);
            r.setSortingOrder(order);
            g.transform().setPosition({0, 0, z});
        };
        // Objects are created in a different order from the one expected, so creation order cannot
        // pass for sorting. This one has a low order, yet its layer is the last in the list and
        // layers are compared first.
        add(s.create("dragged"), "TavoAboveAllLayers", -5, 0);
        add(s.create("leaf0"), "TavoDraggableLayer", 0, 0);
        add(s.create("leaf1"), "TavoDraggableLayer", 0, 1);  // farther: behind leaf0
        add(s.create("background"), "Default", -10, 0);
        add(s.create("unknownLayer"), "NoSuchLayer", -9, 0);  // counts as Default
        add(s.create("panel"), "Default", 3, 0);
        // A group at order 1: its members sort inside it, whatever their own orders.
        auto& group = s.create("bag");
        group.add<SortingGroup>().setSortingOrder(1);
        // Orders 100 and -100 would put these two at opposite ends of the Default layer. Inside
        // the group they only rank against each other, and the pair stays between orders -9 and 2.
        add(group.createChild("bagFront"), "Default", 100, 0);
        add(group.createChild("bagBack"), "Default", -100, 0);
        add(s.create("beforePanel"), "Default", 2, 0);
    });
    LogCapture log;
    ASSERT_TRUE(RenderSystem::renderFrame(true));
    const std::vector<std::string> expected = {"background", "unknownLayer", "bagBack", "bagFront", "beforePanel",
                                               "panel",      "leaf1",        "leaf0",   "dragged"};
    EXPECT_EQ(drawnNames(), expected);

    // Moving a leaf to the top layer while it is dragged puts it last.
    GameObject::findByName("leaf1")->get<SpriteRenderer>()->setSortingLayerName("TavoAboveAllLayers");
    ASSERT_TRUE(RenderSystem::renderFrame());
    // On the top layer its order 0 beats the -5 of "dragged", so it comes after that one too.
    EXPECT_EQ(drawnNames().back(), "leaf1");
}

TEST_F(RenderComponents, AFrameIsDrawnOnlyWhenSomethingDrawnChanged) {
    testkit::TestEngine te;
    SpriteRenderer* r = nullptr;
    WorldText* text = nullptr;
    auto tex = Texture::create(4, 4);
    load(te, [&](Scene& s) {
        r = &s.create("Sprite").add<SpriteRenderer>();
        r->setSprite(Sprite::create(tex));
        text = &s.create("Word").add<WorldText>();
        text->setText("cat");
        s.create("Idle");
    });
    // Runs one frame and tells whether that frame was drawn.
    auto drawnAfterFrame = [&] {
        te.frames(1);
        return RenderSystem::lastFrameDrawn();
    };
    // Uses up the drawing still owed from loading the scene; its result is not checked.
    te.frames(1);
    EXPECT_FALSE(drawnAfterFrame()) << "a still screen is not redrawn";
    EXPECT_FALSE(drawnAfterFrame());

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The steps build on one another and must keep their order: "shown" needs "hidden" before it,
    // "enabled" needs "disabled", and the text is destroyed last because earlier steps use it.
    const Change changes[] = {
        {"moved", [&] { r->transform().setPosition({1, 0, 0}); }},
        {"parent of a renderer moved", [&] {
             // Changing the parent may itself cause a redraw, so a frame is run first. What is
             // left to detect is the move of the parent, which has no renderer of its own.
             r->gameObject().setParent(GameObject::findByName("Idle"));
             te.frames(1);
             GameObject::findByName("Idle")->transform().setPosition({0, 1, 0});
         }},
        {"tinted", [&] { r->setColor(Color::red()); }},
        {"hidden", [&] { r->gameObject().setActive(false); }},
        {"shown", [&] { r->gameObject().setActive(true); }},
        {"disabled", [&] { r->setEnabled(false); }},
        {"enabled", [&] { r->setEnabled(true); }},
        {"texture pixels", [&] {
             // The renderer is not touched here; the change has to be noticed through the texture
             // it shows.
             tex->setPixel(0, 0, Color::blue());
             tex->apply();
         }},
        {"text", [&] { text->setText("dog"); }},
        {"character colour", [&] {
             text->setCharacterColor(1, Color32(255, 0, 0, 255));
             text->updateVertexData();
         }},
        {"camera moved", [&] { Camera::main()->transform().setPosition({0, 0, -11}); }},
        {"camera background", [&] { Camera::main()->setBackgroundColor(Color::white()); }},
        {"asked", [] { RenderSystem::markDirty(); }},
        {"destroyed", [&] { destroy(&text->gameObject()); }},
    };
    for (const auto& c : changes) {
        c.apply();
        // One change must cause exactly one drawn frame: the first is drawn and the next is
        // skipped.
        EXPECT_TRUE(drawnAfterFrame()) << c.what;
        EXPECT_FALSE(drawnAfterFrame()) << "still again after: " << c.what;
    }
    // Setting a value to what it already is changes nothing.
    r->setColor(Color::red());
    // The colour has been red since the "tinted" step, and the order is handed back its own value.
    r->setSortingOrder(r->sortingOrder());
    EXPECT_FALSE(drawnAfterFrame());
}

TEST_F(RenderComponents, OverlaysDrawAfterTheWorldInTheirOrder) {
    testkit::TestEngine te;
    load(te, [](Scene&) {});
    std::vector<int> calls;
    int a = RenderSystem::addOverlay(10, [&](OverlayContext& ctx) {
        calls.push_back(10);
        EXPECT_EQ(ctx.width, 1920);
        // The overlay's projection takes pixels to clip space, so the far corner of the 1920 x
        // 1080 screen lands on (1, 1).
        glm::vec4 corner = ctx.screenProjection * glm::vec4(1920, 1080, 0, 1);
        EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
        EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
    });
    // Added second but with the lower order, so it must be called first.
    int b = RenderSystem::addOverlay(-1, [&](OverlayContext&) { calls.push_back(-1); });
    te.frames(1);
    EXPECT_EQ(calls, (std::vector<int>{-1, 10}));
    // The callbacks refer to the local list of calls, so they have to be taken out before the test
    // ends.
    RenderSystem::removeOverlay(a);
    RenderSystem::removeOverlay(b);
    calls.clear();
    te.frames(2);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
