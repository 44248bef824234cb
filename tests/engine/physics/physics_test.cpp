#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/ColliderMouse.h"
#include "engine/physics/Contacts2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

// Writes down every contact call as "<kind> <other's tag>".
struct Recorder : Behaviour, ContactHandler2D {
    std::vector<std::string> events;
    glm::vec2 lastRelativeVelocity{0.0f};
    glm::vec2 lastNormal{0.0f};
    void onTriggerEnter2D(Collider2D& o) override { events.push_back("triggerEnter " + o.gameObject().tag()); }
    void onTriggerStay2D(Collider2D&) override { ++stays; }
    void onTriggerExit2D(Collider2D& o) override { events.push_back("triggerExit " + o.gameObject().tag()); }
    void onCollisionEnter2D(const Collision2D& c) override {
        events.push_back("collisionEnter " + c.gameObject->tag());
        lastRelativeVelocity = c.relativeVelocity;
        if (!c.contacts.empty()) lastNormal = c.contacts.front().normal;
    }
    void onCollisionStay2D(const Collision2D&) override { ++stays; }
    void onCollisionExit2D(const Collision2D& c) override { events.push_back("collisionExit " + c.gameObject->tag()); }
    int stays = 0;
    int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::registerScene("Physics", [](Scene&) {});
        ASSERT_TRUE(te.load("Physics"));
        Physics2D::setGravity({0.0f, -9.81f});
    }

    GameObject& make(const std::string& name, glm::vec3 at, const std::string& tag = "Untagged") {
        GameObject& g = SceneManager::activeScene()->create(name);
        g.transform().setPosition(at);
        g.setTag(tag);
        return g;
    }

    testkit::TestEngine te;
};

TEST_F(PhysicsTest, TriggerEnterAndExitComeOnceEachToBothSidesWithTheOtherTag) {
    GameObject& zone = make("Zone", {0, 0, 0}, "Goal");
    zone.add<BoxCollider2D>(glm::vec2(4.0f, 1.0f)).setIsTrigger(true);
    auto& zoneLog = zone.add<Recorder>();
    GameObject& ball = make("Ball", {0, 3, 0}, "Player");
    ball.add<Rigidbody2D>();
    ball.add<CircleCollider2D>(0.25f);
    auto& ballLog = ball.add<Recorder>();

    te.seconds(2.0f);  // falls through the zone and on
    EXPECT_LT(ball.transform().position().y, -3.0f);
    EXPECT_EQ(zoneLog.events, (std::vector<std::string>{"triggerEnter Player", "triggerExit Player"}));
    EXPECT_EQ(ballLog.events, (std::vector<std::string>{"triggerEnter Goal", "triggerExit Goal"}));
    EXPECT_GT(zoneLog.stays, 1);
}

TEST_F(PhysicsTest, PointOnItsBodyIsTheHitAtEqualDepthAndNearerWinsOtherwise) {
    for (bool pointFirst : {false, true}) {
        SCOPED_TRACE(pointFirst);
        GameObject* body = nullptr;
        GameObject* point = nullptr;
        auto makeBody = [&] {
            body = &make("Letter", {0, 0, 0}, "Collider");
            body->add<PolygonCollider2D>(std::vector<glm::vec2>{{-1, -2}, {1, -2}, {1, 2}, {-1, 2}});
        };
        auto makePoint = [&] {
            point = &make("Point", {0.5f, 1.0f, 0}, "Point");
            point->add<CircleCollider2D>(0.2f);
        };
        if (pointFirst) {
            makePoint();
            makeBody();
        } else {
            makeBody();
            makePoint();
        }
        RaycastHit2D hit = Physics2D::raycast({0.55f, 1.05f}, {0.0f, 0.0f});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->gameObject().tag(), "Point");
        EXPECT_EQ(Physics2D::overlapPoint({0.55f, 1.05f})->gameObject().tag(), "Point");
        EXPECT_EQ(Physics2D::overlapPointAll({0.55f, 1.05f}).size(), 2u);
        EXPECT_EQ(Physics2D::raycast({0.0f, -1.0f}, {0.0f, 0.0f}).collider->gameObject().tag(), "Collider");
        EXPECT_FALSE(Physics2D::raycast({5.0f, 5.0f}, {0.0f, 0.0f}));

        // Depth comes before size: the body drawn in front is the answer.
        body->transform().setPosition({0, 0, -1});
        EXPECT_EQ(Physics2D::overlapPoint({0.55f, 1.05f})->gameObject().tag(), "Collider");
        destroy(body);
        destroy(point);
        te.frames(1);
    }
}

TEST_F(PhysicsTest, BodyAddedAtRunTimeFallsCarriesItsColliderAndLands) {
    GameObject& ground = make("Ground", {0, -2, 0}, "Ground");
    ground.add<EdgeCollider2D>(std::vector<glm::vec2>{{-10, 0}, {10, 0}});
    GameObject& crate = make("Crate", {0, 3, 0}, "Crate");
    crate.add<BoxCollider2D>(glm::vec2(1.0f, 1.0f));
    auto& log = crate.add<Recorder>();
    te.seconds(0.5f);
    EXPECT_FLOAT_EQ(crate.transform().position().y, 3.0f);
    EXPECT_TRUE(Physics2D::overlapPoint({0.0f, 3.0f}));

    auto& rb = crate.add<Rigidbody2D>();
    rb.setVelocity({0.0f, -2.0f});
    te.seconds(0.3f);
    float y = crate.transform().position().y;
    EXPECT_LT(y, 3.0f - 0.6f);
    EXPECT_FALSE(Physics2D::overlapPoint({0.0f, 3.2f}));
    EXPECT_EQ(Physics2D::overlapPoint({0.0f, y})->gameObject().name(), "Crate");

    te.seconds(2.0f);
    EXPECT_NEAR(crate.transform().position().y, -1.5f, 0.05f);
    EXPECT_EQ(log.count("collisionEnter Ground"), 1);
    EXPECT_GT(log.lastRelativeVelocity.y, 1.0f);  // the ground came up at it, as the crate sees it
    EXPECT_GT(log.lastNormal.y, 0.9f);
}

TEST_F(PhysicsTest, BodiesSwitchKindAndCollidersSwitchBetweenTriggerAndSolid) {
    GameObject& floor = make("Floor", {0, -1, 0}, "Floor");
    auto& floorBox = floor.add<BoxCollider2D>(glm::vec2(10.0f, 1.0f));
    GameObject& box = make("Box", {0, 1, 0}, "Box");
    auto& rb = box.add<Rigidbody2D>();
    rb.setBodyType(BodyType2D::Kinematic);
    box.add<BoxCollider2D>(glm::vec2(1.0f, 1.0f));
    auto& log = box.add<Recorder>();
    te.seconds(0.5f);
    EXPECT_FLOAT_EQ(box.transform().position().y, 1.0f);  // kinematic: gravity does not move it

    rb.setBodyType(BodyType2D::Dynamic);
    te.seconds(1.0f);
    EXPECT_NEAR(box.transform().position().y, 0.0f, 0.05f);
    EXPECT_EQ(log.count("collisionEnter Floor"), 1);

    floorBox.setIsTrigger(true);
    te.seconds(0.5f);
    EXPECT_LT(box.transform().position().y, -0.5f);
    EXPECT_EQ(log.count("collisionExit Floor"), 1);
    EXPECT_EQ(log.count("triggerEnter Floor"), 1);

    rb.setBodyType(BodyType2D::Static);
    float y = box.transform().position().y;
    te.seconds(0.5f);
    EXPECT_FLOAT_EQ(box.transform().position().y, y);
}

TEST_F(PhysicsTest, ALeavingColliderStillGivesTheOtherSideItsExit) {
    GameObject& zone = make("Zone", {0, 0, 0}, "Zone");
    zone.add<CircleCollider2D>(2.0f).setIsTrigger(true);
    auto& log = zone.add<Recorder>();
    GameObject& gib = make("Gib", {0, 0, 0}, "Gib");
    auto& rb = gib.add<Rigidbody2D>();
    rb.setGravityScale(0.0f);
    gib.add<CircleCollider2D>(0.3f);
    te.frames(3);
    EXPECT_EQ(log.count("triggerEnter Gib"), 1);
    destroy(&gib);
    te.frames(3);
    EXPECT_EQ(log.count("triggerExit Gib"), 1);
    EXPECT_EQ(Physics2D::bodyCount(), 0);
}

TEST_F(PhysicsTest, MassZeroBodiesDropppedOnEachOtherAreSettledApart) {
    std::vector<GameObject*> items;
    for (int i = 0; i < 6; ++i) {
        GameObject& g = make("Item" + std::to_string(i), {0.05f * i, 0.03f * (i % 3), 0});
        auto& rb = g.add<Rigidbody2D>();
        rb.setMass(0.0f);
        rb.setGravityScale(0.0f);
        rb.setFreezeRotation(true);
        g.add<CapsuleCollider2D>(glm::vec2(0.8f, 0.8f));
        items.push_back(&g);
    }
    te.seconds(3.0f);
    for (std::size_t i = 0; i < items.size(); ++i)
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            glm::vec3 d = items[i]->transform().position() - items[j]->transform().position();
            EXPECT_GT(glm::length(glm::vec2(d)), 0.75f) << i << " and " << j << " still overlap";
        }
    glm::vec3 before = items[0]->transform().position();
    te.seconds(1.0f);
    EXPECT_LT(glm::length(items[0]->transform().position() - before), 1.0f);  // come to rest
}

TEST_F(PhysicsTest, RaysAndShapeOverlapsFindColliders) {
    GameObject& wall = make("Wall", {0, 0, 0});
    wall.add<BoxCollider2D>(glm::vec2(2.0f, 2.0f));
    // An L: the notch at the top right is not inside.
    GameObject& ell = make("Ell", {10, 0, 0});
    ell.add<PolygonCollider2D>(std::vector<glm::vec2>{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});

    RaycastHit2D hit = Physics2D::raycast({-5.0f, 0.5f}, {1.0f, 0.0f});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.point.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
    EXPECT_FALSE(Physics2D::raycast({-5.0f, 0.5f}, {1.0f, 0.0f}, 3.0f));
    EXPECT_EQ(Physics2D::raycastAll({-5.0f, 0.5f}, {1.0f, 0.0f}).size(), 2u);
    EXPECT_EQ(Physics2D::linecast({-5.0f, 0.5f}, {5.0f, 0.5f}).collider->gameObject().name(), "Wall");

    EXPECT_TRUE(Physics2D::overlapPoint({10.5f, 1.5f}));
    EXPECT_FALSE(Physics2D::overlapPoint({11.5f, 1.5f}));
    EXPECT_EQ(Physics2D::overlapCircleAll({5.0f, 0.0f}, 5.5f).size(), 2u);
    EXPECT_EQ(Physics2D::overlapBox({1.5f, 0.0f}, {1.2f, 1.0f}, 0.0f)->gameObject().name(), "Wall");
    EXPECT_FALSE(Physics2D::overlapBox({1.5f, 0.0f}, {0.8f, 1.0f}, 0.0f));

    // Layers: the ignore-raycast layer is out of default queries.
    wall.setLayer(kIgnoreRaycastLayer);
    EXPECT_FALSE(Physics2D::overlapPoint({0.0f, 0.0f}));
    EXPECT_TRUE(Physics2D::overlapPoint({0.0f, 0.0f}, kAllLayers));

    // Colliders follow their object's moves and scale without a step.
    ell.transform().setPosition({20, 0, 0});
    ell.transform().setLocalScale({2, 2, 1});
    EXPECT_TRUE(Physics2D::overlapPoint({23.5f, 1.0f}));
    Rect b = ell.get<PolygonCollider2D>()->bounds();
    EXPECT_NEAR(b.width, 4.0f, 1e-3f);
    EXPECT_NEAR(b.x, 20.0f, 1e-3f);
}

struct Clicker : Behaviour, MouseHandler2D {
    std::vector<std::string> calls;
    void onMouseDown() override { calls.push_back("down"); }
    void onMouseUp() override { calls.push_back("up"); }
    void onMouseUpAsButton() override { calls.push_back("click"); }
};

TEST_F(PhysicsTest, PressesOnCollidersReachTheirObjectsComponents) {
    ColliderMouse::reset();
    GameObject& button = make("Button", {0, 0, 0});
    button.add<BoxCollider2D>(glm::vec2(2.0f, 2.0f));
    auto& clicks = button.add<Clicker>();
    GameObject& badge = make("Badge", {3, 0, 0});
    badge.add<CircleCollider2D>(0.5f);
    auto& other = badge.add<Clicker>();

    CameraView cam;  // 1920 x 1080, 10 units high: 108 pixels a unit, the origin at the centre
    auto at = [&](glm::vec2 world, bool pressed) {
        return PointerSample{cam, {960.0f + world.x * 108.0f, 540.0f + world.y * 108.0f}, pressed};
    };
    ColliderMouse::update(at({0.2f, 0.3f}, true));
    ColliderMouse::update(at({0.5f, 0.3f}, true));
    ColliderMouse::update(at({0.5f, 0.3f}, false));
    EXPECT_EQ(clicks.calls, (std::vector<std::string>{"down", "up", "click"}));

    // Pressed on the button, let go over the badge: no click for either.
    clicks.calls.clear();
    ColliderMouse::update(at({0.0f, 0.0f}, true));
    ColliderMouse::update(at({3.0f, 0.0f}, false));
    EXPECT_EQ(clicks.calls, (std::vector<std::string>{"down", "up"}));
    EXPECT_TRUE(other.calls.empty());

    ScreenHit2D top = Physics2D::topmostAtScreen(cam, at({3.0f, 0.2f}, false).screen);
    ASSERT_TRUE(top.collider);
    EXPECT_EQ(top.collider->gameObject().name(), "Badge");
    EXPECT_NEAR(top.distance, 10.0f, 1e-3f);
}

}  // namespace

#include "engine/physics/PhysicsRaycaster2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventSystem.h"

namespace {

TEST_F(PhysicsTest, BoxesFitWhatTheirObjectDraws) {
    GameObject& tile = make("Tile", {2, 0, 0});
    auto& sr = tile.add<SpriteRenderer>();
    sr.setSprite(Sprite::create(Texture::create(200, 100), 100.0f));  // 2 x 1 units
    auto& fitted = tile.add<BoxCollider2D>();
    EXPECT_EQ(fitted.size(), glm::vec2(2.0f, 1.0f));
    EXPECT_TRUE(Physics2D::overlapPoint({2.9f, 0.4f}));
    auto& sized = make("Sized", {0, 5, 0}).add<BoxCollider2D>(glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(sized.size(), glm::vec2(0.5f));
    GameObject& plain = make("Plain", {0, 9, 0});
    EXPECT_EQ(plain.add<BoxCollider2D>().size(), glm::vec2(1.0f));
}

TEST_F(PhysicsTest, EventSystemSeesCollidersThroughThePhysicsRaycaster) {
    GameObject& camObj = make("Main Camera", {0, 0, -10}, "MainCamera");
    camObj.add<Camera>();
    GameObject& sticker = make("Sticker", {1, 1, 0});
    sticker.add<CircleCollider2D>(0.5f);
    auto raycaster = std::make_shared<PhysicsRaycaster2D>();
    EventSystem::addRaycaster(raycaster);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    glm::vec3 screen = cam->worldToScreenPoint({1.1f, 1.0f, 0.0f});
    EXPECT_EQ(EventSystem::topmostAt({screen.x, screen.y}), &sticker);
    glm::vec3 away = cam->worldToScreenPoint({-3.0f, 1.0f, 0.0f});
    EXPECT_EQ(EventSystem::topmostAt({away.x, away.y}), nullptr);
    EventSystem::removeRaycaster(raycaster);
}

}  // namespace
