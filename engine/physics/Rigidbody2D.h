#pragma once
// A 2D rigid body (Box2D underneath). The body moves its object's transform after each physics step;
// moving the transform from code teleports the body. Colliders on the same object and on children
// without a body of their own are its shapes. Angles are degrees, about z.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

class b2Body;

namespace engine {

class Collider2D;

enum class BodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

class Rigidbody2D : public Component {
public:
    // A mass of 0 is kept as asked but simulated as a very small one, so the body still moves and is
    // pushed aside by everything it touches (overlapping mass-0 bodies settle apart).
    static constexpr float kMinimumMass = 1e-4f;

    BodyType2D bodyType() const { return type_; }
    void setBodyType(BodyType2D type);
    bool isKinematic() const { return type_ == BodyType2D::Kinematic; }
    void setIsKinematic(bool kinematic) { setBodyType(kinematic ? BodyType2D::Kinematic : BodyType2D::Dynamic); }

    float mass() const { return mass_; }
    void setMass(float mass);
    // Mass from the colliders' density and area instead of mass().
    bool useAutoMass() const { return autoMass_; }
    void setUseAutoMass(bool autoMass);
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool freeze);
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    // A bullet body is swept between steps so that it does not pass through thin colliders.
    bool continuous() const { return continuous_; }
    void setContinuous(bool on);
    // Not simulated: no moves, no contacts, its colliders out of every query.
    bool simulated() const { return simulated_; }
    void setSimulated(bool on);

    glm::vec2 velocity() const;
    void setVelocity(glm::vec2 v);
    float angularVelocity() const;  // degrees per second
    void setAngularVelocity(float degreesPerSecond);

    glm::vec2 position() const;
    float rotation() const;
    // Kinematic bodies: reach the point at the next step (with the velocity that takes).
    void movePosition(glm::vec2 p);
    void moveRotation(float degrees);

    void addForce(glm::vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void addForceAtPosition(glm::vec2 force, glm::vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    bool isAwake() const;
    void wakeUp();
    void sleep();

    // --- engine ---
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    b2Body* body() const { return body_; }
    void createBody();
    void destroyBody();
    void applyMass();
    // Pushes a transform moved from code to the body; writes the body's pose back after a step.
    void pullTransform();
    void prepareStep(float dt);
    void finishStep();

private:
    void applyAll();
    BodyType2D type_ = BodyType2D::Dynamic;
    float mass_ = 1.0f;
    bool autoMass_ = false;
    float gravityScale_ = 1.0f;
    bool freezeRotation_ = false;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool continuous_ = false;
    bool simulated_ = true;
    // Kept until the body exists (set before the component was enabled).
    glm::vec2 velocity_{0.0f};
    float angularVelocity_ = 0.0f;
    bool registered_ = false;
    b2Body* body_ = nullptr;
    // What was last written to (or read from) the transform, to tell code moves from our own.
    glm::vec2 writtenPosition_{0.0f};
    float writtenAngle_ = 0.0f;
    std::size_t writtenSignature_ = 0;
    bool hasMoveTarget_ = false;
    glm::vec2 moveTarget_{0.0f};
    bool hasRotateTarget_ = false;
    float rotateTarget_ = 0.0f;
};

}  // namespace engine
