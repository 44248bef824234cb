#pragma once
// 2D colliders: the shapes of a rigid body, or standing still on their own when no body is on
// their object or above it. Sizes are in the object's local units and follow its scale. A trigger
// reports overlaps and blocks nothing; it can be switched either way while running.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

class b2Body;
class b2Fixture;

namespace engine {

class Rigidbody2D;

// A convex primitive in the collider's own frame (offset and scale applied, rotation not).
struct Shape2D {
    enum class Kind { Circle, Polygon, Edge };
    Kind kind = Kind::Polygon;
    std::vector<glm::vec2> points;  // polygon (convex, at most 8) or edge (2)
    glm::vec2 center{0.0f};         // circle
    float radius = 0.0f;            // circle
};

class Collider2D : public Component {
public:
    bool isTrigger() const { return trigger_; }
    void setIsTrigger(bool trigger);
    glm::vec2 offset() const { return offset_; }
    void setOffset(glm::vec2 offset);
    float friction() const { return friction_; }
    void setFriction(float f);
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);
    float density() const { return density_; }  // used by bodies with auto mass
    void setDensity(float d);

    // The body this collider is a shape of; none for a collider that stands on its own.
    Rigidbody2D* attachedRigidbody() const;
    // The world box around it (empty when it is not in the world).
    Rect bounds() const;
    bool overlapPoint(glm::vec2 worldPoint) const;
    bool isTouching(const Collider2D& other) const;
    // Area in world units (what ties between equally deep colliders are settled by).
    float worldArea() const;
    // The world z of its object: queries answer the lowest first.
    float depth() const;

    // --- engine ---
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // The shapes at the given lossy scale, in the collider's frame.
    virtual void collectShapes(glm::vec2 scale, std::vector<Shape2D>& out) const = 0;
    // Rebuilt at the next physics sync.
    void markDirty() { dirty_ = true; }

    struct Built {
        b2Body* body = nullptr;         // what the fixtures hang on
        Rigidbody2D* owner = nullptr;   // none: body is the collider's own static body
        bool ownBody = false;
        std::vector<b2Fixture*> fixtures;
        glm::vec2 relPosition{0.0f};    // pose in the body's frame when built
        float relAngle = 0.0f;
        glm::vec2 scale{1.0f};
        std::size_t signature = 0;      // transform chain when last looked at
        float area = 0.0f;
    };
    Built& built() { return built_; }
    const Built& built() const { return built_; }
    bool dirty() const { return dirty_; }
    void clearDirty() { dirty_ = false; }
    // Order of entering the world: the last tie-breaker of queries (the newest first).
    std::uint64_t serial() const { return serial_; }

protected:
    bool trigger_ = false;
    glm::vec2 offset_{0.0f};
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
    float density_ = 1.0f;

private:
    bool registered_ = false;
    bool dirty_ = true;
    std::uint64_t serial_ = 0;
    Built built_;
};

class Renderer;

// Made without a size, a box takes the size of what its object draws (a sprite, a world text, any
// renderer's bounds) when it first enters the world, as colliders added to drawn tiles expect;
// 1 x 1 when the object draws nothing.
class BoxCollider2D : public Collider2D {
public:
    BoxCollider2D() = default;
    explicit BoxCollider2D(glm::vec2 size) : size_(size), autoFit_(false) {}
    glm::vec2 size() const { return size_; }
    void setSize(glm::vec2 size);
    // Size and offset fitted to a box in the object's local space.
    void fitTo(const Rect& localBounds);
    // Fitted to what a renderer draws now (its sprite or text box on this object, else its world
    // bounds brought into this object's space). Text lays itself out first.
    void fitToRenderer(Renderer& renderer);
    void onEnable() override;
    void collectShapes(glm::vec2 scale, std::vector<Shape2D>& out) const override;

private:
    glm::vec2 size_{1.0f};
    bool autoFit_ = true;
};

class CircleCollider2D : public Collider2D {
public:
    CircleCollider2D() = default;
    explicit CircleCollider2D(float radius) : radius_(radius) {}
    float radius() const { return radius_; }
    void setRadius(float r);
    void collectShapes(glm::vec2 scale, std::vector<Shape2D>& out) const override;

private:
    float radius_ = 0.5f;
};

enum class CapsuleDirection2D { Vertical, Horizontal };

class CapsuleCollider2D : public Collider2D {
public:
    CapsuleCollider2D() = default;
    explicit CapsuleCollider2D(glm::vec2 size, CapsuleDirection2D d = CapsuleDirection2D::Vertical)
        : size_(size), direction_(d) {}
    glm::vec2 size() const { return size_; }
    void setSize(glm::vec2 size);
    CapsuleDirection2D direction() const { return direction_; }
    void setDirection(CapsuleDirection2D d);
    void collectShapes(glm::vec2 scale, std::vector<Shape2D>& out) const override;

private:
    glm::vec2 size_{0.5f, 1.0f};
    CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

// Any simple polygon (concave too: it is cut into triangles); several paths for shapes in parts.
class PolygonCollider2D : public Collider2D {
public:
    PolygonCollider2D();  // a unit box until given points
    explicit PolygonCollider2D(std::vector<glm::vec2> points);
    int pathCount() const { return static_cast<int>(paths_.size()); }
    const std::vector<glm::vec2>& path(int i) const { return paths_.at(static_cast<std::size_t>(i)); }
    void setPath(int index, std::vector<glm::vec2> points);
    void setPathCount(int n);
    const std::vector<glm::vec2>& points() const { return path(0); }
    void setPoints(std::vector<glm::vec2> points) { setPath(0, std::move(points)); }
    void collectShapes(glm::vec2 scale, std::vector<Shape2D>& out) const override;

private:
    std::vector<std::vector<glm::vec2>> paths_;
};

// A chain of line segments (ground, walls); it holds no inside, so points never overlap it.
class EdgeCollider2D : public Collider2D {
public:
    EdgeCollider2D();
    explicit EdgeCollider2D(std::vector<glm::vec2> points) : points_(std::move(points)) {}
    const std::vector<glm::vec2>& points() const { return points_; }
    void setPoints(std::vector<glm::vec2> points);
    void collectShapes(glm::vec2 scale, std::vector<Shape2D>& out) const override;

private:
    std::vector<glm::vec2> points_;
};

}  // namespace engine
