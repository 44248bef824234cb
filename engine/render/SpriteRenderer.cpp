/*
 * Turns sprites into world-space quads for the render queue. Corners are built in the sprite's
 * local space, moved by the object's matrix and then paired with texture coordinates listed in the
 * same corner order. Visible sprites are queued with a sort key and a draw state, while masks use
 * the same helpers but go in through the queue's separate mask call.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace {

// With lo.x = -0.2 and hi.x = 0.8, a horizontal flip swaps and negates them to -0.8 and 0.2, so lo
// stays below hi and the corner order holds.
void spriteCorners(const Sprite& s, bool flipX, bool flipY, const glm::mat4& m, glm::vec3 (&out)[4]) {
    glm::vec2 lo = s.localMin(), hi = s.localMax();
    // Flipping mirrors about the object's origin, as a negative scale would.
    if (flipX) std::swap(lo.x, hi.x), lo.x = -lo.x, hi.x = -hi.x;
    if (flipY) std::swap(lo.y, hi.y), lo.y = -lo.y, hi.y = -hi.y;
    // Bottom-left, top-left, top-right, bottom-right: quadVertices() lists its texture coordinates
    // in this order, so the two must change together.
    const glm::vec2 c[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * glm::vec4(c[i], 0.0f, 1.0f));
}

Bounds cornersBounds(const glm::vec3 (&c)[4]) {
    // Seeded from a real corner, since starting at zero would stretch the box to the world origin.
    glm::vec3 lo = c[0], hi = c[0];
    for (const auto& p : c) lo = glm::min(lo, p), hi = glm::max(hi, p);
    return Bounds::fromMinMax(lo, hi);
}

void quadVertices(const Sprite& s, bool flipX, bool flipY, const glm::vec3 (&corners)[4], Color32 color,
                  Vertex (&v)[4]) {
    // The flipped corners still run from low to high, so the coordinates must be swapped as well;
    // without that the picture would only shift, not mirror.
    glm::vec2 u0 = s.uvMin(), u1 = s.uvMax();
    // Mirrored geometry keeps the picture's own orientation on its mirrored corners.
    if (flipX) std::swap(u0.x, u1.x);
    if (flipY) std::swap(u0.y, u1.y);
    const glm::vec2 uv[4] = {{u0.x, u0.y}, {u0.x, u1.y}, {u1.x, u1.y}, {u1.x, u0.y}};
    for (int i = 0; i < 4; ++i) v[i] = {corners[i], uv[i], color, {}};
}

}  // namespace

void SpriteRenderer::setSprite(SpritePtr sprite) {
    // Not compared with the old sprite, so setting the same one again also causes a redraw.
    sprite_ = std::move(sprite);
    changed();
}

void SpriteRenderer::setColor(const Color& c) {
    if (c == color_) return;
    color_ = c;
    changed();
}

void SpriteRenderer::setFlipX(bool f) {
    if (f == flipX_) return;
    flipX_ = f;
    changed();
}

void SpriteRenderer::setFlipY(bool f) {
    if (f == flipY_) return;
    flipY_ = f;
    changed();
}

void SpriteRenderer::worldCorners(glm::vec3 (&out)[4]) const {
    if (!sprite_) {
        // All corners fall on the object's position, which makes bounds() an empty box there.
        for (auto& p : out) p = transform().position();
        return;
    }
    spriteCorners(*sprite_, flipX_, flipY_, transform().localToWorldMatrix(), out);
}

Bounds SpriteRenderer::bounds() const {
    glm::vec3 c[4];
    worldCorners(c);
    return cornersBounds(c);
}

void SpriteRenderer::submit(RenderContext& ctx) {
    // Nothing is queued for a fully transparent sprite, though bounds() still reports its box.
    if (!sprite_ || !sprite_->texture() || color_.a <= 0.0f) return;
    glm::vec3 c[4];
    worldCorners(c);
    Vertex v[4];
    quadVertices(*sprite_, flipX_, flipY_, c, color_.toColor32(), v);
    // The key is computed for each camera, because its depth part depends on the view.
    ctx.queue.submit(sortKey(ctx.view), baseState(), sprite_->texture(), v, 1);
}

// The render system adds this texture's version to its still-frame check, so new pixels trigger a
// redraw even though no setter was called.
std::shared_ptr<Texture> SpriteRenderer::watchedTexture() const { return sprite_ ? sprite_->texture() : nullptr; }

// ---------------------------------------------------------------------------------------------

void SpriteMask::setSprite(SpritePtr sprite) {
    sprite_ = std::move(sprite);
    changed();
}

void SpriteMask::setAlphaCutoff(float c) {
    alphaCutoff_ = c;
    changed();
}

Bounds SpriteMask::bounds() const {
    if (!sprite_) return {transform().position(), {}};
    glm::vec3 c[4];
    // Masks have no flip settings, so both flags are fixed to false here and in submit().
    spriteCorners(*sprite_, false, false, transform().localToWorldMatrix(), c);
    return cornersBounds(c);
}

void SpriteMask::submit(RenderContext& ctx) {
    if (!sprite_ || !sprite_->texture()) return;
    glm::vec3 c[4];
    spriteCorners(*sprite_, false, false, transform().localToWorldMatrix(), c);
    Vertex v[4];
    quadVertices(*sprite_, false, false, c, {255, 255, 255, 255}, v);
    ctx.queue.submitMask(sprite_->texture(), v, 1, alphaCutoff_);
}

std::shared_ptr<Texture> SpriteMask::watchedTexture() const { return sprite_ ? sprite_->texture() : nullptr; }

}  // namespace engine
