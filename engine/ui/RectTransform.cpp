/*
 * Turns anchors, pivot, anchored position and size delta into a local position, and works
 * backwards when the local position is set from outside. Reading a rectangle first syncs its chain
 * of parents, using version counters to skip what is up to date. Setters that reshape the
 * rectangle go through rectChanged, which updates the children at once. The applying_ flag tells
 * the class's own position writes from outside moves. The utility functions at the end convert
 * between screen points and rectangle planes.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// The tolerance keeps rounding noise from counting as a new size, which would bump the version and
// walk the children.
bool near(glm::vec2 a, glm::vec2 b) { return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f; }
}  // namespace

RectTransform* RectTransform::parentRect() const {
    auto* p = gameObject().parent();
    return p ? dynamic_cast<RectTransform*>(&p->transform()) : nullptr;
}

// In a parent spanning x -400 to 400, anchors 0.25 and 0.75 give a box from -200 to 200. Asking
// for the parent's rect also syncs the parent.
void RectTransform::anchorBox(glm::vec2& aMin, glm::vec2& aMax) const {
    auto* p = parentRect();
    if (!p) {
        // Under a plain transform the anchors collapse onto the parent's origin.
        aMin = aMax = glm::vec2(0.0f);
        return;
    }
    Rect pr = p->rect();
    glm::vec2 origin{pr.x, pr.y}, size{pr.width, pr.height};
    aMin = origin + anchorMin_ * size;
    aMax = origin + anchorMax_ * size;
}

glm::vec2 RectTransform::anchorReference() const {
    glm::vec2 aMin, aMax;
    anchorBox(aMin, aMax);
    return aMin + (aMax - aMin) * pivot_;
}

// Parents are synced first so that the version compared here is current. Version 0 stands for no
// parent rectangle; since rectVersion_ starts at 1, a new rectangle under a rectangle parent is
// not mistaken for up to date.
void RectTransform::sync() const {
    auto* p = parentRect();
    if (p) p->sync();
    const GameObject* pg = gameObject().parent();
    unsigned pv = p ? p->rectVersion_ : 0;
    if (pg == lastParent_ && pv == parentVersionSeen_) return;
    lastParent_ = pg;
    parentVersionSeen_ = pv;
    applyPosition();
}

// Sets the local position from the anchored position and notes a change of size.
void RectTransform::applyPosition() const {
    // Const readers such as rect() update the position lazily, but setting it needs a non-const
    // object.
    auto* self = const_cast<RectTransform*>(this);
    glm::vec2 aMin, aMax;
    anchorBox(aMin, aMax);
    glm::vec2 size = (aMax - aMin) + sizeDelta_;
    bool sizeChanged = !near(size, lastSize_);
    if (sizeChanged) {
        lastSize_ = size;
        ++rectVersion_;
    }
    glm::vec2 ref = aMin + (aMax - aMin) * pivot_;
    glm::vec3 lp = localPosition();
    glm::vec3 want{ref.x + anchored_.x, ref.y + anchored_.y, lp.z};
    if (want != lp) {
        // While this is set, onTransformChanged does not take the write for an outside move and
        // recompute the anchored position from it.
        applying_ = true;
        self->setLocalPosition(want);
        applying_ = false;
    }
    lastLocal_ = want;
    // The version was bumped above, so the children see a new parent version and do not return
    // early from sync.
    if (sizeChanged) syncChildren();
}

void RectTransform::syncChildren() const {
    for (auto& c : gameObject().children())
        if (auto* rt = dynamic_cast<RectTransform*>(&c->transform())) rt->sync();
}

// The parent's version is recorded before the position is applied, so that a child's sync, which
// climbs back here, finds this rectangle up to date. The version may be bumped twice when the size
// changed too; it is compared only for equality, so that does no harm.
void RectTransform::rectChanged() {
    ++rectVersion_;
    lastParent_ = gameObject().parent();
    auto* p = parentRect();
    if (p) p->sync();
    parentVersionSeen_ = p ? p->rectVersion_ : 0;
    applyPosition();
    // Children hang on this rectangle even when its size stayed (a new pivot moves them).
    syncChildren();
    UiSystem::markChanged();
    UiSystem::markLayoutDirty();
}

void RectTransform::onTransformChanged() {
    UiSystem::markChanged();
    if (applying_) return;
    glm::vec3 lp = localPosition();
    const GameObject* pg = gameObject().parent();
    bool reparented = pg != lastParent_;
    // lastLocal_ is the position last computed or accepted, so a difference means someone else
    // moved the object. With the anchor reference at x 400, a move to x 350 makes the anchored x
    // -50.
    if (lp != lastLocal_) {
        // Moved by hand (or by a tween): the anchored position follows.
        auto* p = parentRect();
        if (p) p->sync();
        lastParent_ = pg;
        parentVersionSeen_ = p ? p->rectVersion_ : 0;
        anchored_ = glm::vec2(lp) - anchorReference();
        lastLocal_ = lp;
    } else if (reparented) {
        // A new parent without a move: the rectangle keeps its own values.
        sync();
    }
    if (reparented) UiSystem::markLayoutDirty();
}

void RectTransform::onEnable() {
    sync();
    UiSystem::markChanged();
    UiSystem::markLayoutDirty();
}

void RectTransform::onDisable() {
    UiSystem::markChanged();
    UiSystem::markLayoutDirty();
}

glm::vec2 RectTransform::anchoredPosition() const { return anchored_; }

glm::vec3 RectTransform::anchoredPosition3D() const { return {anchored_.x, anchored_.y, localPosition().z}; }

// With anchored x 10, width delta 100 and pivot 0.5, the minimum offset is -40 and the maximum is
// 60.
glm::vec2 RectTransform::offsetMin() const { return anchored_ - sizeDelta_ * pivot_; }

glm::vec2 RectTransform::offsetMax() const { return anchored_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

void RectTransform::setAnchorMin(glm::vec2 v) {
    if (v == anchorMin_) return;
    anchorMin_ = v;
    rectChanged();
}

void RectTransform::setAnchorMax(glm::vec2 v) {
    if (v == anchorMax_) return;
    anchorMax_ = v;
    rectChanged();
}

void RectTransform::setAnchors(glm::vec2 mn, glm::vec2 mx) {
    if (mn == anchorMin_ && mx == anchorMax_) return;
    anchorMin_ = mn;
    anchorMax_ = mx;
    rectChanged();
}

void RectTransform::setPivot(glm::vec2 v) {
    if (v == pivot_) return;
    pivot_ = v;
    rectChanged();
}

// The size and the pivot stay, so no version bump or layout pass is requested: the children keep
// their places within this rectangle.
void RectTransform::setAnchoredPosition(glm::vec2 v) {
    if (v == anchored_) return;
    anchored_ = v;
    sync();
    applyPosition();
    UiSystem::markChanged();
}

void RectTransform::setAnchoredPosition3D(glm::vec3 v) {
    glm::vec3 lp = localPosition();
    if (lp.z != v.z) {
        // Depth plays no part in anchoring. It is written under applying_, so a change of z alone
        // does not rewrite the anchored position.
        lastLocal_.z = v.z;
        applying_ = true;
        setLocalPosition({lp.x, lp.y, v.z});
        applying_ = false;
        lastLocal_ = localPosition();
    }
    setAnchoredPosition({v.x, v.y});
}

void RectTransform::setSizeDelta(glm::vec2 v) {
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    rectChanged();
}

// Moves the lower-left corner and leaves the upper-right where it is. From offsets -40 and 60 with
// pivot 0.5, setting -20 cuts the size delta from 100 to 80 and moves the anchored position from
// 10 to 20, so the maximum offset is still 60.
void RectTransform::setOffsetMin(glm::vec2 v) {
    glm::vec2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    anchored_ += offset * (glm::vec2(1.0f) - pivot_);
    rectChanged();
}

void RectTransform::setOffsetMax(glm::vec2 v) {
    glm::vec2 offset = v - offsetMax();
    sizeDelta_ += offset;
    anchored_ += offset * pivot_;
    rectChanged();
}

Rect RectTransform::rect() const {
    sync();
    glm::vec2 aMin, aMax;
    anchorBox(aMin, aMax);
    glm::vec2 size = (aMax - aMin) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The size delta is what remains after the anchor span: for a width of 300 with anchors spanning
// 800 it is -500. A later change of the parent's size changes the width again unless the anchors
// coincide.
void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    glm::vec2 aMin, aMax;
    anchorBox(aMin, aMax);
    glm::vec2 sd = sizeDelta_;
    sd[i] = size - (aMax[i] - aMin[i]);
    setSizeDelta(sd);
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.0f : 0.0f;
    glm::vec2 mn = anchorMin_, mx = anchorMax_, sd = sizeDelta_, ap = anchored_;
    mn[axis] = anchor;
    mx[axis] = anchor;
    sd[axis] = size;
    // The anchored position is the pivot's distance from the edge, negative for the right and top.
    // An inset of 10, size 100 and pivot 0.5 give 60 from the left edge and -60 from the right.
    ap[axis] = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    anchorMin_ = mn;
    anchorMax_ = mx;
    sizeDelta_ = sd;
    anchored_ = ap;
    rectChanged();
}

void RectTransform::place(glm::vec2 anchor, glm::vec2 anchoredPosition, glm::vec2 size, glm::vec2 pivot) {
    anchorMin_ = anchorMax_ = anchor;
    pivot_ = pivot;
    sizeDelta_ = size;
    anchored_ = anchoredPosition;
    rectChanged();
}

// Insets of 10 on the left and 30 on the right with pivot 0.5 give a size delta of -40 and an
// anchored x of -10, which puts the offsets at 10 and -30.
void RectTransform::stretch(glm::vec2 insetMin, glm::vec2 insetMax) {
    anchorMin_ = glm::vec2(0.0f);
    anchorMax_ = glm::vec2(1.0f);
    sizeDelta_ = -(insetMin + insetMax);
    anchored_ = insetMin * (glm::vec2(1.0f) - pivot_) - insetMax * pivot_;
    rectChanged();
}

std::array<glm::vec3, 4> RectTransform::localCorners() const {
    Rect r = rect();
    return {glm::vec3(r.x, r.y, 0), glm::vec3(r.x, r.yMax(), 0), glm::vec3(r.xMax(), r.yMax(), 0),
            glm::vec3(r.xMax(), r.y, 0)};
}

std::array<glm::vec3, 4> RectTransform::worldCorners() const {
    // Fetching the corners syncs the rectangle, so it must come before the matrix is read;
    // otherwise the matrix could hold a stale position.
    auto c = localCorners();
    glm::mat4 m = localToWorldMatrix();
    for (auto& p : c) p = glm::vec3(m * glm::vec4(p, 1.0f));
    return c;
}

glm::vec3 RectTransform::worldCenter() const {
    Rect r = rect();
    return transformPoint({r.center().x, r.center().y, 0.0f});
}

// ---------------------------------------------------------------- RectTransformUtility

namespace {
// The root canvas decides the render mode for nested ones. Null means the object is under no
// canvas, and the callers then treat it as an overlay.
const Canvas* canvasOf(const RectTransform& rt) {
    auto* c = rt.gameObject().getInParent<Canvas>();
    return c ? c->rootCanvas() : nullptr;
}
}  // namespace

bool RectTransformUtility::screenPointToLocalPoint(const RectTransform& rt, glm::vec2 screen, glm::vec2& local) {
    const Canvas* canvas = canvasOf(rt);
    glm::mat4 inv = rt.worldToLocalMatrix();
    if (!canvas || canvas->renderMode() != CanvasRenderMode::WorldSpace) {
        // Overlay canvases live in screen pixels: the screen point is a world point on z = 0;
        // a ray straight into the screen finds the rectangle's plane when it is tilted.
        glm::vec3 o = glm::vec3(inv * glm::vec4(screen, 0.0f, 1.0f));
        // The w of 0 keeps translation out of the direction.
        glm::vec3 d = glm::vec3(inv * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
        // The plane is edge-on, so the ray meets it only if the point already lies in it.
        if (std::abs(d.z) < 1e-6f) {
            local = {o.x, o.y};
            return std::abs(o.z) < 1e-3f;
        }
        float t = -o.z / d.z;
        local = glm::vec2(o + d * t);
        return true;
    }
    auto cam = UiSystem::worldCamera();
    if (!cam) return false;
    Ray ray = cam->screenPointToRay(screen);
    glm::vec3 o = glm::vec3(inv * glm::vec4(ray.origin, 1.0f));
    glm::vec3 d = glm::vec3(inv * glm::vec4(ray.direction, 0.0f));
    if (std::abs(d.z) < 1e-6f) return false;
    float t = -o.z / d.z;
    // The plane is behind the camera at this point, so there is no hit. The overlay branch accepts
    // a negative t, because a tilted rectangle may lie on either side of z = 0.
    if (t < 0) return false;
    local = glm::vec2(o + d * t);
    return true;
}

bool RectTransformUtility::rectangleContainsScreenPoint(const RectTransform& rt, glm::vec2 screen) {
    glm::vec2 local;
    if (!screenPointToLocalPoint(rt, screen, local)) return false;
    return rt.rect().contains(local);
}

glm::vec2 RectTransformUtility::worldToScreenPoint(const RectTransform& rt, const glm::vec3& world) {
    const Canvas* canvas = canvasOf(rt);
    if (!canvas || canvas->renderMode() != CanvasRenderMode::WorldSpace) return {world.x, world.y};
    auto cam = UiSystem::worldCamera();
    if (!cam) return {world.x, world.y};
    return glm::vec2(cam->worldToScreenPoint(world));
}

}  // namespace engine
