#pragma once
// Internal to the physics module: the one Box2D world, the bodies and colliders in it, the sync
// between transforms and bodies, and the contact book-keeping behind the enter/stay/exit calls.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <box2d/box2d.h>
#include <glm/glm.hpp>

#include "engine/physics/Contacts2D.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

namespace physics {

// A 2D pose: where an object is and how it is turned about z (radians).
struct Pose2D {
    glm::vec2 position{0.0f};
    float angle = 0.0f;
};

Pose2D worldPoseOf(const Transform& t);
glm::vec2 worldScaleOf(const Transform& t);
// Changes whenever the transform or any of its parents changes (or it is moved to a new parent).
std::size_t chainSignature(const Transform& t);

class World : public b2ContactListener, public b2ContactFilter {
public:
    static World& get();

    b2World& b2() { return *world_; }
    void addBody(Rigidbody2D* rb);
    void removeBody(Rigidbody2D* rb);
    void addCollider(Collider2D* c);
    void removeCollider(Collider2D* c);
    // Drops a collider's fixtures (before its body goes, or to rebuild).
    void releaseFixtures(Collider2D& c);
    // A body's colliders need rebuilding (it came, went or changed).
    void markCollidersDirty();
    const std::vector<Rigidbody2D*>& bodies() const { return bodies_; }
    const std::vector<Collider2D*>& colliders() const { return colliders_; }

    void sync();
    void step(float dt);
    bool touching(const Collider2D* a, const Collider2D* b) const;

    bool autoSimulation = true;
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    int velocityIterations = 8;
    int positionIterations = 3;
    std::uint32_t layerMatrix[32];

    // b2ContactListener / b2ContactFilter
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

private:
    World();
    void rebuild(Collider2D& c, Rigidbody2D* owner);
    void syncCollider(Collider2D& c);
    void dispatchContacts();

    struct Pair {
        std::shared_ptr<Collider2D> a, b;
        std::shared_ptr<GameObject> ga, gb;  // keep both objects readable until the exit is told
        int count = 0;
        bool touching = false;
        bool wasTrigger = false;
        std::vector<ContactPoint2D> points;  // as seen from a (normal from b towards a)
        glm::vec2 relativeVelocity{0.0f};    // b's velocity minus a's at the contact
    };
    Pair* pairOf(b2Contact* contact, bool create);

    std::unique_ptr<b2World> world_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::map<std::pair<Collider2D*, Collider2D*>, Pair> pairs_;
    int hook_ = 0;
    bool stepping_ = false;
};

Collider2D* colliderOf(const b2Fixture* f);
// Wakes a body and every body touching it.
void wakeTouching(b2Body& body);

}  // namespace physics
}  // namespace engine
