/*
 * Builds sprites from a texture and a pixel rectangle, and converts that rectangle to texture
 * coordinates.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

SpritePtr Sprite::create(TexturePtr texture, const Rect& rect, glm::vec2 pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    // size() divides by this, so zero and negative values fall back to the default.
    s->pixelsPerUnit_ = pixelsPerUnit > 0.0f ? pixelsPerUnit : kDefaultPixelsPerUnit;
    return s;
}

SpritePtr Sprite::create(TexturePtr texture, float pixelsPerUnit) {
    Rect r;
    // Measured before the pointer is moved away below; without a texture the rectangle stays
    // empty.
    if (texture) r = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return create(std::move(texture), r, {0.5f, 0.5f}, pixelsPerUnit);
}

glm::vec2 Sprite::uvMin() const {
    if (!texture_) return {0, 0};
    // A rectangle starting at x = 64 in a texture 256 wide gives 0.25.
    return {rect_.x / texture_->width(), rect_.y / texture_->height()};
}

glm::vec2 Sprite::uvMax() const {
    if (!texture_) return {1, 1};
    return {rect_.xMax() / texture_->width(), rect_.yMax() / texture_->height()};
}

}  // namespace engine
