#pragma once
// The 2D physics world and its queries. The world steps once per fixed step (so not at time scale
// 0) and contacts are reported after each step. Queries see transforms as they are now: objects
// moved from code since the last step are brought up to date first.
//
// Which collider a point query answers: the one with the lowest world z (the nearest to the camera
// of our 2D scenes). Where several are equally deep, the smallest wins: a small target lying on a
// larger one (a letter's tracing point on the letter's body, a button's badge on the button) is
// the one meant. That tie rule is ours; it makes point-over-body picking work without depth tricks.
#include <functional>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/CameraView.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

// The layer that queries leave out by default.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kAllLayers = ~0;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    glm::vec2 point{0.0f};
    glm::vec2 normal{0.0f};
    float distance = 0.0f;
    float fraction = 0.0f;  // of the cast's length (0 when it starts inside)
    Rigidbody2D* rigidbody() const;
    Transform* transform() const;
    explicit operator bool() const { return collider != nullptr; }
};

// A collider under a screen point, for pointer input (the event system's physics raycaster).
struct ScreenHit2D {
    Collider2D* collider = nullptr;
    glm::vec3 worldPoint{0.0f};
    float distance = 0.0f;  // from the camera, for ordering against other raycasters
};

struct DepthRange {
    float min = -std::numeric_limits<float>::infinity();
    float max = std::numeric_limits<float>::infinity();
};

class Physics2D {
public:
    static glm::vec2 gravity();
    static void setGravity(glm::vec2 g);
    // Off: the world is stepped only through simulate().
    static bool autoSimulation();
    static void setAutoSimulation(bool on);
    static void simulate(float seconds);
    static bool queriesHitTriggers();
    static void setQueriesHitTriggers(bool on);
    // A ray that starts inside a collider hits it at distance 0.
    static bool queriesStartInColliders();
    static void setQueriesStartInColliders(bool on);
    static void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool getIgnoreLayerCollision(int layerA, int layerB);
    static int velocityIterations();
    static void setIterations(int velocity, int position);

    // --- queries (answers ordered by depth, then the tie rule above) ---
    static Collider2D* overlapPoint(glm::vec2 point, int layerMask = kDefaultRaycastLayers, DepthRange depth = {});
    static std::vector<Collider2D*> overlapPointAll(glm::vec2 point, int layerMask = kDefaultRaycastLayers,
                                                    DepthRange depth = {});
    static Collider2D* overlapCircle(glm::vec2 center, float radius, int layerMask = kDefaultRaycastLayers,
                                     DepthRange depth = {});
    static std::vector<Collider2D*> overlapCircleAll(glm::vec2 center, float radius,
                                                     int layerMask = kDefaultRaycastLayers, DepthRange depth = {});
    // A box of a size, turned by angle degrees, around its centre.
    static Collider2D* overlapBox(glm::vec2 center, glm::vec2 size, float angle, int layerMask = kDefaultRaycastLayers,
                                  DepthRange depth = {});
    static std::vector<Collider2D*> overlapBoxAll(glm::vec2 center, glm::vec2 size, float angle,
                                                  int layerMask = kDefaultRaycastLayers, DepthRange depth = {});
    // Every collider that the given one (which must be in the world) overlaps, itself left out.
    static std::vector<Collider2D*> overlapCollider(const Collider2D& collider, int layerMask = kAllLayers);
    // The first collider along the ray. A zero direction asks only what is at the origin.
    static RaycastHit2D raycast(glm::vec2 origin, glm::vec2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                int layerMask = kDefaultRaycastLayers, DepthRange depth = {});
    static std::vector<RaycastHit2D> raycastAll(glm::vec2 origin, glm::vec2 direction,
                                                float distance = std::numeric_limits<float>::infinity(),
                                                int layerMask = kDefaultRaycastLayers, DepthRange depth = {});
    static RaycastHit2D linecast(glm::vec2 from, glm::vec2 to, int layerMask = kDefaultRaycastLayers);

    // Colliders under a screen point as a camera sees them, the topmost first (what a tap hits).
    static std::vector<ScreenHit2D> raycastScreen(const CameraView& camera, glm::vec2 screenPoint,
                                                  int layerMask = kDefaultRaycastLayers);
    static ScreenHit2D topmostAtScreen(const CameraView& camera, glm::vec2 screenPoint,
                                       int layerMask = kDefaultRaycastLayers);

    // Brings the world up to date with transforms and components changed from code.
    static void syncTransforms();
    // Bodies and colliders now in the world (tests, benchmarks).
    static int bodyCount();
    static int colliderCount();
};

}  // namespace engine
