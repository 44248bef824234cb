/*
 * Keeps a Box2D body in step with a component's settings and its object's transform. Setters store
 * their value in the component and pass it on if a body exists, so createBody can build an equal
 * body from the fields alone. prepareStep, before a physics step, turns pending move targets into
 * velocities; finishStep, after it, copies the body's pose to the transform. pullTransform carries
 * the other direction, and the written fields hold the last pose exchanged, so that a pose from
 * finishStep is not taken for a move made by code.
 */
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld2D.h"

namespace engine {

using physics::World;

namespace {
// Degrees per radian: Box2D works in radians, so values going in are divided by this and values
// coming out multiplied.
constexpr float kDegrees = 57.2957795f;

b2BodyType toB2(BodyType2D t) {
    switch (t) {
        case BodyType2D::Dynamic: return b2_dynamicBody;
        case BodyType2D::Kinematic: return b2_kinematicBody;
        case BodyType2D::Static: return b2_staticBody;
    }
    return b2_dynamicBody;
}
}  // namespace

// The flag makes a repeated call harmless, so the world lists this body once.
void Rigidbody2D::onEnable() {
    if (registered_) return;
    registered_ = true;
    World::get().addBody(this);
    createBody();
}

// destroyBody saves the velocities in the fields, so enabling the component again resumes with the
// same motion.
void Rigidbody2D::onDisable() {
    if (!registered_) return;
    destroyBody();
    World::get().removeBody(this);
    registered_ = false;
}

void Rigidbody2D::onDestroy() { onDisable(); }

void Rigidbody2D::createBody() {
    if (body_) return;
    World& w = World::get();
    physics::Pose2D pose = physics::worldPoseOf(transform());
    b2BodyDef def;
    def.type = toB2(type_);
    def.position.Set(pose.position.x, pose.position.y);
    def.angle = pose.angle;
    def.fixedRotation = freezeRotation_;
    def.gravityScale = gravityScale_;
    def.linearDamping = drag_;
    def.angularDamping = angularDrag_;
    def.bullet = continuous_;
    def.enabled = simulated_;
    def.linearVelocity.Set(velocity_.x, velocity_.y);
    def.angularVelocity = angularVelocity_ / kDegrees;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    body_ = w.b2().CreateBody(&def);
    // Recording the starting pose keeps the first pullTransform from treating it as a move.
    writtenPosition_ = pose.position;
    writtenAngle_ = pose.angle;
    writtenSignature_ = physics::chainSignature(transform());
    // Colliders here and below move onto the new body at the next sync.
    w.markCollidersDirty();
    // No fixtures are attached yet, so there is no shape inertia to scale at this point.
    applyMass();
}

void Rigidbody2D::destroyBody() {
    if (!body_) return;
    World& w = World::get();
    b2Vec2 v = body_->GetLinearVelocity();
    velocity_ = {v.x, v.y};
    angularVelocity_ = body_->GetAngularVelocity() * kDegrees;
    // DestroyBody frees the fixtures on the body, so colliders built on it must let go of theirs
    // first.
    for (Collider2D* c : w.colliders())
        if (c->built().body == body_) w.releaseFixtures(*c);
    w.b2().DestroyBody(body_);
    body_ = nullptr;
    w.markCollidersDirty();
}

void Rigidbody2D::applyMass() {
    if (!body_ || type_ != BodyType2D::Dynamic) return;
    // Starts again from the fixtures' density and area, discarding an earlier override; with auto
    // mass this result stands.
    body_->ResetMassData();
    if (autoMass_) return;
    b2MassData md;
    body_->GetMassData(&md);
    // Box2D turns a mass of zero into 1 kg, hence the small positive floor.
    float m = std::max(mass_, kMinimumMass);
    // Inertia scales with the mass, so the shapes keep their distribution: fixtures giving mass 4
    // and inertia 2 with a set mass of 1 end up with inertia 0.5.
    if (md.mass > 0.0f) md.I *= m / md.mass;
    md.mass = m;
    body_->SetMassData(&md);
}

void Rigidbody2D::setBodyType(BodyType2D type) {
    if (type == type_) return;
    type_ = type;
    if (body_) {
        body_->SetType(toB2(type));
        body_->SetAwake(true);
        // SetType recomputes the mass from the fixtures, so the chosen mass has to be put back.
        applyMass();
    }
}

void Rigidbody2D::setMass(float mass) {
    mass_ = std::max(0.0f, mass);
    applyMass();
}

void Rigidbody2D::setUseAutoMass(bool autoMass) {
    autoMass_ = autoMass;
    applyMass();
}

void Rigidbody2D::setGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
        body_->SetAwake(true);
    }
}

void Rigidbody2D::setFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_) {
        body_->SetFixedRotation(freeze);
        // SetFixedRotation also resets the mass data when the flag changes.
        applyMass();
    }
}

void Rigidbody2D::setDrag(float drag) {
    drag_ = std::max(0.0f, drag);
    if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody2D::setAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    if (body_) body_->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::setContinuous(bool on) {
    continuous_ = on;
    if (body_) body_->SetBullet(on);
}

void Rigidbody2D::setSimulated(bool on) {
    simulated_ = on;
    if (body_) body_->SetEnabled(on);
}

glm::vec2 Rigidbody2D::velocity() const {
    if (!body_) return velocity_;
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::setVelocity(glm::vec2 v) {
    velocity_ = v;
    if (body_) {
        body_->SetLinearVelocity({v.x, v.y});
        // A zero velocity leaves a sleeping body asleep.
        if (v != glm::vec2(0.0f)) body_->SetAwake(true);
    }
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kDegrees : angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (body_) {
        body_->SetAngularVelocity(degreesPerSecond / kDegrees);
        if (degreesPerSecond != 0.0f) body_->SetAwake(true);
    }
}

glm::vec2 Rigidbody2D::position() const {
    if (!body_) return physics::worldPoseOf(transform()).position;
    b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    return (body_ ? body_->GetAngle() : physics::worldPoseOf(transform()).angle) * kDegrees;
}

// Only records the target; prepareStep turns it into a velocity, and the last call before the step
// wins.
void Rigidbody2D::movePosition(glm::vec2 p) {
    hasMoveTarget_ = true;
    moveTarget_ = p;
}

void Rigidbody2D::moveRotation(float degrees) {
    hasRotateTarget_ = true;
    rotateTarget_ = degrees / kDegrees;
}

// A force acts over the next step, an impulse changes the velocity at once. Without a body the
// call is dropped, not stored.
void Rigidbody2D::addForce(glm::vec2 force, ForceMode2D mode) {
    if (!body_) return;
    if (mode == ForceMode2D::Force)
        body_->ApplyForceToCenter({force.x, force.y}, true);
    else
        body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
}

void Rigidbody2D::addForceAtPosition(glm::vec2 force, glm::vec2 worldPoint, ForceMode2D mode) {
    if (!body_) return;
    if (mode == ForceMode2D::Force)
        body_->ApplyForce({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
    else
        body_->ApplyLinearImpulse({force.x, force.y}, {worldPoint.x, worldPoint.y}, true);
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
    if (!body_) return;
    if (mode == ForceMode2D::Force)
        body_->ApplyTorque(torque, true);
    else
        body_->ApplyAngularImpulse(torque, true);
}

bool Rigidbody2D::isAwake() const { return body_ && body_->IsAwake(); }
void Rigidbody2D::wakeUp() {
    if (body_) body_->SetAwake(true);
}
void Rigidbody2D::sleep() {
    if (body_) body_->SetAwake(false);
}

void Rigidbody2D::pullTransform() {
    if (!body_) return;
    std::size_t sig = physics::chainSignature(transform());
    // The signature is a cheap first test; it also changes for edits that leave the pose alone, so
    // the pose is compared below.
    if (sig == writtenSignature_) return;
    writtenSignature_ = sig;
    physics::Pose2D p = physics::worldPoseOf(transform());
    // The tolerance absorbs rounding. Smaller shifts leave the written pose as it was, so they add
    // up until they pass it.
    if (glm::length(p.position - writtenPosition_) > 1e-5f || std::abs(p.angle - writtenAngle_) > 1e-5f) {
        body_->SetTransform({p.position.x, p.position.y}, p.angle);
        body_->SetAwake(true);
        writtenPosition_ = p.position;
        writtenAngle_ = p.angle;
    }
}

void Rigidbody2D::prepareStep(float dt) {
    if (!body_ || type_ == BodyType2D::Static) {
        // Drops the targets so that they cannot fire later, when the body exists or is no longer
        // static.
        hasMoveTarget_ = hasRotateTarget_ = false;
        return;
    }
    if (hasMoveTarget_) {
        b2Vec2 p = body_->GetPosition();
        // The speed that covers the gap in one step: from x 1 to 1.5 with dt 0.02 is 25 units per
        // second. dt must not be zero.
        body_->SetLinearVelocity({(moveTarget_.x - p.x) / dt, (moveTarget_.y - p.y) / dt});
        body_->SetAwake(true);
    }
    if (hasRotateTarget_) {
        // The difference is not wrapped: a body at 350 degrees sent to 10 turns back through 340.
        body_->SetAngularVelocity((rotateTarget_ - body_->GetAngle()) / dt);
        body_->SetAwake(true);
    }
}

void Rigidbody2D::finishStep() {
    if (!body_) return;
    // A move to a point is one step long: it leaves no speed behind.
    if (hasMoveTarget_) {
        body_->SetLinearVelocity({0.0f, 0.0f});
        hasMoveTarget_ = false;
    }
    if (hasRotateTarget_) {
        body_->SetAngularVelocity(0.0f);
        hasRotateTarget_ = false;
    }
    if (type_ == BodyType2D::Static) return;
    b2Vec2 p = body_->GetPosition();
    float a = body_->GetAngle();
    glm::vec2 pos(p.x, p.y);
    // Exact comparison is enough here: a body that did not move returns the same floats, and its
    // transform stays untouched.
    if (pos == writtenPosition_ && a == writtenAngle_) return;
    Transform& t = transform();
    // Box2D has no z, so the object's own depth is kept, as are its x and y turns below.
    glm::vec3 world = t.position();
    t.setPosition({pos.x, pos.y, world.z});
    if (a != writtenAngle_) {
        glm::vec3 e = t.eulerAngles();
        t.setEulerAngles({e.x, e.y, a * kDegrees});
    }
    writtenPosition_ = pos;
    writtenAngle_ = a;
    // Must follow the writes above, since they change the signature that pullTransform compares.
    writtenSignature_ = physics::chainSignature(t);
}

}  // namespace engine
