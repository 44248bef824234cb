#include "engine/ui/RawImage.h"

#include "engine/ui/UiSystem.h"

namespace engine {

void RawImage::setTexture(TexturePtr t) {
    if (t == texture_) return;
    texture_ = std::move(t);
    seenVersion_ = texture_ ? texture_->version() : 0;
    setVerticesDirty();
    setLayoutDirty();
}

void RawImage::setUvRect(const Rect& r) {
    if (r == uvRect_) return;
    uvRect_ = r;
    setVerticesDirty();
}

void RawImage::setNativeSize() {
    if (!texture_) return;
    auto& rt = rectTransform();
    rt.setAnchorMax(rt.anchorMin());
    rt.setSizeDelta({texture_->width() * uvRect_.width, texture_->height() * uvRect_.height});
}

void RawImage::update() {
    Graphic::update();
    if (texture_ && texture_->version() != seenVersion_) {
        seenVersion_ = texture_->version();
        UiSystem::markChanged();
    }
}

void RawImage::populateMesh(UiMesh& out) {
    Rect r = rectTransform().rect();
    out.addQuad(out.part(texture_), {r.x, r.y}, {r.xMax(), r.yMax()}, {uvRect_.x, uvRect_.y},
                {uvRect_.xMax(), uvRect_.yMax()}, vertexColor());
}

}  // namespace engine
