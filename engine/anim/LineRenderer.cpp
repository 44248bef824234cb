/*
 * Keeps a list of points with width, colour and texture settings, and draws them as a strip of
 * quads turned towards the camera. The setters store a value and then call changed(). worldPoints
 * gives the points in world space, with the loop closed, and length, bounds and submit all start
 * from it. The strip is rebuilt from those points on each submit, as its sides depend on the view
 * direction.
 */
#include "engine/anim/LineRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

void LineRenderer::setPositionCount(int n) {
    // New points copy the last one, so a longer line keeps its shape until they are placed. A
    // negative count empties the list.
    points_.resize(static_cast<std::size_t>(std::max(0, n)), points_.empty() ? glm::vec3(0.0f) : points_.back());
    changed();
}

glm::vec3 LineRenderer::position(int i) const {
    if (i < 0 || i >= positionCount()) return glm::vec3(0.0f);
    return points_[static_cast<std::size_t>(i)];
}

// An index out of range is ignored, so the list must first be grown with setPositionCount or
// addPosition.
void LineRenderer::setPosition(int i, glm::vec3 p) {
    if (i < 0 || i >= positionCount()) return;
    points_[static_cast<std::size_t>(i)] = p;
    changed();
}

void LineRenderer::setPositions(std::vector<glm::vec3> points) {
    points_ = std::move(points);
    changed();
}

void LineRenderer::addPosition(glm::vec3 p) {
    points_.push_back(p);
    changed();
}

void LineRenderer::setUseWorldSpace(bool on) {
    worldSpace_ = on;
    changed();
}

void LineRenderer::setLoop(bool on) {
    loop_ = on;
    changed();
}

void LineRenderer::setWidthCurve(AnimationCurve c) {
    width_ = std::move(c);
    changed();
}

void LineRenderer::setWidthMultiplier(float m) {
    widthMultiplier_ = std::max(0.0f, m);
    changed();
}

void LineRenderer::setWidth(float start, float end) {
    // The multiplier goes back to 1 so that start and end are the real widths; to scale them, set
    // the multiplier afterwards.
    widthMultiplier_ = 1.0f;
    width_ = AnimationCurve::linear(0.0f, start, 1.0f, end);
    changed();
}

void LineRenderer::setColorGradient(Gradient g) {
    gradient_ = std::move(g);
    changed();
}

void LineRenderer::setTexture(TexturePtr t) {
    texture_ = std::move(t);
    changed();
}

void LineRenderer::smooth(float factor) {
    if (points_.size() < 3) return;
    factor = std::clamp(factor, 0.0f, 1.0f);
    // Results go to a copy so that each point is averaged with its neighbours' old places. Heights
    // 0, 2, 0 with factor 0.5 become 0, 1, 0; the first and last points stay put, even in a loop.
    std::vector<glm::vec3> out = points_;
    for (std::size_t i = 1; i + 1 < points_.size(); ++i) {
        glm::vec3 mid = (points_[i - 1] + points_[i + 1]) * 0.5f;
        out[i] = points_[i] + (mid - points_[i]) * factor;
    }
    points_ = std::move(out);
    changed();
}

// Drops points that lie within tolerance of the line between kept neighbours, measured in the
// units the points are stored in. The ends are kept, so fewer than three points leave nothing to
// remove.
void LineRenderer::simplify(float tolerance) {
    if (points_.size() < 3) return;
    std::vector<bool> keep(points_.size(), false);
    keep.front() = keep.back() = true;
    // Ramer-Douglas-Peucker over index ranges.
    std::vector<std::pair<std::size_t, std::size_t>> todo{{0, points_.size() - 1}};
    while (!todo.empty()) {
        auto [a, b] = todo.back();
        todo.pop_back();
        float worst = 0.0f;
        std::size_t at = a;
        glm::vec3 ab = points_[b] - points_[a];
        float len2 = glm::dot(ab, ab);
        for (std::size_t i = a + 1; i < b; ++i) {
            glm::vec3 ap = points_[i] - points_[a];
            // Distance to the line through both ends, found by taking away the part of ap along
            // ab. When the ends coincide there is no direction, and the distance to that point is
            // used.
            float d = len2 > 0.0f ? glm::length(ap - ab * (glm::dot(ap, ab) / len2)) : glm::length(ap);
            if (d > worst) worst = d, at = i;
        }
        // The farthest point is kept and splits the range. With a tolerance of zero or more it
        // lies strictly between a and b, so both parts shrink and the list runs empty.
        if (worst > tolerance) {
            keep[at] = true;
            todo.push_back({a, at});
            todo.push_back({at, b});
        }
    }
    std::vector<glm::vec3> out;
    for (std::size_t i = 0; i < points_.size(); ++i)
        if (keep[i]) out.push_back(points_[i]);
    points_ = std::move(out);
    changed();
}

std::vector<glm::vec3> LineRenderer::worldPoints() const {
    std::vector<glm::vec3> pts = points_;
    if (!worldSpace_) {
        glm::mat4 m = transform().localToWorldMatrix();
        for (auto& p : pts) p = glm::vec3(m * glm::vec4(p, 1.0f));
    }
    // Closing adds a copy of the first point, so callers see one more point than positionCount().
    // Two points would only retrace the same segment, so they stay open.
    if (loop_ && pts.size() > 2) pts.push_back(pts.front());
    return pts;
}

float LineRenderer::length() const {
    auto pts = worldPoints();
    float len = 0.0f;
    for (std::size_t i = 1; i < pts.size(); ++i) len += glm::length(pts[i] - pts[i - 1]);
    return len;
}

Bounds LineRenderer::bounds() const {
    auto pts = worldPoints();
    // Without points there is no smallest or largest corner to take, so the box sits at the
    // object's own position.
    if (pts.empty()) return {transform().position(), {}};
    glm::vec3 lo = pts.front(), hi = pts.front();
    for (const auto& p : pts) lo = glm::min(lo, p), hi = glm::max(hi, p);
    float pad = 0.0f;
    // Half the width lies on each side of the line, so the box grows by half of the widest key in
    // every direction.
    for (const auto& k : width_.keys()) pad = std::max(pad, std::abs(k.value) * widthMultiplier_ * 0.5f);
    return Bounds::fromMinMax(lo - glm::vec3(pad), hi + glm::vec3(pad));
}

void LineRenderer::submit(RenderContext& ctx) {
    auto pts = worldPoints();
    if (pts.size() < 2) return;
    const std::size_t n = pts.size();
    std::vector<float> along(n, 0.0f);
    // Distance, not point index, sets the place along the line. Segments of length 1 and 3 put the
    // middle point at 0.25, so width, colour and texture do not bunch up where points are close.
    for (std::size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::length(pts[i] - pts[i - 1]);
    const float total = along.back();
    // All points coincide, and the shares below would divide by zero.
    if (total <= 0.0f) return;
    glm::vec3 facing = ctx.view.forward();
    // The side of the line at each point: across the mean direction of its two segments, as seen
    // by the camera, lengthened at corners so the strip keeps its width (within reason).
    auto sideAt = [&](std::size_t i) {
        glm::vec3 dirIn = i > 0 ? pts[i] - pts[i - 1] : pts[1] - pts[0];
        glm::vec3 dirOut = i + 1 < n ? pts[i + 1] - pts[i] : pts[n - 1] - pts[n - 2];
        auto across = [&](glm::vec3 d) {
            glm::vec3 s = glm::cross(facing, d);
            float l = glm::length(s);
            // A segment seen end-on, or one without length, has no sideways direction; zero stands
            // in for a division by almost nothing.
            return l > 1e-8f ? s / l : glm::vec3(0.0f);
        };
        glm::vec3 a = across(dirIn), b = across(dirOut);
        glm::vec3 mean = a + b;
        float l = glm::length(mean);
        // The two sides cancel when the line turns straight back, so the outgoing side is used
        // alone.
        if (l < 1e-6f) return b;
        mean /= l;
        // c is the cosine of half the turn. A right angle gives about 0.707 and a side about 1.41
        // times as long; the floor of 0.5 limits sharper turns to twice the length.
        float c = glm::dot(mean, b);
        return mean / std::max(c, 0.5f);
    };
    scratch_.clear();
    scratch_.reserve((n - 1) * 4);
    glm::vec3 prevSide = sideAt(0);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        float t0 = along[i] / total, t1 = along[i + 1] / total;
        glm::vec3 s0 = i == 0 ? prevSide : sideAt(i);
        glm::vec3 s1 = sideAt(i + 1);
        // Width and colour are sampled at the points only, so a key that falls between two distant
        // points has no effect of its own; add points there to show it.
        float w0 = width_.evaluate(t0) * widthMultiplier_ * 0.5f;
        float w1 = width_.evaluate(t1) * widthMultiplier_ * 0.5f;
        Color32 c0 = gradient_.evaluate(t0).toColor32();
        Color32 c1 = gradient_.evaluate(t1).toColor32();
        // The four corners go round the quad. Its far side is the next quad's near side, from the
        // same sideAt, so the strip has no gaps at corners.
        scratch_.push_back({pts[i] - s0 * w0, {t0, 0.0f}, c0, {}});
        scratch_.push_back({pts[i] + s0 * w0, {t0, 1.0f}, c0, {}});
        scratch_.push_back({pts[i + 1] + s1 * w1, {t1, 1.0f}, c1, {}});
        scratch_.push_back({pts[i + 1] - s1 * w1, {t1, 0.0f}, c1, {}});
    }
    ctx.queue.submit(sortKey(ctx.view), baseState(), texture_, scratch_.data(), scratch_.size() / 4);
}

}  // namespace engine
