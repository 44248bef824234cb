/*
 * Turns a polygon outline into convex pieces. convexPieces cleans the corners, makes them run
 * anticlockwise and returns the outline whole if it is convex and small enough; otherwise it clips
 * ears into triangles and joins these greedily across shared edges. The geometric tests read the
 * sign of cross, which is why the winding is settled before they run. Corners are copied and never
 * recomputed, so shared edges can be matched by exact equality.
 */
#include "engine/physics/Triangulate.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {
// Twice the signed area of the triangle, positive when c lies left of a->b: (0,0), (1,0), (0,1)
// gives 1.
float cross(glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Expects an anticlockwise triangle. Points on its border count as inside.
bool inTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
}

// Drops repeated and collinear corners (they make zero-area ears).
void clean(std::vector<glm::vec2>& poly) {
    bool changed = true;
    while (changed && poly.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < poly.size() && poly.size() >= 3; ++i) {
            glm::vec2 a = poly[(i + poly.size() - 1) % poly.size()], b = poly[i], c = poly[(i + 1) % poly.size()];
            // The cross product divided by the length of a-c is b's distance from that line. The
            // floor avoids a division by zero when a and c coincide.
            float scale = std::max(1e-6f, glm::length(c - a));
            if (glm::length(b - a) < 1e-6f || std::abs(cross(a, b, c)) / scale < 1e-6f) {
                poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
                // Removing a corner changes its neighbours' angles, so the scan starts over.
                break;
            }
        }
    }
}
}  // namespace

// Shoelace sum; an anticlockwise unit square gives 2, an empty list 0.
float signedArea2(const std::vector<glm::vec2>& poly) {
    float a = 0.0f;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        glm::vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

// A straight corner has a cross product of zero and passes.
bool isConvex(const std::vector<glm::vec2>& poly) {
    if (poly.size() < 3) return false;
    for (std::size_t i = 0; i < poly.size(); ++i)
        if (cross(poly[i], poly[(i + 1) % poly.size()], poly[(i + 2) % poly.size()]) < 0.0f) return false;
    return true;
}

std::vector<std::vector<glm::vec2>> convexPieces(std::vector<glm::vec2> poly, int maxCorners) {
    std::vector<std::vector<glm::vec2>> out;
    clean(poly);
    if (poly.size() < 3) return out;
    if (signedArea2(poly) < 0.0f) std::reverse(poly.begin(), poly.end());
    if (isConvex(poly) && static_cast<int>(poly.size()) <= maxCorners) {
        out.push_back(poly);
        return out;
    }
    // Ear clipping into triangles...
    std::vector<std::vector<glm::vec2>> tris;
    std::vector<glm::vec2> rest = poly;
    // Each pass removes a corner or returns, so n - 3 passes suffice; the guard is only a
    // backstop.
    int guard = static_cast<int>(rest.size()) * static_cast<int>(rest.size()) + 8;
    while (rest.size() > 3 && guard-- > 0) {
        bool cut = false;
        const std::size_t n = rest.size();
        for (std::size_t i = 0; i < n; ++i) {
            glm::vec2 a = rest[(i + n - 1) % n], b = rest[i], c = rest[(i + 1) % n];
            if (cross(a, b, c) <= 0.0f) continue;  // a reflex corner is no ear
            bool empty = true;
            for (std::size_t j = 0; j < n && empty; ++j) {
                // The ear's own corners lie on its border and would count as inside.
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                if (inTriangle(rest[j], a, b, c)) empty = false;
            }
            if (!empty) continue;
            tris.push_back({a, b, c});
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
            break;
        }
        // Triangles already cut are discarded, so the caller gets no partial shape.
        if (!cut) return {};  // crosses itself
    }
    if (rest.size() == 3 && cross(rest[0], rest[1], rest[2]) > 0.0f) tris.push_back(rest);
    // ... then triangles that share an edge merged while the piece stays convex and small enough.
    std::vector<bool> used(tris.size(), false);
    for (std::size_t i = 0; i < tris.size(); ++i) {
        if (used[i]) continue;
        std::vector<glm::vec2> piece = tris[i];
        used[i] = true;
        bool grew = true;
        while (grew && static_cast<int>(piece.size()) < maxCorners) {
            // Each merge creates new edges, so the search restarts and may now accept a triangle
            // refused before.
            grew = false;
            for (std::size_t j = 0; j < tris.size() && !grew; ++j) {
                if (used[j]) continue;
                const auto& t = tris[j];
                // A shared edge runs p->q in the piece and q->p in the triangle.
                for (std::size_t e = 0; e < piece.size() && !grew; ++e) {
                    glm::vec2 p = piece[e], q = piece[(e + 1) % piece.size()];
                    for (int k = 0; k < 3; ++k) {
                        if (t[static_cast<std::size_t>(k)] == q && t[static_cast<std::size_t>((k + 1) % 3)] == p) {
                            std::vector<glm::vec2> merged = piece;
                            // The far corner goes between p and q: piece p, q, r and triangle q,
                            // p, s become p, s, q, r.
                            merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(e + 1),
                                          t[static_cast<std::size_t>((k + 2) % 3)]);
                            // A refused triangle stays unused and can join or start a later piece.
                            if (isConvex(merged)) {
                                piece = std::move(merged);
                                used[j] = true;
                                grew = true;
                            }
                            break;
                        }
                    }
                }
            }
        }
        out.push_back(std::move(piece));
    }
    return out;
}

}  // namespace engine::physics
