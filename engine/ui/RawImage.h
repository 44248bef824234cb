#pragma once
// A texture shown as it is in a UI rectangle (a camera feed, a video frame, a picture made at run
// time), with a part of it chosen by a uv rectangle.
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace engine {

class RawImage : public Graphic, public ILayoutElement {
public:
    LUMORA_CLONEABLE(RawImage)

    const TexturePtr& texture() const { return texture_; }
    void setTexture(TexturePtr t);
    // Normalised, origin bottom-left; (0, 0, 1, 1) shows the whole texture.
    Rect uvRect() const { return uvRect_; }
    void setUvRect(const Rect& r);
    void setNativeSize();
    void onEnable() override;
    void onDisable() override;
    // Textures whose pixels changed in place (a new video frame) need a redraw (once a frame).
    static void checkTextures();

    float preferredWidth() const override { return texture_ ? texture_->width() * uvRect_.width : 0.0f; }
    float preferredHeight() const override { return texture_ ? texture_->height() * uvRect_.height : 0.0f; }

protected:
    void populateMesh(UiMesh& out) override;

private:
    TexturePtr texture_;
    Rect uvRect_{0, 0, 1, 1};
    unsigned seenVersion_ = 0;
};

}  // namespace engine
