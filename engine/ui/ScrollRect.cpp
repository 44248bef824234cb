/*
 * Moves a content rectangle inside a view in answer to drags and the wheel, then lets it coast or
 * spring back. Input handlers place the content directly; lateUpdate applies inertia and the
 * elastic return, measures drag velocity and reports movement. They share view and content bounds,
 * both in the view's local space. updateBounds must run before calculateOffset or the normalized
 * positions use those bounds, and again after the content moves.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "engine/core/Time.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Maps a raw overshoot to the smaller one shown, with the same sign. It grows ever more slowly
// towards the view size: pulling 100 past the edge of a view 100 wide shows about 35.5.
float rubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    float s = overStretching < 0 ? -1.0f : 1.0f;
    return (1.0f - (1.0f / ((std::abs(overStretching) * 0.55f / viewSize) + 1.0f))) * viewSize * s;
}

// Critically damped spring towards target (the classic smooth damp).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor avoids a division by zero when the smoothing time is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // The step reached or passed the target, so it lands exactly there and the velocity becomes
    // zero instead of swinging back.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.0f;
    }
    return out;
}

}  // namespace

// Velocity, drag state, bounds and previous positions are left out, so a copy made in the middle
// of a drag does not inherit the motion.
ScrollRect::ScrollRect(const ScrollRect& o)
    : UiBehaviour(o),
      IInitializePotentialDragHandler(o),
      IBeginDragHandler(o),
      IDragHandler(o),
      IEndDragHandler(o),
      IScrollHandler(o),
      onValueChanged(o.onValueChanged),
      content_(o.content_),
      viewport_(o.viewport_),
      horizontal_(o.horizontal_),
      vertical_(o.vertical_),
      movementType_(o.movementType_),
      elasticity_(o.elasticity_),
      inertia_(o.inertia_),
      decelerationRate_(o.decelerationRate_),
      scrollSensitivity_(o.scrollSensitivity_) {}

void ScrollRect::setContent(RectTransform* c) {
    content_.set(gameObject(), c);
    // The next notifyIfMoved then records the new content's state without firing, since swapping
    // content is not a scroll.
    havePrev_ = false;
}

void ScrollRect::setViewport(RectTransform* v) { viewport_.set(gameObject(), v); }

RectTransform& ScrollRect::viewRect() const {
    if (RectTransform* v = viewport()) return *v;
    return rectTransform();
}

void ScrollRect::updateBounds() {
    RectTransform& view = viewRect();
    Rect vr = view.rect();
    viewBounds_ = Bounds::fromMinMax({vr.x, vr.y, 0}, {vr.xMax(), vr.yMax(), 0});
    RectTransform* c = content();
    if (!c) {
        contentBounds_ = {};
        return;
    }
    // Taking the corners into the view's space makes both bounds comparable when the content is
    // scaled or rotated; the result is the axis-aligned box around them.
    glm::mat4 toView = view.worldToLocalMatrix() * c->localToWorldMatrix();
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (auto& p : c->localCorners()) {
        glm::vec3 q = glm::vec3(toView * glm::vec4(p, 1.0f));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    lo.z = hi.z = 0.0f;
    contentBounds_ = Bounds::fromMinMax(lo, hi);
    // Content smaller than the view behaves as if it filled it, placed by its pivot.
    glm::vec3 size = contentBounds_.size(), center = contentBounds_.center;
    glm::vec2 pivot = c->pivot();
    glm::vec3 excess = viewBounds_.size() - size;
    // Take a view from -100 to 100 and content from -100 to 0 with pivot 0. The excess is 100, the
    // centre moves from -50 to 0 and the size becomes 200, so content resting at its pivot's side
    // needs no correction.
    if (excess.x > 0) {
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = viewBounds_.size().x;
    }
    if (excess.y > 0) {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = viewBounds_.size().y;
    }
    contentBounds_ = {center, size * 0.5f};
}

// Returns the correction to add to a proposed move so that no gap opens at an edge; nothing is
// moved here. With the view from 0 to 100 and content from 0 to 300, a delta of 20 opens a gap on
// the left and yields -20. Gaps up to 0.001 are ignored, so rounding does not start the spring.
glm::vec2 ScrollRect::calculateOffset(glm::vec2 delta) const {
    glm::vec2 offset{0.0f};
    if (movementType_ == MovementType::Unrestricted) return offset;
    glm::vec3 mn = contentBounds_.min(), mx = contentBounds_.max();
    if (horizontal_) {
        mn.x += delta.x;
        mx.x += delta.x;
        float maxOffset = viewBounds_.max().x - mx.x;
        float minOffset = viewBounds_.min().x - mn.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical_) {
        mn.y += delta.y;
        mx.y += delta.y;
        float maxOffset = viewBounds_.max().y - mx.y;
        float minOffset = viewBounds_.min().y - mn.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::setContentAnchoredPosition(glm::vec2 p) {
    RectTransform* c = content();
    if (!c) return;
    glm::vec2 cur = c->anchoredPosition();
    // A locked axis keeps its current value, whatever the caller computed for it.
    if (!horizontal_) p.x = cur.x;
    if (!vertical_) p.y = cur.y;
    if (p != cur) {
        c->setAnchoredPosition(p);
        updateBounds();
    }
}

void ScrollRect::onInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    // Content still coasting stops as soon as the left button takes hold of it.
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !content()) return;
    updateBounds();
    // Drags are measured from these fixed starting points rather than from the last event, so edge
    // corrections do not add up over the drag.
    pointerStartLocal_ = glm::vec2(0.0f);
    RectTransformUtility::screenPointToLocalPoint(viewRect(), e.position, pointerStartLocal_);
    contentStartPosition_ = content()->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerButton::Left || !isActiveAndEnabled() || !content()) return;
    glm::vec2 local;
    if (!RectTransformUtility::screenPointToLocalPoint(viewRect(), e.position, local)) return;
    updateBounds();
    // The content follows the pointer in the content's parent units.
    glm::vec2 delta = local - pointerStartLocal_;
    glm::vec2 position = contentStartPosition_ + delta;
    // The bounds describe where the content is now, so the move passed is relative to its current
    // position, not to the start of the drag.
    glm::vec2 offset = calculateOffset(position - content()->anchoredPosition());
    position += offset;
    // The offset has already put the content back at the edge; this lets it out again by the
    // damped amount. At 20 past the edge of a 100-wide view, the offset is -20 and rubberDelta
    // about -9.9, leaving the content 9.9 past.
    if (movementType_ == MovementType::Elastic) {
        if (offset.x != 0) position.x -= rubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0) position.y -= rubberDelta(offset.y, viewBounds_.size().y);
    }
    setContentAnchoredPosition(position);
}

void ScrollRect::onEndDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    // The velocity measured during the drag is kept, and lateUpdate coasts on it.
    dragging_ = false;
}

void ScrollRect::onScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content()) return;
    updateBounds();
    glm::vec2 delta = e.scrollDelta;
    // A wheel step up shows what is above: the content moves down.
    delta.y *= -1.0f;
    // With one scrolling axis, the larger wheel component drives it, so a sideways wheel still
    // scrolls a vertical list.
    if (vertical_ && !horizontal_) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal_ && !vertical_) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    glm::vec2 position = content()->anchoredPosition() + delta * scrollSensitivity_;
    // Elastic content may pass the edge here; lateUpdate brings it back.
    if (movementType_ == MovementType::Clamped) position += calculateOffset(position - content()->anchoredPosition());
    setContentAnchoredPosition(position);
    // Makes the next lateUpdate use a spring time three times as long, for a softer return after a
    // wheel step.
    scrolling_ = true;
}

void ScrollRect::lateUpdate() {
    RectTransform* c = content();
    if (!c) return;
    // At rest with nothing moved or resized: nothing to do (a still screen stays cheap).
    RectTransform& view = viewRect();
    unsigned stamp[4] = {c->version(), c->rectVersion(), view.version(), view.rectVersion()};
    bool same = std::equal(std::begin(stamp), std::end(stamp), std::begin(seenStamp_));
    // havePrev_ must be set too, so that new content gets one full pass even when the stamps
    // match.
    if (same && !dragging_ && velocity_ == glm::vec2(0.0f) && havePrev_) return;
    std::copy(std::begin(stamp), std::end(stamp), std::begin(seenStamp_));
    updateBounds();
    float dt = Time::unscaledDeltaTime();
    glm::vec2 offset = calculateOffset(glm::vec2(0.0f));
    if (!dragging_ && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f)) && dt > 0.0f) {
        glm::vec2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType_ == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = velocity_[axis];
                float smoothTime = scrolling_ ? elasticity_ * 3.0f : elasticity_;
                // The target is the current position plus the correction, which is the point where
                // the content's edge meets the view's.
                position[axis] = smoothDamp(c->anchoredPosition()[axis], c->anchoredPosition()[axis] + offset[axis],
                                            speed, smoothTime, dt);
                // Speeds under one unit a second count as rest; without this cut-off the velocity
                // would linger and the early return above would not be reached.
                if (std::abs(speed) < 1.0f) speed = 0.0f;
                velocity_[axis] = speed;
            } else if (inertia_) {
                // Raising the rate to dt makes the decay independent of the frame rate. At a rate
                // of 0.25, a speed of 1000 falls to 500 after half a second and to 250 after a
                // full one, however many frames that takes.
                velocity_[axis] *= std::pow(decelerationRate_, dt);
                if (std::abs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0.0f;
            }
        }
        if (movementType_ == MovementType::Clamped) {
            offset = calculateOffset(position - c->anchoredPosition());
            position += offset;
        }
        setContentAnchoredPosition(position);
    }
    if (dragging_ && inertia_ && dt > 0.0f) {
        // prevPosition_ still holds the last recorded position, so this must run before
        // notifyIfMoved overwrites it. Blending evens out jerky input: at a dt of 0.02 the
        // velocity goes 20% of the way to the new value, and from 0.1 up it takes it whole.
        glm::vec2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
        velocity_ = velocity_ + (newVelocity - velocity_) * std::min(1.0f, dt * 10.0f);
    }
    scrolling_ = false;
    notifyIfMoved();
}

// The first call after a reset only records. The state is stored before the listeners run, so
// content moved by a listener counts as a new move at the next check.
void ScrollRect::notifyIfMoved() {
    RectTransform* c = content();
    if (!c) return;
    glm::vec2 pos = c->anchoredPosition();
    bool moved = !havePrev_ || !(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
                 pos != prevPosition_;
    bool first = !havePrev_;
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    prevPosition_ = pos;
    havePrev_ = true;
    if (moved && !first) onValueChanged.invoke(normalizedPosition());
}

glm::vec2 ScrollRect::normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

void ScrollRect::setNormalizedPosition(glm::vec2 p) {
    setNormalizedPositionAxis(p.x, 0);
    // Runs after the x move and refreshes the bounds itself, so it works from the new position.
    setNormalizedPositionAxis(p.y, 1);
}

// 0 lines up the left edges and 1 the right ones. Content 300 wide in a view of 100, starting 50
// left of the view, gives 50 / 200 = 0.25. Content that fits has nothing to divide by and reports
// 0 or 1.
float ScrollRect::horizontalNormalizedPosition() {
    updateBounds();
    float cs = contentBounds_.size().x, vs = viewBounds_.size().x;
    if (cs <= vs || std::abs(cs - vs) < 1e-4f) return viewBounds_.min().x > contentBounds_.min().x ? 1.0f : 0.0f;
    return (viewBounds_.min().x - contentBounds_.min().x) / (cs - vs);
}

// Measured from below: 0 shows the bottom of the content and 1 the top.
float ScrollRect::verticalNormalizedPosition() {
    updateBounds();
    float cs = contentBounds_.size().y, vs = viewBounds_.size().y;
    if (cs <= vs || std::abs(cs - vs) < 1e-4f) return viewBounds_.min().y > contentBounds_.min().y ? 1.0f : 0.0f;
    return (viewBounds_.min().y - contentBounds_.min().y) / (cs - vs);
}

void ScrollRect::setNormalizedPositionAxis(float value, int axis) {
    RectTransform* c = content();
    if (!c) return;
    updateBounds();
    // The part that does not fit in the view. With content of 300, a view from 0 to 100 and a
    // value of 0.25, 200 is hidden and the content's lower edge belongs at -50.
    float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    float contentMin = viewBounds_.min()[axis] - value * hidden;
    // The content's parent space may be scaled against the view's; move by the view's units.
    glm::vec3 lp = c->localPosition();
    float newLocal = lp[axis] + contentMin - contentBounds_.min()[axis];
    if (std::abs(lp[axis] - newLocal) > 0.01f) {
        lp[axis] = newLocal;
        c->setLocalPosition(lp);
        // Any remaining coasting would carry the content away from the position just asked for.
        velocity_[axis] = 0.0f;
        updateBounds();
    }
}

void ScrollRect::onEnable() {
    rectTransform();
    UiSystem::install();
}

void ScrollRect::onDisable() {
    // A drag cut off here does not resume when the component is enabled again; onDrag ignores
    // events until a new drag begins.
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
}

}  // namespace engine
