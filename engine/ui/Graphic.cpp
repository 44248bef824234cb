/*
 * Builds the quads a canvas draws for one element and keeps them in two caches, one in local space
 * and one in world space. Setters raise a dirty flag, which the next read of the local mesh turns
 * into a rebuild. The world mesh takes that result, applies the transform and the group alpha, and
 * is reused while mesh version, transform version and alpha stay the same. Colour fades change
 * only the tint: a running fade sits in a list shared by all graphics, and the frame step advances
 * it.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// Matches on both texture and material, so equal ones share a part. The returned reference points
// into the vector, so a later call that adds a part can invalidate it: finish with one part before
// asking for the next.
UiMeshPart& UiMesh::part(const TexturePtr& texture, Material material) {
    for (auto& p : parts)
        if (p.texture == texture && p.material == material) return p;
    parts.push_back({texture, material, {}});
    return parts.back();
}

void UiMesh::addQuad(UiMeshPart& p, glm::vec2 mn, glm::vec2 mx, glm::vec2 uvMin, glm::vec2 uvMax, Color32 color) {
    Vertex v;
    v.color = color;
    v.position = {mn.x, mn.y, 0};
    v.uv = {uvMin.x, uvMin.y};
    p.vertices.push_back(v);
    v.position = {mn.x, mx.y, 0};
    v.uv = {uvMin.x, uvMax.y};
    p.vertices.push_back(v);
    v.position = {mx.x, mx.y, 0};
    v.uv = {uvMax.x, uvMax.y};
    p.vertices.push_back(v);
    v.position = {mx.x, mn.y, 0};
    v.uv = {uvMax.x, uvMin.y};
    p.vertices.push_back(v);
}

std::size_t UiMesh::quadCount() const {
    std::size_t n = 0;
    for (auto& p : parts) n += p.vertices.size() / 4;
    return n;
}

// Copies only the settings. The mesh caches and fade state start from their defaults, so a copy
// made during a fade keeps the tint of that moment and builds its own mesh.
Graphic::Graphic(const Graphic& o)
    : UiBehaviour(o), color_(o.color_), tint_(o.tint_), raycastTarget_(o.raycastTarget_) {}

void Graphic::setColor(const Color& c) {
    if (c == color_) return;
    color_ = c;
    setVerticesDirty();
}

namespace {
std::vector<Ref<Graphic>>& fading() {
    static std::vector<Ref<Graphic>> v;
    return v;
}
}  // namespace

void Graphic::crossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
    // Without useAlpha the fade keeps the alpha the tint has now.
    Color to = useAlpha ? target : target.withAlpha(tint_.a);
    // An inactive object takes the target at once. An entry left in the shared list by an earlier
    // fade drops out at the next step, because fading_ is false.
    if (duration <= 0.0f || !gameObject().activeInHierarchy()) {
        fading_ = false;
        if (to == tint_) return;
        tint_ = to;
        setVerticesDirty();
        return;
    }
    // Asking again for the running target must not restart the clock, or a call repeated each
    // frame would hold the fade near its start.
    if (fading_ && to == fadeTo_) return;
    if (!fading_ && to == tint_) return;
    // Starting from the current tint keeps a fade reversed halfway from jumping.
    fadeFrom_ = tint_;
    fadeTo_ = to;
    fadeTime_ = 0.0f;
    fadeDuration_ = duration;
    fadeUnscaled_ = ignoreTimeScale;
    fading_ = true;
    fading().push_back(self<Graphic>());
}

void Graphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    crossFadeColor(tint_.withAlpha(alpha), duration, ignoreTimeScale, true);
}

// Returns whether the graphic must stay listed. With a duration of 0.2 and 0.05 elapsed, t is
// 0.25, a quarter of the way to the target.
bool Graphic::stepFade(float dt, float unscaledDt) {
    if (!fading_) return false;
    if (!isActiveAndEnabled()) return true;  // paused while hidden, as an update would be
    fadeTime_ += fadeUnscaled_ ? unscaledDt : dt;
    float t = std::clamp(fadeTime_ / fadeDuration_, 0.0f, 1.0f);
    tint_ = Color::lerp(fadeFrom_, fadeTo_, t);
    if (t >= 1.0f) fading_ = false;
    setVerticesDirty();
    return fading_;
}

void Graphic::stepFades() {
    auto& v = fading();
    if (v.empty()) return;
    float dt = Time::deltaTime(), udt = Time::unscaledDeltaTime();
    // Works on a copy and refills the emptied list, so a fade added while stepping cannot disturb
    // the loop. Graphics that are gone or finished are not put back.
    auto list = v;
    v.clear();
    for (auto& r : list)
        if (Graphic* g = r.get())
            if (g->stepFade(dt, udt)) {
                bool listed = false;
                // Retargeting a running fade lists the graphic a second time; only one entry is
                // carried into the next frame.
                for (auto& o : v) listed = listed || o.get() == g;
                if (!listed) v.push_back(r);
            }
}

bool Graphic::hitsAt(glm::vec2) const { return true; }

void Graphic::setVerticesDirty() {
    meshDirty_ = true;
    UiSystem::markChanged();
}

void Graphic::setLayoutDirty() { UiSystem::markLayoutDirty(); }

const UiMesh& Graphic::mesh() {
    auto& rt = rectTransform();
    unsigned rv = rt.rectVersion();
    // The rectangle's version is compared too, so a resize rebuilds the mesh without a call to
    // setVerticesDirty.
    if (meshDirty_ || rv != builtForRect_) {
        meshDirty_ = false;
        builtForRect_ = rv;
        mesh_.clear();
        populateMesh(mesh_);
        ++meshVersion_;
    }
    return mesh_;
}

const std::vector<UiMeshPart>& Graphic::worldMesh(float groupAlpha, Rect& bounds) {
    unsigned tv = transform().version();
    // Must run before mesh(), which acts on the flag set here.
    if (tv != world_.transform && outdatedForScale()) meshDirty_ = true;
    const UiMesh& m = mesh();
    if (world_.mesh == meshVersion_ && world_.transform == tv && world_.alpha == groupAlpha) {
        bounds = world_.bounds;
        return world_.parts;
    }
    world_.mesh = meshVersion_;
    world_.transform = tv;
    world_.alpha = groupAlpha;
    world_.parts.resize(m.parts.size());
    glm::mat4 M = transform().localToWorldMatrix();
    // The inverted start values survive when there are no vertices, which the check after the loop
    // turns into an empty box.
    glm::vec2 lo(1e30f), hi(-1e30f);
    bool fade = groupAlpha < 1.0f;
    for (std::size_t i = 0; i < m.parts.size(); ++i) {
        const auto& src = m.parts[i];
        auto& dst = world_.parts[i];
        dst.texture = src.texture;
        dst.material = src.material;
        dst.vertices = src.vertices;
        for (auto& v : dst.vertices) {
            v.position = glm::vec3(M * glm::vec4(v.position, 1.0f));
            lo = glm::min(lo, glm::vec2(v.position));
            hi = glm::max(hi, glm::vec2(v.position));
            if (fade) {
                // Rounds to the nearest step: 255 at a group alpha of 0.5 becomes 128.
                v.color.a = static_cast<std::uint8_t>(std::lround(v.color.a * groupAlpha));
                v.extra.a = static_cast<std::uint8_t>(std::lround(v.extra.a * groupAlpha));
            }
        }
    }
    world_.bounds = lo.x <= hi.x ? Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y} : Rect{};
    bounds = world_.bounds;
    return world_.parts;
}

Color32 Graphic::vertexColor() const { return (color_ * tint_).toColor32(); }

void Graphic::populateMesh(UiMesh& out) {
    Rect r = rectTransform().rect();
    auto& p = out.part(nullptr);
    out.addQuad(p, {r.x, r.y}, {r.xMax(), r.yMax()}, {0, 0}, {1, 1}, vertexColor());
}

Canvas* Graphic::canvas() const {
    // The search starts at the graphic's own object and passes over disabled canvases.
    for (GameObject* g = &gameObject(); g; g = g->parent())
        if (auto* c = g->get<Canvas>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

float Graphic::pixelsPerUnit() const {
    glm::mat4 m = transform().localToWorldMatrix();
    // The length of the matrix's first column is the scale along x.
    float s = glm::length(glm::vec3(m[0]));
    Canvas* c = canvas();
    if (c && !c->rootCanvas()->isOverlay()) {
        // World units to screen pixels through the world camera.
        if (auto cam = UiSystem::worldCamera()) {
            // An orthographic view 10 units high on 1080 pixels gives 108 pixels per unit; other
            // cameras count as showing 10 units of height at any distance.
            if (cam->orthographic) s *= cam->screenHeight / std::max(0.0001f, cam->worldHeight());
            else s *= cam->screenHeight / 10.0f;
        }
    }
    return std::max(0.01f, s);
}

void Graphic::onEnable() {
    meshDirty_ = true;
    UiSystem::markChanged();
    UiSystem::markLayoutDirty();
}

void Graphic::onDisable() {
    UiSystem::markChanged();
    UiSystem::markLayoutDirty();
}

void Graphic::onDestroy() { UiSystem::markChanged(); }

}  // namespace engine
