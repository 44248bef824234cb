#pragma once
// What the physics tells components: a component that also derives from ContactHandler2D gets the
// trigger and collision calls of the colliders on its object (and, for a body's child colliders,
// of the body's object). Calls come after each physics step, to both objects of a pair, once on
// entering, every step while they stay, and once on leaving (also when one side is disabled or
// destroyed: the other side gets its exit). Components that are switched off still hear about
// contacts, so they can switch themselves on in response.
//
//   class IJGBlock : public engine::Behaviour, public engine::ContactHandler2D {
//       void onTriggerEnter2D(engine::Collider2D& other) override {
//           if (other.gameObject().compareTag(touchTargetTag)) ...
//       }
//   };
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider2D;
class Rigidbody2D;
class GameObject;

struct ContactPoint2D {
    glm::vec2 point{0.0f};
    glm::vec2 normal{0.0f};  // from the other collider towards this one
    float separation = 0.0f;
};

// A collision as one side sees it.
struct Collision2D {
    Collider2D* collider = nullptr;       // the other side's collider
    Collider2D* otherCollider = nullptr;  // this side's own collider
    Rigidbody2D* rigidbody = nullptr;     // the other side's body, if any
    GameObject* gameObject = nullptr;     // the other side's object
    glm::vec2 relativeVelocity{0.0f};     // the other's velocity minus ours, before the contact was solved
    std::vector<ContactPoint2D> contacts;
};

class ContactHandler2D {
public:
    virtual ~ContactHandler2D() = default;
    virtual void onTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void onTriggerStay2D(Collider2D& /*other*/) {}
    virtual void onTriggerExit2D(Collider2D& /*other*/) {}
    virtual void onCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void onCollisionStay2D(const Collision2D& /*collision*/) {}
    virtual void onCollisionExit2D(const Collision2D& /*collision*/) {}
};

// Pointer presses on an object's 2D colliders, for components that also derive from this (see
// ColliderMouse.h). Only enabled components of active objects are called.
class MouseHandler2D {
public:
    virtual ~MouseHandler2D() = default;
    virtual void onMouseDown() {}
    virtual void onMouseDrag() {}   // every frame while held after a press on it
    virtual void onMouseUp() {}     // the press that began on it ended, wherever
    virtual void onMouseUpAsButton() {}  // ... and ended over it: a click
    virtual void onMouseEnter() {}
    virtual void onMouseOver() {}
    virtual void onMouseExit() {}
};

}  // namespace engine
