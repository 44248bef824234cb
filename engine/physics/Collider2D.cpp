/*
 * Turns collider settings into the convex primitives that the physics world builds fixtures from.
 * Enabling registers a collider with the world. Changes of shape, offset or density only mark it
 * dirty for the next sync, while friction, bounciness and the trigger flag go straight to the live
 * fixtures. Each collectShapes() applies offset and scale but not rotation, and appends to the
 * caller's list. Geometry questions sync the world first, so that they see the rebuilt fixtures.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/Triangulate.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace engine {

using physics::World;

// Each entry into the world takes a fresh serial, so a collider that is switched off and on again
// counts as the newest when queries break ties.
void Collider2D::onEnable() {
    if (registered_) return;
    static std::uint64_t nextSerial = 1;
    serial_ = nextSerial++;
    registered_ = true;
    World::get().addCollider(this);
}

// The registered_ check makes a second call harmless, which onDestroy() relies on when the
// collider was already disabled.
void Collider2D::onDisable() {
    if (!registered_) return;
    World::get().removeCollider(this);
    registered_ = false;
}

void Collider2D::onDestroy() { onDisable(); }

void Collider2D::setIsTrigger(bool trigger) {
    if (trigger == trigger_) return;
    trigger_ = trigger;
    // Switched in place, so a contact under way turns from one kind into the other. Whatever rests
    // on it must wake up to notice.
    for (b2Fixture* f : built_.fixtures) f->SetSensor(trigger);
    // Without a built body there is nothing to wake; the flag alone is kept until fixtures exist.
    if (built_.body) physics::wakeTouching(*built_.body);
}

// The offset is baked into the shape points, so it cannot be changed on a live fixture and needs a
// rebuild.
void Collider2D::setOffset(glm::vec2 offset) {
    offset_ = offset;
    markDirty();
}

void Collider2D::setFriction(float f) {
    friction_ = std::max(0.0f, f);
    for (b2Fixture* fx : built_.fixtures) fx->SetFriction(friction_);
}

void Collider2D::setBounciness(float b) {
    bounciness_ = std::clamp(b, 0.0f, 1.0f);
    for (b2Fixture* fx : built_.fixtures) fx->SetRestitution(bounciness_);
}

void Collider2D::setDensity(float d) {
    density_ = std::max(0.0f, d);
    markDirty();
}

// A clean, built collider answers from its cached owner, which is null when it stands on its own
// static body. Before the first build, or while dirty, the owner is looked up instead: the nearest
// object upwards, starting with its own, whose Rigidbody2D already has a Box2D body.
Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (isDestroyed() || !registered_) return nullptr;
    if (!dirty_ && built_.body) return built_.owner;
    for (GameObject* g = &gameObject(); g; g = g->parent())
        for (auto* rb : g->getAll<Rigidbody2D>())
            if (rb->body()) return rb;
    return nullptr;
}

Rect Collider2D::bounds() const {
    if (!registered_) return {};
    World::get().sync();
    if (built_.fixtures.empty()) return {};
    // Starts inside out, so the first fixture's box replaces both corners.
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (b2Fixture* f : built_.fixtures) {
        // Box2D pads polygons with a thin skin; the bounds are the shape's own.
        float skin = f->GetType() == b2Shape::e_polygon ? b2_polygonRadius : 0.0f;
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB a;
            f->GetShape()->ComputeAABB(&a, built_.body->GetTransform(), i);
            lo = glm::min(lo, glm::vec2(a.lowerBound.x + skin, a.lowerBound.y + skin));
            hi = glm::max(hi, glm::vec2(a.upperBound.x - skin, a.upperBound.y - skin));
        }
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// True when any fixture contains the point. Box2D edge shapes contain no point, so an edge
// collider answers false.
bool Collider2D::overlapPoint(glm::vec2 p) const {
    if (!registered_) return false;
    World::get().sync();
    for (b2Fixture* f : built_.fixtures)
        if (f->TestPoint({p.x, p.y})) return true;
    return false;
}

bool Collider2D::isTouching(const Collider2D& other) const { return World::get().touching(this, &other); }

// Reads the area stored in the built data without syncing; it is 0 until a value has been stored
// there.
float Collider2D::worldArea() const { return built_.area; }

float Collider2D::depth() const { return transform().position().z; }

// --- box ---

void BoxCollider2D::setSize(glm::vec2 size) {
    size_ = glm::abs(size);
    autoFit_ = false;
    markDirty();
}

// Replaces the offset as well as the size, and ends auto-fitting so that a later onEnable() keeps
// this box.
void BoxCollider2D::fitTo(const Rect& localBounds) {
    size_ = {std::abs(localBounds.width), std::abs(localBounds.height)};
    offset_ = localBounds.center();
    autoFit_ = false;
    markDirty();
}

// For a sprite or text on the same object the local box is used directly, so rotation does not
// inflate it. Otherwise the four corners of the world bounds are brought into local space and
// boxed again. With the object turned 45 degrees at scale 1, a 2 x 2 world box gives a local box
// of about 2.83 x 2.83.
void BoxCollider2D::fitToRenderer(Renderer& r) {
    if (&r.gameObject() == &gameObject()) {
        if (auto* sr = dynamic_cast<SpriteRenderer*>(&r); sr && sr->sprite()) {
            glm::vec2 lo = sr->sprite()->localMin(), size = sr->sprite()->size();
            fitTo({lo.x, lo.y, size.x, size.y});
            return;
        }
        if (auto* text = dynamic_cast<WorldText*>(&r)) {
            fitTo(text->textBounds());
            return;
        }
    }
    Bounds b = r.bounds();
    glm::vec3 lo = b.min(), hi = b.max();
    glm::vec2 mn(1e30f), mx(-1e30f);
    for (glm::vec3 corner : {glm::vec3(lo.x, lo.y, b.center.z), glm::vec3(hi.x, lo.y, b.center.z),
                             glm::vec3(hi.x, hi.y, b.center.z), glm::vec3(lo.x, hi.y, b.center.z)}) {
        glm::vec3 l = transform().inverseTransformPoint(corner);
        mn = glm::min(mn, glm::vec2(l));
        mx = glm::max(mx, glm::vec2(l));
    }
    fitTo({mn.x, mn.y, mx.x - mn.x, mx.y - mn.y});
}

// The fit must come before the base call, so that the collider enters the world at its final size.
// It is tried once: with no renderer at that moment the box keeps its default size, and a renderer
// added later does not change it.
void BoxCollider2D::onEnable() {
    if (autoFit_) {
        autoFit_ = false;
        if (auto* r = gameObject().get<Renderer>()) fitToRenderer(*r);
    }
    Collider2D::onEnable();
}

void BoxCollider2D::collectShapes(glm::vec2 scale, std::vector<Shape2D>& out) const {
    glm::vec2 c = offset_ * scale;
    // The absolute value keeps the corners counter-clockwise under a mirrored scale. Size (2, 1),
    // offset (1, 0) and scale (-3, 2) give centre (-3, 0) and half size (3, 1), so x runs from -6
    // to 0.
    glm::vec2 h = glm::abs(size_ * scale) * 0.5f;
    Shape2D s;
    s.kind = Shape2D::Kind::Polygon;
    s.points = {{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}, {c.x - h.x, c.y + h.y}};
    out.push_back(std::move(s));
}

// --- circle ---

void CircleCollider2D::setRadius(float r) {
    radius_ = std::abs(r);
    markDirty();
}

void CircleCollider2D::collectShapes(glm::vec2 scale, std::vector<Shape2D>& out) const {
    Shape2D s;
    s.kind = Shape2D::Kind::Circle;
    s.center = offset_ * scale;
    // A circle cannot become an ellipse, so the larger axis scale wins: radius 0.5 at scale (2, 3)
    // becomes 1.5.
    s.radius = radius_ * std::max(std::abs(scale.x), std::abs(scale.y));
    out.push_back(std::move(s));
}

// --- capsule ---

void CapsuleCollider2D::setSize(glm::vec2 size) {
    size_ = glm::abs(size);
    markDirty();
}

void CapsuleCollider2D::setDirection(CapsuleDirection2D d) {
    direction_ = d;
    markDirty();
}

// Builds a box with a circle at each end. The default vertical 0.5 x 1 capsule gives r = 0.25 and
// half = 0.25: a 0.5 x 0.5 box and circles 0.25 below and above the centre. When the length does
// not exceed the width, half is 0 and one circle as wide as the capsule remains.
void CapsuleCollider2D::collectShapes(glm::vec2 scale, std::vector<Shape2D>& out) const {
    glm::vec2 c = offset_ * scale;
    glm::vec2 size = glm::abs(size_ * scale);
    bool vertical = direction_ == CapsuleDirection2D::Vertical;
    float across = vertical ? size.x : size.y;
    float along = vertical ? size.y : size.x;
    float r = across * 0.5f;
    float half = std::max(0.0f, along * 0.5f - r);  // from the centre to each end's circle
    glm::vec2 axis = vertical ? glm::vec2(0, 1) : glm::vec2(1, 0);
    glm::vec2 side = vertical ? glm::vec2(1, 0) : glm::vec2(0, 1);
    if (half > 0.0f) {
        Shape2D box;
        box.kind = Shape2D::Kind::Polygon;
        box.points = {c - axis * half - side * r, c - axis * half + side * r, c + axis * half + side * r,
                      c + axis * half - side * r};
        // With the axis along x the same corner formula runs clockwise; reversing it restores the
        // counter-clockwise order.
        if (!vertical) std::reverse(box.points.begin(), box.points.end());
        out.push_back(std::move(box));
    }
    for (float sign : {-1.0f, 1.0f}) {
        Shape2D end;
        end.kind = Shape2D::Kind::Circle;
        end.center = c + axis * (half * sign);
        end.radius = r;
        out.push_back(std::move(end));
        if (half <= 0.0f) break;  // a round capsule is one circle
    }
}

// --- polygon ---

PolygonCollider2D::PolygonCollider2D() { paths_.push_back({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}); }

PolygonCollider2D::PolygonCollider2D(std::vector<glm::vec2> points) { paths_.push_back(std::move(points)); }

// A negative index is ignored. An index past the end grows the list, and the paths in between stay
// empty, which collectShapes() skips.
void PolygonCollider2D::setPath(int index, std::vector<glm::vec2> points) {
    if (index < 0) return;
    if (static_cast<std::size_t>(index) >= paths_.size()) paths_.resize(static_cast<std::size_t>(index) + 1);
    paths_[static_cast<std::size_t>(index)] = std::move(points);
    markDirty();
}

void PolygonCollider2D::setPathCount(int n) {
    paths_.resize(static_cast<std::size_t>(std::max(0, n)));
    markDirty();
}

// Each path is filled on its own, so a path inside another adds overlapping pieces and cuts no
// hole. A path that yields no pieces is logged and skipped, and the others still take part.
void PolygonCollider2D::collectShapes(glm::vec2 scale, std::vector<Shape2D>& out) const {
    for (const auto& path : paths_) {
        if (path.size() < 3) continue;
        std::vector<glm::vec2> pts;
        pts.reserve(path.size());
        for (glm::vec2 p : path) pts.push_back((p + offset_) * scale);
        auto pieces = physics::convexPieces(std::move(pts));
        if (pieces.empty()) {
            error("PolygonCollider2D on '" + gameObject().name() + "': a path has no area or crosses itself");
            continue;
        }
        for (auto& piece : pieces) {
            Shape2D s;
            s.kind = Shape2D::Kind::Polygon;
            s.points = std::move(piece);
            out.push_back(std::move(s));
        }
    }
}

// --- edge ---

EdgeCollider2D::EdgeCollider2D() : points_{{-0.5f, 0.0f}, {0.5f, 0.0f}} {}

void EdgeCollider2D::setPoints(std::vector<glm::vec2> points) {
    points_ = std::move(points);
    markDirty();
}

void EdgeCollider2D::collectShapes(glm::vec2 scale, std::vector<Shape2D>& out) const {
    // Makes one segment per neighbouring pair and does not close the chain, so three points give
    // two segments. Writing i + 1 < size() also keeps an empty list from wrapping the unsigned
    // count.
    for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
        Shape2D s;
        s.kind = Shape2D::Kind::Edge;
        s.points = {(points_[i] + offset_) * scale, (points_[i + 1] + offset_) * scale};
        out.push_back(std::move(s));
    }
}

}  // namespace engine
