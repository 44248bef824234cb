/*
 * Simulates particles on the CPU and hands them to the render queue as camera-facing quads.
 * update() runs step(), which first ages and moves the particles already out and then walks the
 * emission cycles, calling spawn() for what is due; finish() follows and runs the stop action once
 * emission has ended and the last particle is gone. The control calls mostly set flags that the
 * next step reads. Positions are stored in local or world space by simulationSpace, and spawn(),
 * bounds() and submit() each have to read it the same way.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
constexpr float kRadians = 0.017453293f;
constexpr float kGravity = 9.81f;
// Longest slice simulate() takes at once, so a jump moves particles much as frames would: 0.04 s
// runs as two full slices and a rest of about 0.0067 s.
constexpr float kSimulateStep = 1.0f / 60.0f;

Color pickColor(const Color& a, const Color& b, bool between) {
    if (!between) return a;
    float k = Random::value();
    return Color::lerp(a, b, k);
}
}  // namespace

// Equal ends return without drawing a random number. Ends given the wrong way round are put in
// order first, so MinMax(5, 2) picks between 2 and 5.
float MinMax::pick() const { return min == max ? min : Random::range(std::min(min, max), std::max(min, max)); }

// Visits this system first, then those found below its object; the comparison keeps this one from
// being visited twice.
template <class F>
void ParticleSystem::forTree(bool withChildren, F&& f) {
    f(*this);
    if (!withChildren) return;
    for (auto* ps : gameObject().getAllInChildren<ParticleSystem>(true))
        if (ps != this) f(*ps);
}

// A paused system resumes with its clock kept. One that is stopped, or has ceased emitting while
// its last particles fade, starts its clock and bursts again but keeps those particles. One still
// emitting keeps its clock.
void ParticleSystem::play(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& s) {
        if (s.playing_ && s.paused_) {
            s.paused_ = false;
            return;
        }
        if (!s.playing_ || !s.emitting_) {
            s.elapsed_ = 0.0f;
            s.time_ = 0.0f;
            s.rateCarry_ = 0.0f;
            s.burstsDone_.assign(s.bursts.size(), 0);
        }
        s.playing_ = true;
        s.emitting_ = true;
        s.paused_ = false;
        s.changed();
    });
}

// playing_ stays set, so finish() can still run the stop action when the last particle dies.
// Dropping the pause lets the particles left in a paused system age out.
void ParticleSystem::stop(bool withChildren, bool clearParticles) {
    forTree(withChildren, [clearParticles](ParticleSystem& s) {
        s.emitting_ = false;
        s.paused_ = false;
        if (clearParticles) s.particles_.clear();
        s.changed();
    });
}

void ParticleSystem::pause(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& s) { s.paused_ = true; });
}

void ParticleSystem::clear(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& s) {
        s.particles_.clear();
        s.changed();
    });
}

// Needs neither play() nor enabled emission, but spawn() still holds it to maxParticles.
void ParticleSystem::emit(int count) {
    spawn(count);
    changed();
}

// Calls step() directly, so a pause does not hold it back, and finish() is left to the next
// update(). Clearing playing_ makes play() take its full reset; it gets false because forTree()
// already visits the children. Without restart, a system that is not playing only moves the
// particles it has.
void ParticleSystem::simulate(float seconds, bool withChildren, bool restart) {
    forTree(withChildren, [&](ParticleSystem& s) {
        if (restart) {
            s.particles_.clear();
            s.playing_ = false;
            s.play(false);
        }
        for (float left = seconds; left > 0.0f; left -= kSimulateStep) s.step(std::min(left, kSimulateStep));
        s.changed();
    });
}

bool ParticleSystem::isAlive(bool withChildren) const {
    if (playing_ || !particles_.empty()) return true;
    if (!withChildren) return false;
    for (auto* ps : gameObject().getAllInChildren<ParticleSystem>(true))
        if (ps != this && (ps->playing_ || !ps->particles_.empty())) return true;
    return false;
}

void ParticleSystem::start() {
    if (playOnAwake) play(false);
}

void ParticleSystem::update() {
    float dt = realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // Read before the step, so the frame in which the last particle dies still reports a change.
    bool showing = playing_ || !particles_.empty();
    if (!paused_) step(dt);
    if (showing) changed();
    finish();
}

// Particles already out move before new ones are made, so a new particle is first drawn where it
// was spawned.
void ParticleSystem::step(float dt) {
    if (dt <= 0.0f) return;
    // Particles out move on.
    const float fall = kGravity * gravityModifier * dt;
    // Floored at zero so that a strong drag over a long step halts a particle instead of reversing
    // it. A drag of 2 over 0.1 s keeps 0.8 of the velocity.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        // This is the y axis of the simulation space: in Local space, gravity turns with the
        // object.
        p.velocity.y -= fall;
        if (drag > 0.0f) p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_ || !emitting_) return;
    float before = elapsed_;
    elapsed_ += dt;
    if (elapsed_ < startDelay) return;
    // Only the part of the step after the delay emits. With a delay of 0.5, going from 0.4 to 0.6
    // leaves 0.1 s active.
    float active = std::min(dt, elapsed_ - std::max(before, startDelay));
    if (burstsDone_.size() != bursts.size()) burstsDone_.assign(bursts.size(), 0);
    // The floor keeps the loop below moving forward when duration is zero.
    float cycle = std::max(duration, 1e-4f);
    float left = active;
    // Walk the cycles this step crosses, firing each one's bursts in turn.
    while (left > 0.0f && emitting_) {
        float room = cycle - time_;
        float used = std::min(left, room);
        time_ += used;
        left -= used;
        if (emissionEnabled_) {
            rateCarry_ += rateOverTime * used;
            // Frame times summed in floats fall a hair short of whole particles.
            int n = static_cast<int>(rateCarry_ + 1e-4f);
            // The fraction carries over: at 10 per second and 60 steps per second each step adds
            // about 0.167, giving one particle every sixth step. The carry may dip just below
            // zero, which later steps make up.
            rateCarry_ -= static_cast<float>(n);
            spawn(n);
            for (std::size_t i = 0; i < bursts.size(); ++i) {
                const auto& b = bursts[i];
                // Fires each repeat that is due and still fits in the cycle, several in one step
                // if need be. With time 0.2, interval 0.1 and 3 cycles they fall at 0.2, 0.3 and
                // 0.4. The smallest interval of 1e-4 bounds the loop even when cycles is negative.
                while ((b.cycles < 0 || burstsDone_[i] < b.cycles) &&
                       time_ + 1e-6f >= b.time + burstsDone_[i] * std::max(b.interval, 1e-4f) &&
                       b.time + burstsDone_[i] * std::max(b.interval, 1e-4f) <= cycle) {
                    spawn(static_cast<int>(std::lround(b.count.pick())));
                    ++burstsDone_[i];
                }
            }
        }
        // The rate carry survives the wrap, so a looping rate has no gap at the seam. Without
        // looping, emission ends here but playing_ stays set for finish().
        if (time_ >= cycle - 1e-6f) {
            if (looping) {
                time_ = 0.0f;
                std::fill(burstsDone_.begin(), burstsDone_.end(), 0);
            } else {
                emitting_ = false;
            }
        }
    }
}

void ParticleSystem::finish() {
    if (!playing_ || emitting_ || !particles_.empty()) return;
    // Cleared before the action, so the action runs once and onStopped may call play() again
    // without it being undone.
    playing_ = false;
    switch (stopAction) {
        case ParticleStopAction::None: break;
        case ParticleStopAction::Disable: gameObject().setActive(false); break;
        case ParticleStopAction::Destroy: destroy(&gameObject()); break;
        case ParticleStopAction::Callback:
            if (onStopped) onStopped();
            break;
    }
}

// Requests beyond maxParticles are dropped, not postponed: with 995 out of 1000 in use, asking for
// 10 makes 5.
void ParticleSystem::spawn(int count) {
    count = std::min(count, maxParticles - static_cast<int>(particles_.size()));
    if (count <= 0) return;
    const Transform& t = transform();
    const bool world = simulationSpace == ParticleSpace::World;
    glm::mat4 m = world ? t.localToWorldMatrix() : glm::mat4(1.0f);
    glm::quat q = world ? t.rotation() : glm::quat(1, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        glm::vec3 pos(0.0f), dir(0.0f, 1.0f, 0.0f);
        switch (shape) {
            case ParticleShape::Point: break;
            case ParticleShape::Cone: {
                pos.x = Random::range(-shapeRadius, shapeRadius);
                float a = Random::range(-shapeAngle, shapeAngle) * kRadians;
                dir = {std::sin(a), std::cos(a), 0.0f};
                break;
            }
            case ParticleShape::Circle: {
                float a = Random::range(0.0f, 360.0f) * kRadians;
                dir = {std::cos(a), std::sin(a), 0.0f};
                // The square root spreads particles evenly over the area; without it they would
                // crowd the centre. A random 0.25 lands at half the radius, which encloses a
                // quarter of the disc.
                pos = dir * (shapeRadius * std::sqrt(Random::value()));
                break;
            }
            case ParticleShape::Sphere: {
                float z = Random::range(-1.0f, 1.0f);
                float a = Random::range(0.0f, 360.0f) * kRadians;
                float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
                dir = {r * std::cos(a), r * std::sin(a), z};
                // The cube root does the same for a volume: a random 0.125 lands at half the
                // radius.
                pos = dir * (shapeRadius * std::cbrt(Random::value()));
                break;
            }
            case ParticleShape::Box:
                pos = {Random::range(-0.5f, 0.5f) * shapeBox.x, Random::range(-0.5f, 0.5f) * shapeBox.y,
                       Random::range(-0.5f, 0.5f) * shapeBox.z};
                break;
            case ParticleShape::Edge: pos.x = Random::range(-shapeRadius, shapeRadius); break;
        }
        Particle p;
        p.position = world ? glm::vec3(m * glm::vec4(pos, 1.0f)) : pos;
        // The direction is only rotated, so in World space the object's scale moves the starting
        // point but not the speed.
        p.velocity = (world ? q * dir : dir) * startSpeed.pick();
        // Kept above zero because submit() divides the age by it.
        p.lifetime = std::max(1e-4f, startLifetime.pick());
        p.size = startSize.pick();
        p.rotation = startRotation.pick();
        p.angularVelocity = angularVelocity.pick();
        p.color = pickColor(startColor, startColorMax, randomColorBetween);
        particles_.push_back(p);
    }
}

Bounds ParticleSystem::bounds() const {
    const Transform& t = transform();
    if (particles_.empty()) return {t.position(), {}};
    const bool world = simulationSpace == ParticleSpace::World;
    glm::mat4 m = t.localToWorldMatrix();
    float scale = std::abs(t.lossyScale().x);
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const auto& p : particles_) {
        glm::vec3 c = world ? p.position : glm::vec3(m * glm::vec4(p.position, 1.0f));
        float h = p.size * scale * 0.5f;
        lo = glm::min(lo, c - glm::vec3(h));
        hi = glm::max(hi, c + glm::vec3(h));
    }
    return Bounds::fromMinMax(lo, hi);
}

void ParticleSystem::submit(RenderContext& ctx) {
    if (particles_.empty()) return;
    const Transform& t = transform();
    const bool world = simulationSpace == ParticleSpace::World;
    glm::mat4 m = t.localToWorldMatrix();
    float scale = std::abs(t.lossyScale().x);
    glm::vec3 right = ctx.view.rotation * glm::vec3(1, 0, 0);
    glm::vec3 up = ctx.view.rotation * glm::vec3(0, 1, 0);
    glm::vec2 uv0(0.0f), uv1(1.0f);
    if (sprite) {
        uv0 = sprite->uvMin();
        uv1 = sprite->uvMax();
    }
    scratch_.clear();
    scratch_.reserve(particles_.size() * 4);
    for (const auto& p : particles_) {
        float life = p.age / p.lifetime;
        Color c = p.color;
        if (colorOverLifetimeEnabled) c = c * colorOverLifetime.evaluate(life);
        if (c.a <= 0.0f) continue;
        float size = p.size * scale;
        if (sizeOverLifetimeEnabled && !sizeOverLifetime.empty()) size *= sizeOverLifetime.evaluate(life);
        if (size <= 0.0f) continue;
        glm::vec3 centre = world ? p.position : glm::vec3(m * glm::vec4(p.position, 1.0f));
        float a = p.rotation * kRadians;
        float ca = std::cos(a), sa = std::sin(a);
        // The camera's axes are turned by the particle's angle, then halved since corners lie on
        // both sides of the centre. At 90 degrees r points along up and u against right.
        glm::vec3 r = (right * ca + up * sa) * (size * 0.5f);
        glm::vec3 u = (up * ca - right * sa) * (size * 0.5f);
        Color32 col = c.toColor32();
        scratch_.push_back({centre - r - u, {uv0.x, uv0.y}, col, {}});
        scratch_.push_back({centre - r + u, {uv0.x, uv1.y}, col, {}});
        scratch_.push_back({centre + r + u, {uv1.x, uv1.y}, col, {}});
        scratch_.push_back({centre + r - u, {uv1.x, uv0.y}, col, {}});
    }
    if (scratch_.empty()) return;
    DrawState s = baseState();
    s.blend = blend;
    ctx.queue.submit(sortKey(ctx.view), s, sprite ? sprite->texture() : nullptr, scratch_.data(), scratch_.size() / 4);
}

}  // namespace engine
