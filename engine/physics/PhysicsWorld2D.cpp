/*
 * Keeps a Box2D world matched to the engine's colliders and rigidbodies, and turns Box2D's contact
 * callbacks into enter, stay and exit calls on components. Each step first pulls transforms into
 * bodies and fixtures, then runs Box2D, lets the bodies finish, and last delivers contact events.
 * The callbacks made by Box2D only update a table of collider pairs. Handlers are called from a
 * separate event list once the step is over, so they never run inside Box2D's own step. Fixtures
 * carry their collider's address, which links the two sides.
 */
#include "engine/physics/PhysicsWorld2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine::physics {

namespace {
// Used both as a distance and as radians: rounding in a child's recomputed pose must not cause a
// rebuild each time its body moves.
constexpr float kPoseSlack = 1e-4f;
constexpr float kScaleSlack = 1e-5f;

b2Vec2 toB2(glm::vec2 v) { return {v.x, v.y}; }

glm::vec2 rotate(glm::vec2 v, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Brings an angle in radians into the half turn either side of zero. A difference of 6.2 becomes
// about -0.083, the short way round. fmod keeps the sign, so both ends need a correction.
float wrapAngle(float a) {
    constexpr float kTwoPi = 6.2831853f;
    a = std::fmod(a, kTwoPi);
    if (a > kTwoPi * 0.5f) a -= kTwoPi;
    if (a < -kTwoPi * 0.5f) a += kTwoPi;
    return a;
}

// Box2D gives up on polygons that are tiny or flat (and silently puts a unit box in their place),
// so such pieces are left out.
bool usablePolygon(const std::vector<glm::vec2>& pts) {
    if (pts.size() < 3 || pts.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) return false;
    // The distance at which b2PolygonShape::Set merges vertices. Every pair is compared, not just
    // neighbours, because Set does the same.
    const float weld = 0.5f * b2_linearSlop;
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size(); ++j)
            if (glm::length(pts[i] - pts[j]) < weld) return false;
    // Shoelace sum, which is twice the signed area: a unit square gives 2 or -2 depending on
    // winding, so the sign is dropped below.
    float area2 = 0.0f;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        glm::vec2 p = pts[i], q = pts[(i + 1) % pts.size()];
        area2 += p.x * q.y - q.x * p.y;
    }
    return std::abs(area2) * 0.5f > 1e-5f;
}

float shapeArea(const Shape2D& s) {
    if (s.kind == Shape2D::Kind::Circle) return 3.14159265f * s.radius * s.radius;
    if (s.kind == Shape2D::Kind::Edge) return 0.0f;
    float a = 0.0f;
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        glm::vec2 p = s.points[i], q = s.points[(i + 1) % s.points.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::abs(a) * 0.5f;
}

// Searches the collider's own object first and then its ancestors, so the nearest rigidbody wins.
// One that has no Box2D body is passed over. A null result means the collider gets a static body
// of its own.
Rigidbody2D* ownerOf(Collider2D& c) {
    for (GameObject* g = &c.gameObject(); g; g = g->parent())
        for (auto* rb : g->getAll<Rigidbody2D>())
            if (rb->body()) return rb;
    return nullptr;
}

std::shared_ptr<Collider2D> sharedCollider(Collider2D* c) {
    return std::static_pointer_cast<Collider2D>(c->shared_from_this());
}
}  // namespace

Collider2D* colliderOf(const b2Fixture* f) {
    return f ? reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer) : nullptr;
}

// Flattens a 3D pose: z is dropped and the angle is that of the turned x axis seen in the xy
// plane. A quarter turn about z sends the axis to (0, 1), giving pi/2.
Pose2D worldPoseOf(const Transform& t) {
    Pose2D p;
    glm::vec3 pos = t.position();
    p.position = {pos.x, pos.y};
    glm::vec3 right = t.rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
    p.angle = std::atan2(right.y, right.x);
    return p;
}

glm::vec2 worldScaleOf(const Transform& t) {
    glm::vec3 s = t.lossyScale();
    return {s.x, s.y};
}

// Mixes the version and address of each transform up to the root, so a changed ancestor or a new
// parent shows up in one comparison. Addresses are included because two parents may have equal
// versions.
std::size_t chainSignature(const Transform& t) {
    std::size_t h = 1469598103934665603ull;
    for (const Transform* x = &t; x; x = x->parent()) {
        h = (h ^ x->version()) * 1099511628211ull;
        h = (h ^ reinterpret_cast<std::uintptr_t>(x)) * 1099511628211ull;
    }
    return h;
}

World& World::get() {
    // Never destroyed: components may leave the world while the program winds down.
    static World* w = new World();
    return *w;
}

World::World() : world_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))) {
    world_->SetContactListener(this);
    world_->SetContactFilter(this);
    // Bit b of row a says whether layers a and b collide; all pairs start enabled.
    for (auto& row : layerMatrix) row = 0xffffffffu;
    hook_ = addFrameHook(FramePhase::FixedStep, "physics2d", [] {
        World& w = World::get();
        if (w.autoSimulation) w.step(Time::fixedDeltaTime());
    });
}

void World::addBody(Rigidbody2D* rb) {
    if (std::find(bodies_.begin(), bodies_.end(), rb) == bodies_.end()) bodies_.push_back(rb);
}

void World::removeBody(Rigidbody2D* rb) { std::erase(bodies_, rb); }

// Creates no fixtures yet: the dirty mark makes the next sync build them. Adding twice keeps a
// single entry.
void World::addCollider(Collider2D* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
    c->markDirty();
}

// A pair that was touching stays in the table, so its exit can still be delivered by the next
// dispatchContacts().
void World::removeCollider(Collider2D* c) {
    releaseFixtures(*c);
    std::erase(colliders_, c);
}

void World::markCollidersDirty() {
    for (auto* c : colliders_) c->markDirty();
}

void wakeTouching(b2Body& body) {
    body.SetAwake(true);
    for (b2ContactEdge* e = body.GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

// Leaves the collider without fixtures and marked dirty, whether or not it had any. Waking comes
// first because destroying fixtures removes the contact edges that wakeTouching() follows. Must
// not run during world_->Step, when Box2D is locked.
void World::releaseFixtures(Collider2D& c) {
    auto& b = c.built();
    if (b.body) {
        // Bodies resting on it would sleep on in mid-air.
        wakeTouching(*b.body);
        // Ends the fixture's touching contacts through EndContact, which lowers their pair counts
        // at once.
        for (b2Fixture* f : b.fixtures) b.body->DestroyFixture(f);
        if (b.ownBody) world_->DestroyBody(b.body);
        // Read before the reset below wipes it; the mass is then recomputed without the removed
        // fixtures.
        Rigidbody2D* owner = b.owner;
        b = Collider2D::Built{};
        if (owner && owner->body()) owner->applyMass();
    }
    c.markDirty();
}

// Replaces all fixtures of a collider. Contacts lost here and found again in the next step change
// only the pair's count between dispatches, so handlers see a stay rather than an exit and an
// enter.
void World::rebuild(Collider2D& c, Rigidbody2D* owner) {
    releaseFixtures(c);
    auto& b = c.built();
    const Transform& t = c.transform();
    Pose2D pose = worldPoseOf(t);
    glm::vec2 scale = worldScaleOf(t);
    if (owner) {
        b.body = owner->body();
        b.owner = owner;
        b2Vec2 bp = b.body->GetPosition();
        float ba = b.body->GetAngle();
        // The collider's pose in the body's frame. With the body at (2, 0) turned by 90 degrees
        // and the collider at (2, 1), the offset (0, 1) turns back to (1, 0).
        b.relPosition = rotate(pose.position - glm::vec2(bp.x, bp.y), -ba);
        b.relAngle = wrapAngle(pose.angle - ba);
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = toB2(pose.position);
        def.angle = pose.angle;
        b.body = world_->CreateBody(&def);
        b.ownBody = true;
    }
    b.scale = scale;
    b.signature = chainSignature(t);

    std::vector<Shape2D> shapes;
    c.collectShapes(scale, shapes);
    // Scale was handed to collectShapes(), so only the turn and offset into the body's frame are
    // applied here.
    auto place = [&](glm::vec2 p) { return toB2(rotate(p, b.relAngle) + b.relPosition); };
    b2FixtureDef fd;
    fd.density = std::max(0.0f, c.density());
    fd.friction = c.friction();
    fd.restitution = c.bounciness();
    fd.isSensor = c.isTrigger();
    // colliderOf() reads this address back in the callbacks, so the fixtures must be gone before
    // the collider is.
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
    float area = 0.0f;
    for (const Shape2D& s : shapes) {
        b2Fixture* f = nullptr;
        if (s.kind == Shape2D::Kind::Circle) {
            if (s.radius <= 0.0f) continue;
            b2CircleShape circle;
            circle.m_p = place(s.center);
            circle.m_radius = s.radius;
            fd.shape = &circle;
            f = b.body->CreateFixture(&fd);
        } else if (s.kind == Shape2D::Kind::Polygon) {
            if (!usablePolygon(s.points)) continue;
            b2Vec2 pts[b2_maxPolygonVertices];
            for (std::size_t i = 0; i < s.points.size(); ++i) pts[i] = place(s.points[i]);
            b2PolygonShape poly;
            poly.Set(pts, static_cast<int32>(s.points.size()));
            fd.shape = &poly;
            f = b.body->CreateFixture(&fd);
        } else {
            if (s.points.size() < 2 || glm::length(s.points[1] - s.points[0]) < b2_linearSlop) continue;
            b2EdgeShape edge;
            edge.SetTwoSided(place(s.points[0]), place(s.points[1]));
            fd.shape = &edge;
            f = b.body->CreateFixture(&fd);
        }
        if (f) {
            b.fixtures.push_back(f);
            area += shapeArea(s);
        }
    }
    b.area = area;
    // Has to come after the build, since releaseFixtures() above set the mark. A collider whose
    // pieces were all skipped also ends clean, with a body, and is not rebuilt on every sync.
    c.clearDirty();
    if (owner) owner->applyMass();
}

// Goes from cheap to costly: an unchanged signature ends the work, a moved static body is only
// repositioned, and fixtures are rebuilt only for a dirty mark, a new owner, a new scale or a
// shift relative to the owner.
void World::syncCollider(Collider2D& c) {
    Rigidbody2D* owner = ownerOf(c);
    auto& b = c.built();
    if (c.dirty() || !b.body || b.owner != owner) {
        rebuild(c, owner);
        return;
    }
    std::size_t sig = chainSignature(c.transform());
    if (sig == b.signature) return;
    b.signature = sig;
    Pose2D pose = worldPoseOf(c.transform());
    glm::vec2 scale = worldScaleOf(c.transform());
    if (std::abs(scale.x - b.scale.x) > kScaleSlack || std::abs(scale.y - b.scale.y) > kScaleSlack) {
        rebuild(c, owner);
        return;
    }
    if (owner) {
        b2Vec2 bp = b.body->GetPosition();
        float ba = b.body->GetAngle();
        glm::vec2 rel = rotate(pose.position - glm::vec2(bp.x, bp.y), -ba);
        float relAngle = wrapAngle(pose.angle - ba);
        // Compared with the pose at build time, not at the last sync, so small moves add up: two
        // shifts of 0.00006 pass the first time and rebuild the second. Wrapping keeps 3.14159 and
        // -3.14159 from counting as a full turn apart.
        if (glm::length(rel - b.relPosition) > kPoseSlack || std::abs(wrapAngle(relAngle - b.relAngle)) > kPoseSlack)
            rebuild(c, owner);
        return;
    }
    b2Vec2 cur = b.body->GetPosition();
    if (std::abs(cur.x - pose.position.x) > 0.0f || std::abs(cur.y - pose.position.y) > 0.0f ||
        b.body->GetAngle() != pose.angle)
        b.body->SetTransform(toB2(pose.position), pose.angle);
}

// Bodies go first because collider poses are measured against them; a stale body would make its
// children look moved. During a step it does nothing, as Box2D is locked then.
void World::sync() {
    if (stepping_) return;
    for (auto* rb : bodies_) rb->pullTransform();
    for (auto* c : colliders_) syncCollider(*c);
}

void World::step(float dt) {
    if (stepping_ || dt <= 0.0f) return;
    sync();
    for (auto* rb : bodies_) rb->prepareStep(dt);
    stepping_ = true;
    world_->Step(dt, velocityIterations, positionIterations);
    // Cleared before finishStep() and the handlers, so a sync requested from them takes effect.
    stepping_ = false;
    // Copies: a transform write never changes the lists, but be safe against re-entry.
    auto bodies = bodies_;
    for (auto* rb : bodies) rb->finishStep();
    dispatchContacts();
}

// Finds the table entry for a contact's two colliders, ordered by address so that it does not
// matter which fixture is A. The entry shares ownership of both colliders and their objects, so an
// exit can be delivered after they are destroyed and their addresses are not reused meanwhile.
World::Pair* World::pairOf(b2Contact* contact, bool create) {
    Collider2D* ca = colliderOf(contact->GetFixtureA());
    Collider2D* cb = colliderOf(contact->GetFixtureB());
    if (!ca || !cb || ca == cb) return nullptr;
    auto key = ca < cb ? std::make_pair(ca, cb) : std::make_pair(cb, ca);
    auto it = pairs_.find(key);
    if (it != pairs_.end()) return &it->second;
    if (!create) return nullptr;
    Pair p;
    p.a = sharedCollider(key.first);
    p.b = sharedCollider(key.second);
    p.ga = p.a->gameObject().shared_from_this();
    p.gb = p.b->gameObject().shared_from_this();
    return &pairs_.emplace(key, std::move(p)).first->second;
}

// Counts fixture contacts, not colliders. If two pieces of one collider rest on a floor the count
// is 2, and lifting one leaves 1, still touching.
void World::BeginContact(b2Contact* contact) {
    if (Pair* p = pairOf(contact, true)) ++p->count;
}

void World::EndContact(b2Contact* contact) {
    if (Pair* p = pairOf(contact, false)) p->count = std::max(0, p->count - 1);
}

// Box2D calls this for touching, non-sensor contacts before solving them, so the velocities are
// those from before the bounce. The stored points and velocity remain for a later exit event.
void World::PreSolve(b2Contact* contact, const b2Manifold*) {
    Pair* p = pairOf(contact, false);
    if (!p) return;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    // Box2D's normal points from fixture A to fixture B; ours, as seen by the pair's first
    // collider, from the second towards it.
    bool aFirst = colliderOf(contact->GetFixtureA()) == p->a.get();
    glm::vec2 n(wm.normal.x, wm.normal.y);
    if (aFirst) n = -n;
    p->points.clear();
    glm::vec2 rel(0.0f);
    int count = contact->GetManifold()->pointCount;
    b2Body* bodyA = contact->GetFixtureA()->GetBody();
    b2Body* bodyB = contact->GetFixtureB()->GetBody();
    for (int i = 0; i < count; ++i) {
        p->points.push_back({{wm.points[i].x, wm.points[i].y}, n, wm.separations[i]});
        b2Vec2 va = bodyA->GetLinearVelocityFromWorldPoint(wm.points[i]);
        b2Vec2 vb = bodyB->GetLinearVelocityFromWorldPoint(wm.points[i]);
        glm::vec2 d(vb.x - va.x, vb.y - va.y);  // B relative to A
        rel += aFirst ? d : -d;
    }
    // The mean over the contact points of the second collider's velocity relative to the first. If
    // the first is still and the second falls at 5, this is (0, -5).
    if (count > 0) p->relativeVelocity = rel / static_cast<float>(count);
}

// Only the row of fixture a is read, and Box2D picks the fixture order, so layerMatrix must be
// kept symmetric. Box2D asks when a contact is created or refiltered, not every step, so a matrix
// change does not by itself end standing contacts.
bool World::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    if (!b2ContactFilter::ShouldCollide(a, b)) return false;
    Collider2D* ca = colliderOf(a);
    Collider2D* cb = colliderOf(b);
    if (!ca || !cb) return true;
    // Keeps the row index and the shift within 32 bits: layer 40 is treated as 31.
    int la = std::clamp(ca->gameObject().layer(), 0, 31);
    int lb = std::clamp(cb->gameObject().layer(), 0, 31);
    return ((layerMatrix[la] >> lb) & 1u) != 0;
}

// Uses the live contact count, which can be ahead of the enter and exit events handlers have
// received.
bool World::touching(const Collider2D* a, const Collider2D* b) const {
    auto key = a < b ? std::make_pair(const_cast<Collider2D*>(a), const_cast<Collider2D*>(b))
                     : std::make_pair(const_cast<Collider2D*>(b), const_cast<Collider2D*>(a));
    auto it = pairs_.find(key);
    return it != pairs_.end() && it->second.count > 0;
}

namespace {
enum class Phase { Enter, Stay, Exit };

// A snapshot with its own shares of the objects, so delivery does not depend on the pair still
// being in the table.
struct ContactEvent {
    Phase phase;
    bool trigger;
    std::shared_ptr<Collider2D> a, b;
    std::shared_ptr<GameObject> ga, gb;
    std::vector<ContactPoint2D> points;
    glm::vec2 relativeVelocity{0.0f};
};

// Calls f on the handlers of the collider's own object, then on those of its rigidbody's object if
// that is a different one, so no handler is called twice for one side.
template <class F>
void forEachHandler(Collider2D& own, F&& f) {
    GameObject* objects[2] = {&own.gameObject(), nullptr};
    if (Rigidbody2D* rb = own.attachedRigidbody(); rb && &rb->gameObject() != objects[0]) objects[1] = &rb->gameObject();
    for (GameObject* g : objects) {
        if (!g || g->isDestroyed()) continue;
        // Walks a copy, since a handler may add or remove components; the destroyed check is
        // repeated before each call for the same reason.
        auto comps = g->components();
        for (auto& c : comps) {
            if (c->isDestroyed()) continue;
            if (auto* h = dynamic_cast<ContactHandler2D*>(c.get())) f(*h);
        }
    }
}

// Tells one side about the other. A destroyed receiver is skipped, but a destroyed other is still
// passed on, so the survivor gets its exit.
void deliverSide(const ContactEvent& e, bool firstSide) {
    Collider2D& own = firstSide ? *e.a : *e.b;
    Collider2D& other = firstSide ? *e.b : *e.a;
    if (own.isDestroyed()) return;
    if (e.trigger) {
        forEachHandler(own, [&](ContactHandler2D& h) {
            switch (e.phase) {
                case Phase::Enter: h.onTriggerEnter2D(other); break;
                case Phase::Stay: h.onTriggerStay2D(other); break;
                case Phase::Exit: h.onTriggerExit2D(other); break;
            }
        });
        return;
    }
    Collision2D col;
    col.collider = &other;
    col.otherCollider = &own;
    col.rigidbody = other.isDestroyed() ? nullptr : other.attachedRigidbody();
    col.gameObject = &other.gameObject();
    // Stored as second relative to first; negating it gives each side the other's velocity
    // relative to itself. The normals are flipped for the same reason.
    col.relativeVelocity = firstSide ? e.relativeVelocity : -e.relativeVelocity;
    col.contacts = e.points;
    if (!firstSide)
        for (auto& p : col.contacts) p.normal = -p.normal;
    forEachHandler(own, [&](ContactHandler2D& h) {
        switch (e.phase) {
            case Phase::Enter: h.onCollisionEnter2D(col); break;
            case Phase::Stay: h.onCollisionStay2D(col); break;
            case Phase::Exit: h.onCollisionExit2D(col); break;
        }
    });
}
}  // namespace

// Works in two passes, because a handler that removes a collider changes the pair table through
// EndContact. A contact lasting three dispatches gives enter, stay, stay, and the next one gives
// exit. One that begins and ends between two dispatches gives no event.
void World::dispatchContacts() {
    std::vector<ContactEvent> events;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& p = it->second;
        bool alive = !p.a->isDestroyed() && !p.b->isDestroyed() && p.a->built().body && p.b->built().body;
        bool now = p.count > 0 && alive;
        bool trigger = p.a->isTrigger() || p.b->isTrigger();
        auto push = [&](Phase phase, bool trig) {
            events.push_back({phase, trig, p.a, p.b, p.ga, p.gb, p.points, p.relativeVelocity});
        };
        if (now && !p.touching) {
            push(Phase::Enter, trigger);
        } else if (now && p.touching) {
            // A collider switched between solid and trigger while touching gets an exit of the old
            // kind and an enter of the new, so the calls stay matched.
            if (trigger != p.wasTrigger) {
                push(Phase::Exit, p.wasTrigger);
                push(Phase::Enter, trigger);
            } else {
                push(Phase::Stay, trigger);
            }
        } else if (!now && p.touching) {
            push(Phase::Exit, p.wasTrigger);
        }
        p.touching = now;
        p.wasTrigger = trigger;
        // A pair with a destroyed or unbuilt collider is dropped even if its count is above zero,
        // which releases the shared ownership. A late EndContact then finds no entry and does not
        // create one.
        if (!now && p.count == 0)
            it = pairs_.erase(it);
        else if (!alive)
            it = pairs_.erase(it);
        else
            ++it;
    }
    for (const auto& e : events) {
        deliverSide(e, true);
        deliverSide(e, false);
    }
}

}  // namespace engine::physics
