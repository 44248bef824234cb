#pragma once
// A drawable piece of a texture: a pixel rectangle of it, a pivot and a scale in pixels per world
// unit. Sprites are shared values; several renderers may show one.
#include <memory>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the bottom-left corner

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(const glm::vec2& p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
    bool operator==(const Rect&) const = default;
};

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

class Sprite {
public:
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    // rect in texture pixels (origin bottom-left); pivot normalised within the rect.
    static SpritePtr create(TexturePtr texture, const Rect& rect, glm::vec2 pivot = {0.5f, 0.5f},
                            float pixelsPerUnit = kDefaultPixelsPerUnit);
    // The whole texture, pivot at the centre.
    static SpritePtr create(TexturePtr texture, float pixelsPerUnit = kDefaultPixelsPerUnit);

    const TexturePtr& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    glm::vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }

    // Size in world units and the local box around the pivot (what the renderer draws at scale 1).
    glm::vec2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    glm::vec2 localMin() const { return -pivot_ * size(); }
    glm::vec2 localMax() const { return (glm::vec2(1.0f) - pivot_) * size(); }
    // Texture coordinates of the rect's corners.
    glm::vec2 uvMin() const;
    glm::vec2 uvMax() const;

private:
    TexturePtr texture_;
    Rect rect_;
    glm::vec2 pivot_{0.5f};
    float pixelsPerUnit_ = kDefaultPixelsPerUnit;
};

}  // namespace engine
