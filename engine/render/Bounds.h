/*
 * Answers containment and overlap questions by working out the box's two corners afresh each time.
 * Borders count as inside, so boxes that merely touch intersect.
 */
#pragma once
// An axis-aligned box in world space, given by its centre and half size.
#include <algorithm>

#include <glm/glm.hpp>

namespace engine {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    // lo must not exceed hi on any axis; otherwise an extent turns negative and contains fails for
    // every point.
    static Bounds fromMinMax(const glm::vec3& lo, const glm::vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }
    bool contains(const glm::vec3& p) const {
        glm::vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // Ignores z: what a 2D pick asks.
    bool contains2D(const glm::vec2& p) const {
        glm::vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
    }
    // From -1..1 on an axis, adding 3 gives -1..3, so centre 1 and extent 2. A default box is a
    // point at the origin, which therefore stays inside as it grows.
    void encapsulate(const glm::vec3& p) { *this = fromMinMax(glm::min(min(), p), glm::max(max(), p)); }
    bool intersects(const Bounds& o) const {
        glm::vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    bool operator==(const Bounds&) const = default;
};

}  // namespace engine
