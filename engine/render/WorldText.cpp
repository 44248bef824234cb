/*
 * Turns a string and its style into a text layout, and the layout into vertices for the render
 * queue. Setters mark the layout stale, except that the outline colour is patched in place; the
 * next reader or draw rebuilds a stale one through forceMeshUpdate(). The layout is measured in
 * points, which kUnitsPerPoint brings to the object's local units. Colours set on single
 * characters live in the layout, so a rebuild drops them.
 */
#include "engine/render/WorldText.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace engine {

void WorldText::setText(const std::string& text) {
    // Setting the same text again keeps a current layout, and with it the colours given to single
    // characters.
    if (text == text_ && !layoutDirty_) return;
    text_ = text;
    invalidate();
}

void WorldText::setStyle(const TextStyle& style) {
    style_ = style;
    invalidate();
}

void WorldText::setFont(FontPtr font) {
    style_.font = std::move(font);
    invalidate();
}

void WorldText::setFontSize(float size) {
    style_.fontSize = size;
    invalidate();
}

void WorldText::setColor(const Color& c) {
    style_.color = c;
    invalidate();
}

void WorldText::setAlignment(HorizontalAlignment h, VerticalAlignment v) {
    style_.horizontal = h;
    style_.vertical = v;
    invalidate();
}

void WorldText::setRectSize(const glm::vec2& worldSize) {
    // The style holds points: a width of 5 world units is stored as 5 / 0.1 = 50.
    style_.rectSize = worldSize / kUnitsPerPoint;
    invalidate();
}

void WorldText::setWrap(bool wrap) {
    style_.wrap = wrap;
    invalidate();
}

void WorldText::setUpperCase(bool upper) {
    style_.upperCase = upper;
    invalidate();
}

void WorldText::setLineSpacing(float spacing) {
    style_.lineSpacing = spacing;
    invalidate();
}

void WorldText::setOutline(const Color& color, float width) {
    style_.outlineColor = color;
    style_.outlineWidth = width;
    invalidate();
}

void WorldText::setOutlineColor(const Color& c) {
    // Only the colour: the layout and the per-character colours stay.
    style_.outlineColor = c;
    // If the layout is stale, the coming rebuild replaces this patch and takes the same colour
    // from style_.
    layout_.setOutlineColor(c);
    changed();
}

void WorldText::invalidate() {
    layoutDirty_ = true;
    changed();
}

void WorldText::relayout() {
    layout_ = TextLayout::build(text_, style_);
    layoutDirty_ = false;
}

void WorldText::forceMeshUpdate() {
    if (layoutDirty_) relayout();
}

const TextLayout& WorldText::layout() {
    forceMeshUpdate();
    return layout_;
}

const CharacterInfo& WorldText::characterInfo(int index) {
    // Shared blank entry for a bad index, static so that the returned reference stays valid.
    static const CharacterInfo none{};
    const auto& chars = layout().characters();
    if (index < 0 || index >= static_cast<int>(chars.size())) return none;
    return chars[static_cast<std::size_t>(index)];
}

void WorldText::setCharacterColor(int index, const Color32& color) {
    // A pending rebuild has to come first: relayout() replaces layout_ and would wipe a colour
    // written before it.
    forceMeshUpdate();
    layout_.setCharacterColor(index, color);
}

void WorldText::setVertexColors(int index, const std::array<Color32, 4>& colors) {
    forceMeshUpdate();
    layout_.setVertexColors(index, colors);
}

void WorldText::updateVertexData() { changed(); }

Rect WorldText::textBounds() {
    Rect b = layout().bounds();
    return {b.x * kUnitsPerPoint, b.y * kUnitsPerPoint, b.width * kUnitsPerPoint, b.height * kUnitsPerPoint};
}

glm::mat4 WorldText::layoutToWorld() const {
    // Points shrink to local units first, then the object's transform applies; depth is not
    // scaled.
    return glm::scale(transform().localToWorldMatrix(), glm::vec3(kUnitsPerPoint, kUnitsPerPoint, 1.0f));
}

Bounds WorldText::bounds() const {
    // Bounds must be right straight after a change, so lay out here too.
    auto* self = const_cast<WorldText*>(this);
    Rect b = self->layout().bounds();
    const glm::mat4 m = layoutToWorld();
    const glm::vec2 c[4] = {{b.x, b.y}, {b.x, b.yMax()}, {b.xMax(), b.yMax()}, {b.xMax(), b.y}};
    // Under rotation any corner can be the outermost, so all four are transformed; the first seeds
    // both limits.
    glm::vec3 lo(m * glm::vec4(c[0], 0, 1)), hi = lo;
    for (const auto& p : c) {
        glm::vec3 w(m * glm::vec4(p, 0, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return Bounds::fromMinMax(lo, hi);
}

std::string WorldText::linkAt(const glm::vec3& worldPoint) {
    // Back from world to points: with an identity transform, x = 2 becomes 20.
    glm::vec4 local = glm::inverse(layoutToWorld()) * glm::vec4(worldPoint, 1.0f);
    return layout().linkIdAt({local.x, local.y});
}

std::string WorldText::linkAtScreenPoint(const CameraView& view, const glm::vec2& screen) {
    // Where the ray meets the text's plane.
    Ray ray = view.screenPointToRay(screen);
    glm::vec3 normal = transform().rotation() * glm::vec3(0, 0, 1);
    float denom = glm::dot(normal, ray.direction);
    // A ray parallel to the plane never meets it, and the division below would blow up.
    if (std::abs(denom) < 1e-6f) return {};
    float t = glm::dot(transform().position() - ray.origin, normal) / denom;
    return linkAt(ray.point(t));
}

void WorldText::submit(RenderContext& ctx) {
    if (text_.empty()) return;
    forceMeshUpdate();
    const glm::vec3 s = transform().lossyScale();
    // The larger axis sets the pixels per point, without its sign so that mirrored text counts
    // too: 100 pixels per unit at scale 2 give 100 * 0.1 * 2 = 20.
    const float scale = std::max(std::abs(s.x), std::abs(s.y));
    layout_.buildMesh(layoutToWorld(), ctx.pixelsPerUnit * kUnitsPerPoint * scale, Color::white(), mesh_);
    DrawState state = baseState();
    state.material = Material::Text;
    const SortKey key = sortKey(ctx.view);
    for (const auto& part : mesh_)
        ctx.queue.submit(key, state, part.texture, part.vertices.data(), part.vertices.size() / 4);
}

}  // namespace engine
