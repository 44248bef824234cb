/*
 * Answers point, shape, ray and screen queries against the Box2D world and forwards global physics
 * settings to it. A spatial query first syncs the world with the scene, then lets Box2D gather
 * candidate fixtures, filters them by trigger, layer and depth, and merges fixtures of one
 * collider into one answer. Overlaps are sorted by above(), while ray and screen hits are sorted
 * by distance first. The single-result forms run the full query and take the front entry, or an
 * empty result.
 */
#include "engine/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

using physics::colliderOf;
using physics::World;

namespace {
// A ray of unbounded length is cast this far, then each hit is measured again on a short ray so
// that far casts do not lose precision.
constexpr float kLongRay = 1e5f;

// The filter shared by the queries. The depth limits are inclusive. With mask 5, a collider on
// layer 2 passes (5 >> 2 is 1, lowest bit set) and one on layer 1 does not (5 >> 1 is 2).
bool accept(const Collider2D* c, int mask, const DepthRange& d) {
    if (!c || c->isDestroyed()) return false;
    if (c->isTrigger() && !World::get().queriesHitTriggers) return false;
    // Clamping keeps the shift below within the 32 bits of the mask.
    int layer = std::clamp(c->gameObject().layer(), 0, 31);
    if (((mask >> layer) & 1) == 0) return false;
    float z = c->depth();
    return z >= d.min && z <= d.max;
}

// The order of answers at one spot: lower z, then the smaller, then the newer.
bool above(const Collider2D* a, const Collider2D* b) {
    float za = a->depth(), zb = b->depth();
    if (za != zb) return za < zb;
    if (a->worldArea() != b->worldArea()) return a->worldArea() < b->worldArea();
    // Serials are unique among colliders that have entered the world, so two different ones never
    // compare equal and the order is repeatable.
    return a->serial() > b->serial();
}

// Passes each fixture whose broad-phase box meets the query box to a function; returning true
// keeps the search going. Box2D's boxes are looser than the shapes, so the function must do the
// exact test itself.
class AabbQuery : public b2QueryCallback {
public:
    explicit AabbQuery(std::function<void(b2Fixture*)> f) : f_(std::move(f)) {}
    bool ReportFixture(b2Fixture* fixture) override {
        f_(fixture);
        return true;
    }

private:
    std::function<void(b2Fixture*)> f_;
};

// A collider may own several fixtures, such as a capsule's box and circles, yet must be listed
// once.
void addOnce(std::vector<Collider2D*>& out, Collider2D* c) {
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
}

// Finds the colliders that truly overlap a shape placed at xf. It does not sync, so the caller
// must have done so. Only child 0 of the given shape is tested; skip leaves out the collider that
// is asking.
std::vector<Collider2D*> overlapShape(const b2Shape& shape, const b2Transform& xf, int mask, const DepthRange& depth,
                                      const Collider2D* skip = nullptr) {
    World& w = World::get();
    std::vector<Collider2D*> out;
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    AabbQuery q([&](b2Fixture* f) {
        Collider2D* c = colliderOf(f);
        if (c == skip || !accept(c, mask, depth)) return;
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i)
            if (b2TestOverlap(f->GetShape(), i, &shape, 0, f->GetBody()->GetTransform(), xf)) {
                addOnce(out, c);
                return;
            }
    });
    w.b2().QueryAABB(&q, box);
    std::sort(out.begin(), out.end(), above);
    return out;
}

class RayQuery : public b2RayCastCallback {
public:
    struct Hit {
        b2Fixture* fixture;
        float fraction;
    };
    int mask;
    DepthRange depth;
    std::vector<Hit> hits;
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
        // In a Box2D ray callback -1 means "act as if this fixture were not there", so the ray
        // goes on behind it.
        if (!accept(colliderOf(fixture), mask, depth)) return -1.0f;
        hits.push_back({fixture, fraction});
        // Returning 1 leaves the ray at full length. Returning the fraction would clip it there
        // and lose hits further away. The hits arrive in no particular order.
        return 1.0f;
    }
};
}  // namespace

Rigidbody2D* RaycastHit2D::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit2D::transform() const { return collider ? &collider->transform() : nullptr; }

glm::vec2 Physics2D::gravity() {
    b2Vec2 g = World::get().b2().GetGravity();
    return {g.x, g.y};
}

void Physics2D::setGravity(glm::vec2 g) {
    World::get().b2().SetGravity({g.x, g.y});
    // Box2D does not apply gravity to sleeping bodies, so without this a resting body would ignore
    // the new value.
    for (b2Body* b = World::get().b2().GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

bool Physics2D::autoSimulation() { return World::get().autoSimulation; }
void Physics2D::setAutoSimulation(bool on) { World::get().autoSimulation = on; }
void Physics2D::simulate(float seconds) { World::get().step(seconds); }
bool Physics2D::queriesHitTriggers() { return World::get().queriesHitTriggers; }
void Physics2D::setQueriesHitTriggers(bool on) { World::get().queriesHitTriggers = on; }
bool Physics2D::queriesStartInColliders() { return World::get().queriesStartInColliders; }
void Physics2D::setQueriesStartInColliders(bool on) { World::get().queriesStartInColliders = on; }

// Clears or sets the bit in both rows, so the matrix stays symmetric. Ignoring layers 3 and 5
// clears bit 5 of row 3 and bit 3 of row 5. Layers outside 0 to 31 are ignored, since the shift
// and the row index need that range.
void Physics2D::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    World& w = World::get();
    auto set = [&](int x, int y) {
        if (ignore)
            w.layerMatrix[x] &= ~(1u << y);
        else
            w.layerMatrix[x] |= (1u << y);
    };
    set(a, b);
    set(b, a);
    // Contacts that already exist keep their old filter result until refiltered; this makes Box2D
    // check them again at the next step.
    for (Collider2D* c : w.colliders())
        for (b2Fixture* f : c->built().fixtures) f->Refilter();
}

bool Physics2D::getIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    // One row is enough, because ignoreLayerCollision() writes both.
    return ((World::get().layerMatrix[a] >> b) & 1u) == 0;
}

int Physics2D::velocityIterations() { return World::get().velocityIterations; }

void Physics2D::setIterations(int velocity, int position) {
    World::get().velocityIterations = std::max(1, velocity);
    World::get().positionIterations = std::max(1, position);
}

// A box 0.0002 wide around the point gathers candidates, and TestPoint then decides exactly. The
// result runs from front to back.
std::vector<Collider2D*> Physics2D::overlapPointAll(glm::vec2 p, int layerMask, DepthRange depth) {
    World& w = World::get();
    w.sync();
    std::vector<Collider2D*> out;
    b2AABB box;
    box.lowerBound.Set(p.x - 1e-4f, p.y - 1e-4f);
    box.upperBound.Set(p.x + 1e-4f, p.y + 1e-4f);
    AabbQuery q([&](b2Fixture* f) {
        Collider2D* c = colliderOf(f);
        if (accept(c, layerMask, depth) && f->TestPoint({p.x, p.y})) addOnce(out, c);
    });
    w.b2().QueryAABB(&q, box);
    std::sort(out.begin(), out.end(), above);
    return out;
}

Collider2D* Physics2D::overlapPoint(glm::vec2 p, int layerMask, DepthRange depth) {
    auto all = overlapPointAll(p, layerMask, depth);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::overlapCircleAll(glm::vec2 center, float radius, int layerMask, DepthRange depth) {
    World::get().sync();
    b2CircleShape s;
    // The centre goes into the shape itself, so the transform stays the identity. A negative
    // radius counts as 0.
    s.m_p.Set(center.x, center.y);
    s.m_radius = std::max(0.0f, radius);
    b2Transform xf;
    xf.SetIdentity();
    return overlapShape(s, xf, layerMask, depth);
}

Collider2D* Physics2D::overlapCircle(glm::vec2 center, float radius, int layerMask, DepthRange depth) {
    auto all = overlapCircleAll(center, radius, layerMask, depth);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::overlapBoxAll(glm::vec2 center, glm::vec2 size, float angle, int layerMask,
                                                  DepthRange depth) {
    World::get().sync();
    glm::vec2 h = glm::abs(size) * 0.5f;
    // A box without area is no valid polygon, so it overlaps nothing.
    if (h.x <= 0.0f || h.y <= 0.0f) return {};
    b2PolygonShape s;
    // The angle comes in degrees and Box2D wants radians: 90 becomes about 1.5708.
    s.SetAsBox(h.x, h.y, {center.x, center.y}, angle * 0.017453293f);
    b2Transform xf;
    xf.SetIdentity();
    return overlapShape(s, xf, layerMask, depth);
}

Collider2D* Physics2D::overlapBox(glm::vec2 center, glm::vec2 size, float angle, int layerMask, DepthRange depth) {
    auto all = overlapBoxAll(center, size, angle, layerMask, depth);
    return all.empty() ? nullptr : all.front();
}

// Tests each fixture of the collider where it now stands and merges the answers. A collider
// without fixtures gets an empty list.
std::vector<Collider2D*> Physics2D::overlapCollider(const Collider2D& collider, int layerMask) {
    World::get().sync();
    std::vector<Collider2D*> out;
    for (b2Fixture* f : collider.built().fixtures)
        for (Collider2D* c : overlapShape(*f->GetShape(), f->GetBody()->GetTransform(), layerMask, {}, &collider))
            addOnce(out, c);
    // Each partial list was sorted, but joining them breaks the order.
    std::sort(out.begin(), out.end(), above);
    return out;
}

// Casts in two passes: one long ray finds the candidates, then each is measured again on a short
// ray. Each collider is reported once, at its nearest hit. A zero direction turns the call into a
// point query at the origin.
std::vector<RaycastHit2D> Physics2D::raycastAll(glm::vec2 origin, glm::vec2 direction, float distance, int layerMask,
                                                DepthRange depth) {
    World& w = World::get();
    w.sync();
    std::vector<RaycastHit2D> hits;
    float len = glm::length(direction);
    bool zero = len < 1e-9f;
    // Normalised, so distances are world units whatever the length of the direction: (3, 4)
    // becomes (0.6, 0.8).
    glm::vec2 d = zero ? glm::vec2(0.0f) : direction / len;
    // What the ray starts in is hit at once; a zero direction asks nothing else.
    if (zero || w.queriesStartInColliders)
        for (Collider2D* c : overlapPointAll(origin, layerMask, depth)) hits.push_back({c, origin, -d, 0.0f, 0.0f});
    if (!zero && distance > 0.0f) {
        float reach = std::isfinite(distance) ? distance : kLongRay;
        RayQuery q;
        q.mask = layerMask;
        q.depth = depth;
        b2Vec2 p1(origin.x, origin.y), p2(origin.x + d.x * reach, origin.y + d.y * reach);
        w.b2().RayCast(&q, p1, p2);
        for (const auto& h : q.hits) {
            Collider2D* c = colliderOf(h.fixture);
            // A collider that holds the origin is already listed at distance 0. The ray may still
            // strike another of its fixtures, which must not add a second answer.
            if (std::any_of(hits.begin(), hits.end(), [&](const RaycastHit2D& x) { return x.collider == c && x.distance == 0.0f; }))
                continue;
            // Measured again on a short ray just past the hit.
            float approx = h.fraction * reach;
            // One unit of slack lets the short ray reach past the surface. A hit at fraction
            // 0.00005 of the 100000 long ray is about 5 away, so the second ray is 6 long and
            // should report a fraction near 0.8333.
            float shortLen = std::min(reach, approx + 1.0f);
            b2RayCastInput in{p1, b2Vec2(origin.x + d.x * shortLen, origin.y + d.y * shortLen), 1.0f};
            b2RayCastOutput out;
            float dist = approx;
            glm::vec2 normal(0.0f);
            bool found = false;
            for (int i = 0; i < h.fixture->GetShape()->GetChildCount() && !found; ++i)
                if (h.fixture->RayCast(&out, in, i)) {
                    dist = out.fraction * shortLen;
                    normal = {out.normal.x, out.normal.y};
                    found = true;
                }
            if (!found) continue;
            if (dist > reach) continue;
            // The fraction is relative to the length actually cast, which is kLongRay when the
            // given distance is infinite.
            RaycastHit2D hit{c, origin + d * dist, normal, dist, dist / reach};
            auto same = std::find_if(hits.begin(), hits.end(), [&](const RaycastHit2D& x) { return x.collider == c; });
            if (same == hits.end())
                hits.push_back(hit);
            else if (dist < same->distance)
                *same = hit;
        }
    }
    // Colliders the ray starts in have distance 0 and so come first; equal distances fall back to
    // above().
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return above(a.collider, b.collider);
    });
    return hits;
}

RaycastHit2D Physics2D::raycast(glm::vec2 origin, glm::vec2 direction, float distance, int layerMask, DepthRange depth) {
    auto all = raycastAll(origin, direction, distance, layerMask, depth);
    return all.empty() ? RaycastHit2D{} : all.front();
}

// When both ends coincide the direction is zero, so this answers with the front collider at that
// point, even if queriesStartInColliders is off.
RaycastHit2D Physics2D::linecast(glm::vec2 from, glm::vec2 to, int layerMask) {
    return raycast(from, to - from, glm::length(to - from), layerMask);
}

// Finds where the pointer's ray crosses the z plane of each collider and tests that point. Hits
// outside the camera's near and far clip distances are dropped, and the rest are sorted by
// distance from the camera.
std::vector<ScreenHit2D> Physics2D::raycastScreen(const CameraView& camera, glm::vec2 screenPoint, int layerMask) {
    World& w = World::get();
    w.sync();
    std::vector<ScreenHit2D> out;
    Ray ray = camera.screenPointToRay(screenPoint);
    // A ray that runs along the z planes never crosses them, and the division by direction.z below
    // needs a value away from zero.
    if (std::abs(ray.direction.z) < 1e-6f) return out;
    auto consider = [&](Collider2D* c, glm::vec2 at) {
        glm::vec3 world(at, c->depth());
        float dist = camera.depthOf(world);
        if (dist < camera.nearClip || dist > camera.farClip) return;
        out.push_back({c, world, dist});
    };
    bool straight = std::abs(ray.direction.x) < 1e-6f && std::abs(ray.direction.y) < 1e-6f;
    if (straight) {
        // The usual 2D camera: one point in x and y at every depth.
        glm::vec2 p(ray.origin.x, ray.origin.y);
        for (Collider2D* c : overlapPointAll(p, layerMask)) consider(c, p);
    } else {
        // A slanted ray meets each depth at a different x and y, so one point query cannot serve
        // and every collider is tried in turn.
        for (Collider2D* c : w.colliders()) {
            if (!accept(c, layerMask, {})) continue;
            // From z -10 with direction z 0.8, a collider at z 2 is met at t = 12 / 0.8 = 15. A
            // negative t lies behind the ray's start.
            float t = (c->depth() - ray.origin.z) / ray.direction.z;
            if (t < 0.0f) continue;
            glm::vec3 at = ray.point(t);
            if (c->overlapPoint({at.x, at.y})) consider(c, {at.x, at.y});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const ScreenHit2D& a, const ScreenHit2D& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return above(a.collider, b.collider);
    });
    return out;
}

ScreenHit2D Physics2D::topmostAtScreen(const CameraView& camera, glm::vec2 screenPoint, int layerMask) {
    auto all = raycastScreen(camera, screenPoint, layerMask);
    return all.empty() ? ScreenHit2D{} : all.front();
}

void Physics2D::syncTransforms() { World::get().sync(); }
// The two counts read the world's lists as they stand, without a sync.
int Physics2D::bodyCount() { return static_cast<int>(World::get().bodies().size()); }
int Physics2D::colliderCount() { return static_cast<int>(World::get().colliders().size()); }

}  // namespace engine
