#pragma once
// A particle emitter drawn as camera-facing quads through the render queue: a rate and bursts,
// lifetime, start speed, size, rotation and colour (each fixed or picked between two values),
// colour and size over life, gravity, local or world space, play / stop / clear. Shapes are
// 2D-first: particles leave upwards (+y) unless the shape says otherwise, in the object's x-y
// plane, turned and moved with its transform.
//
// A one-shot effect (a sparkle burst when a sticker is earned, a puff where a tile drops) is a
// non-looping system with stopAction Destroy: copied from its template, it plays, fades and
// removes its object by itself.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Gradient.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

// A value picked between two ends each time it is needed (both ends equal: a constant).
struct MinMax {
    float min = 0.0f, max = 0.0f;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}  // NOLINT: a plain number is a constant
    MinMax(float lo, float hi) : min(lo), max(hi) {}
    float pick() const;
};

struct ParticleBurst {
    float time = 0.0f;          // seconds into each cycle of the system
    MinMax count = 10.0f;
    int cycles = 1;             // < 0: every interval for as long as the system plays
    float interval = 0.01f;
};

enum class ParticleSpace { Local, World };
enum class ParticleStopAction { None, Disable, Destroy, Callback };
enum class ParticleShape {
    Point,   // from the origin, straight along +y
    Cone,    // from a disc across x, spreading up to `angle` degrees off +y
    Circle,  // from a disc in x-y, outwards
    Sphere,  // from a ball, in every direction
    Box,     // from anywhere in a box, along +y
    Edge,    // from a line along x, along +y
};

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;
    float rotation = 0.0f;         // degrees about the view axis
    float angularVelocity = 0.0f;  // degrees per second
    Color color = Color::white();
};

class ParticleSystem : public Renderer {
public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = default;  // a copy plays afresh when it starts
    LUMORA_CLONEABLE(ParticleSystem)

    // --- main ---
    float duration = 1.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    MinMax startLifetime = 1.0f;
    MinMax startSpeed = 5.0f;
    MinMax startSize = 1.0f;
    MinMax startRotation = 0.0f;  // degrees
    MinMax angularVelocity = 0.0f;
    Color startColor = Color::white();
    Color startColorMax = Color::white();
    bool randomColorBetween = false;  // pick between startColor and startColorMax
    float gravityModifier = 0.0f;     // times 9.81 downwards
    ParticleSpace simulationSpace = ParticleSpace::Local;
    bool realTime = false;  // unscaled time: runs while the game is paused
    int maxParticles = 1000;
    ParticleStopAction stopAction = ParticleStopAction::None;
    std::function<void()> onStopped;  // with stopAction Callback

    // --- emission ---
    float rateOverTime = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
    bool emissionEnabled() const { return emissionEnabled_; }
    void setEmissionEnabled(bool on) { emissionEnabled_ = on; }

    // --- shape ---
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.0f;  // cone
    float shapeRadius = 1.0f;  // cone, circle, sphere; edge: half its length
    glm::vec3 shapeBox{1.0f};

    // --- over the lifetime ---
    bool colorOverLifetimeEnabled = false;
    Gradient colorOverLifetime;
    bool sizeOverLifetimeEnabled = false;
    AnimationCurve sizeOverLifetime;  // a multiplier, over 0..1 of the life
    float drag = 0.0f;                // share of the speed lost per second

    // --- drawing ---
    SpritePtr sprite;  // none: plain squares
    BlendMode blend = BlendMode::Alpha;

    // --- control ---
    void play(bool withChildren = true);
    // Stops emitting; the particles out live on unless clear is asked for.
    void stop(bool withChildren = true, bool clearParticles = false);
    void pause(bool withChildren = true);
    void clear(bool withChildren = true);
    // Makes particles now, playing or not.
    void emit(int count);
    // Moves the system on by a time at once (restart: from the beginning).
    void simulate(float seconds, bool withChildren = true, bool restart = true);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    // Playing or still showing particles (children too).
    bool isAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }

    // --- engine ---
    void start() override;
    void update() override;
    Bounds bounds() const override;
    void submit(RenderContext& ctx) override;

private:
    template <class F>
    void forTree(bool withChildren, F&& f);
    void step(float dt);
    void spawn(int count);
    void finish();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    bool emissionEnabled_ = true;
    float elapsed_ = 0.0f;  // since play, delay included
    float time_ = 0.0f;     // within the current cycle
    float rateCarry_ = 0.0f;
    std::vector<int> burstsDone_;  // per burst, in this cycle
    std::vector<Vertex> scratch_;
};

}  // namespace engine
