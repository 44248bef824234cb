#pragma once
// Draws a sprite at its object's transform (any 3D rotation), tinted, optionally flipped.
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer&) = default;
    LUMORA_CLONEABLE(SpriteRenderer)

    const SpritePtr& sprite() const { return sprite_; }
    void setSprite(SpritePtr sprite);
    Color color() const { return color_; }
    void setColor(const Color& c);
    // Alpha alone, the rest of the colour kept.
    void setAlpha(float a) { setColor(color_.withAlpha(a)); }
    bool flipX() const { return flipX_; }
    void setFlipX(bool f);
    bool flipY() const { return flipY_; }
    void setFlipY(bool f);

    Bounds bounds() const override;
    void submit(RenderContext& ctx) override;
    std::shared_ptr<Texture> watchedTexture() const override;

    // The four corners in world space (bottom-left, top-left, top-right, bottom-right).
    void worldCorners(glm::vec3 (&out)[4]) const;

private:
    SpritePtr sprite_;
    Color color_ = Color::white();
    bool flipX_ = false, flipY_ = false;
};

// Marks where the renderers that ask for it are visible (inside) or hidden (outside); draws no
// colour itself. A pixel belongs to the mask where the sprite's alpha is above the cut-off.
class SpriteMask : public Renderer {
public:
    SpriteMask() = default;
    SpriteMask(const SpriteMask&) = default;
    LUMORA_CLONEABLE(SpriteMask)

    const SpritePtr& sprite() const { return sprite_; }
    void setSprite(SpritePtr sprite);
    float alphaCutoff() const { return alphaCutoff_; }
    void setAlphaCutoff(float c);

    Bounds bounds() const override;
    void submit(RenderContext& ctx) override;
    std::shared_ptr<Texture> watchedTexture() const override;

private:
    SpritePtr sprite_;
    float alphaCutoff_ = 0.2f;
};

}  // namespace engine
