/*
 * Only local position, rotation and scale are stored; world values are worked out on demand by
 * walking up the parent chain. World setters convert to local values through the parent and then
 * use the local setters, which end in touch. That raises the version and passes the change down to
 * the children. Parent and child links belong to GameObject, and the hierarchy methods here work
 * through it.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// -90 becomes 270 and 370 becomes 10. Values from 359.9995 up become 0, so rounding noise just
// below zero does not read as almost a full turn.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9995f) d = 0.0f;
    return d;
}
}  // namespace

glm::quat Transform::eulerToQuat(const glm::vec3& deg) {
    glm::vec3 r = glm::radians(deg);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor applies first. quatToEuler takes the angles apart in this same order,
    // so the two must change together.
    return qy * qx * qz;
}

glm::vec3 Transform::quatToEuler(const glm::quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes the column first; M takes row, then column.
    auto M = [&](int r, int c) { return m[c][r]; };
    // Rounding can push the value slightly past 1, where asin would give NaN.
    float sx = std::clamp(-M(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(M(0, 2), M(2, 2));
        z = std::atan2(M(1, 0), M(1, 1));
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis. z is fixed at 0 and y
        // takes the whole turn.
        y = std::atan2(-M(2, 0), M(0, 0));
        z = 0.0f;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

void Transform::touch() {
    ++version_;
    onTransformChanged();
    // Children's world placement changed too.
    if (auto* g = &gameObject())
        for (auto& c : g->children()) c->transform().touch();
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    touch();
}
void Transform::setLocalRotation(const glm::quat& q) {
    // Normalizing here stops repeated rotate calls from drifting away from unit length.
    localRotation_ = glm::normalize(q);
    touch();
}
glm::vec3 Transform::localEulerAngles() const { return quatToEuler(localRotation_); }
void Transform::setLocalEulerAngles(const glm::vec3& d) { setLocalRotation(eulerToQuat(d)); }
void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    touch();
}

// A point is scaled first, then rotated, then moved.
glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    m = glm::scale(m, localScale_);
    return m;
}

glm::mat4 Transform::localToWorldMatrix() const {
    if (auto* p = parent()) return p->localToWorldMatrix() * localMatrix();
    return localMatrix();
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
    if (auto* p = parent()) return p->transformPoint(localPosition_);
    return localPosition_;
}

void Transform::setPosition(const glm::vec3& p) {
    if (auto* par = parent())
        setLocalPosition(par->inverseTransformPoint(p));
    else
        setLocalPosition(p);
}

glm::quat Transform::rotation() const {
    if (auto* p = parent()) return p->rotation() * localRotation_;
    return localRotation_;
}

void Transform::setRotation(const glm::quat& q) {
    // The inverse cancels the parent's turn: if the parent is turned 90 degrees about y and q is
    // the same turn, the local rotation becomes identity.
    if (auto* p = parent())
        setLocalRotation(glm::inverse(p->rotation()) * q);
    else
        setLocalRotation(q);
}

glm::vec3 Transform::eulerAngles() const { return quatToEuler(rotation()); }
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(eulerToQuat(d)); }

// Multiplies per axis and ignores rotation, so it is only approximate under a rotated parent with
// uneven scale.
glm::vec3 Transform::lossyScale() const {
    if (auto* p = parent()) return p->lossyScale() * localScale_;
    return localScale_;
}

glm::vec3 Transform::transformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }

void Transform::rotate(const glm::vec3& eulerDegrees) { setLocalRotation(localRotation_ * eulerToQuat(eulerDegrees)); }

Transform* Transform::parent() const {
    auto* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    gameObject().setParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

int Transform::childCount() const { return gameObject().childCount(); }

Transform* Transform::child(int index) const {
    auto* c = gameObject().child(index);
    return c ? &c->transform() : nullptr;
}

Transform* Transform::find(const std::string& path) const {
    auto* g = gameObject().find(path);
    return g ? &g->transform() : nullptr;
}

int Transform::siblingIndex() const {
    auto& g = gameObject();
    // Without parent or scene the object searches its own children, does not find itself, and the
    // result is 0.
    const auto& list = g.parent() ? g.parent()->children() : g.scene() ? g.scene()->roots() : g.children();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &g) return static_cast<int>(i);
    return 0;
}

void Transform::setSiblingIndex(int index) {
    auto& g = gameObject();
    // Holds the object alive while it is out of its list. The index counts places after removal:
    // moving the root A of A, B, C to 1 gives B, A, C.
    auto self = g.shared_from_this();
    if (auto* p = g.parent()) {
        p->detachChild(&g);
        p->insertChild(self, index);
    } else if (auto* s = g.scene()) {
        auto held = s->releaseRoot(&g);
        s->adoptRoot(held, index);
    }
    touch();
}

// Larger than any real list, so the object goes to the end.
void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }

}  // namespace engine
