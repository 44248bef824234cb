/*
 * Checks particle emission, lifetime and removal, and the geometry of drawn lines. Both kinds of
 * component are renderers, so one helper submits either to a fresh queue and counts the quads that
 * come out. Particle tests set their parameters before the first frame and then step the engine,
 * comparing counts with rate, lifetime and duration. The line test runs no frames, since its
 * changes show at once.
 */
#include <gtest/gtest.h>

#include "engine/anim/LineRenderer.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderQueue.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the random parts of emission the same in each run.
        Random::seed(3);
        SceneManager::registerScene("Fx", [](Scene&) {});
        ASSERT_TRUE(te.load("Fx"));
    }
    GameObject& make(const std::string& name) { return SceneManager::activeScene()->create(name); }
    // What one camera would be handed for this renderer.
    std::size_t quadsDrawn(Renderer& r) {
        // A new queue for each call, so the count holds this renderer's quads and nothing from an
        // earlier call.
        RenderQueue q;
        CameraView view;
        RenderContext ctx{q, view, 108.0f};
        r.submit(ctx);
        return q.quadCount();
    }
    testkit::TestEngine te;
};

TEST_F(ParticlesTest, OneShotBurstPlaysFadesAndRemovesItsObject) {
    GameObject& fx = make("dropVFX");
    auto& ps = fx.add<ParticleSystem>();
    ps.looping = false;
    ps.duration = 0.5f;
    // With no steady rate, the burst is the only source of particles.
    ps.rateOverTime = 0.0f;
    ps.bursts = {{0.0f, 20.0f, 1, 0.01f}};
    ps.startLifetime = 0.4f;
    ps.colorOverLifetimeEnabled = true;
    ps.colorOverLifetime = Gradient(Color::white(), Color::white().withAlpha(0.0f));
    ps.stopAction = ParticleStopAction::Destroy;
    // The system destroys its own object at the end, after which fx and ps refer to nothing. The
    // handle is what can still be asked.
    Ref<GameObject> handle = fx.ref();

    te.frames(1);
    EXPECT_EQ(ps.particleCount(), 20);
    EXPECT_EQ(quadsDrawn(ps), 20u);
    te.frames(12);  // 0.2 s: still all out, half faded
    EXPECT_EQ(ps.particleCount(), 20);
    te.frames(12);  // 0.4 s: their lives are over, the system has not finished its duration
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(handle);
    // 35 frames are about 0.58 s, past the duration of 0.5 s, so the stop action has run.
    te.frames(10);
    EXPECT_FALSE(handle);
}

TEST_F(ParticlesTest, RateGravitySpacesAndStopping) {
    GameObject& emitter = make("Sparkles");
    auto& ps = emitter.add<ParticleSystem>();
    ps.rateOverTime = 20.0f;
    // Far longer than the test, so no particle dies by itself and the counts depend on emission
    // alone: 20 per second for 0.5 s is 10.
    ps.startLifetime = 10.0f;
    ps.startSpeed = 0.0f;
    // Emission from a point without speed leaves gravity as the only thing that can move a
    // particle.
    ps.shape = ParticleShape::Point;
    ps.gravityModifier = 1.0f;
    ps.simulationSpace = ParticleSpace::World;
    auto& local = make("Trail").add<ParticleSystem>();
    local.rateOverTime = 20.0f;
    local.startLifetime = 10.0f;
    local.startSpeed = 0.0f;
    local.shape = ParticleShape::Point;

    te.seconds(0.5f);
    EXPECT_EQ(ps.particleCount(), 10);
    EXPECT_LT(ps.particles().front().position.y, -1.0f);  // the oldest has fallen for half a second

    // World-space particles stay where they were made; local ones move with their emitter.
    emitter.transform().setPosition({5, 0, 0});
    local.gameObject().transform().setPosition({5, 0, 0});
    EXPECT_LT(ps.bounds().max().x, 1.0f);
    EXPECT_GT(local.bounds().min().x, 4.0f);

    ps.stop();
    te.seconds(0.5f);
    // Stopping ends emission but lets the living particles go on, and clear() is what removes
    // them.
    EXPECT_EQ(ps.particleCount(), 10);
    EXPECT_FALSE(ps.isEmitting());
    ps.clear();
    EXPECT_EQ(ps.particleCount(), 0);
    te.frames(1);
    EXPECT_TRUE(ps.isStopped());

    local.setEmissionEnabled(false);
    int before = local.particleCount();
    te.seconds(0.5f);
    // Switching emission off keeps what is already there, just as stopping does.
    EXPECT_EQ(local.particleCount(), before);
}

TEST_F(ParticlesTest, LineDrawsASegmentQuadEachWithItsWidthAndSmoothsInnerPoints) {
    GameObject& stroke = make("Stroke");
    stroke.transform().setPosition({10, 0, 0});
    auto& line = stroke.add<LineRenderer>();
    line.setUseWorldSpace(false);
    line.setWidth(0.2f, 0.2f);
    line.setColors(Color::red(), Color::blue());
    line.addPosition({0, 0, 0});
    line.addPosition({1, 1, 0});
    line.addPosition({2, 0, 0});
    // Three points make two segments, with one quad for each.
    EXPECT_EQ(quadsDrawn(line), 2u);
    Bounds b = line.bounds();
    // The points span x 10 to 12 in the world, and half the width of 0.2 is added on each side.
    EXPECT_NEAR(b.min().x, 9.9f, 1e-4f);
    EXPECT_NEAR(b.max().x, 12.1f, 1e-4f);

    line.smooth(0.3f);
    // The neighbours' average height is 0, so moving 0.3 of the way towards it takes 1 down to
    // 0.7. The end points stay put.
    EXPECT_NEAR(line.position(1).y, 0.7f, 1e-5f);
    EXPECT_EQ(line.position(0), glm::vec3(0.0f));

    line.setPositions({{0, 0, 0}, {1, 0.001f, 0}, {2, 0, 0}, {3, 0, 0}});
    line.simplify(0.01f);
    // The bump of 0.001 lies within the tolerance of 0.01 and the other inner point is on the
    // line, so only the ends remain.
    EXPECT_EQ(line.positionCount(), 2);
    EXPECT_NEAR(line.length(), 3.0f, 1e-5f);
}

}  // namespace
