/*
 * Draws one texture as a single quad. Enabled images sit in one shared list, which checkTextures
 * walks to compare each texture's version with the one last seen, so pixels rewritten in place
 * lead to a redraw.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <vector>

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

// The anchors collapse onto anchorMin first, so the size delta becomes the whole size. A 200 x 100
// texture with a uv width of 0.5 and height of 1 gives 100 x 100.
void RawImage::setNativeSize() {
    if (!texture_) return;
    auto& rt = rectTransform();
    rt.setAnchorMax(rt.anchorMin());
    rt.setSizeDelta({texture_->width() * uvRect_.width, texture_->height() * uvRect_.height});
}

namespace {
std::vector<RawImage*>& shown() {
    static std::vector<RawImage*> v;
    return v;
}
}  // namespace

void RawImage::onEnable() {
    Graphic::onEnable();
    shown().push_back(this);
}

void RawImage::onDisable() {
    std::erase(shown(), this);
    Graphic::onDisable();
}

void RawImage::checkTextures() {
    for (RawImage* r : shown())
        if (r->texture_ && r->texture_->version() != r->seenVersion_) {
            r->seenVersion_ = r->texture_->version();
            UiSystem::markChanged();
        }
}

void RawImage::populateMesh(UiMesh& out) {
    Rect r = rectTransform().rect();
    out.addQuad(out.part(texture_), {r.x, r.y}, {r.xMax(), r.yMax()}, {uvRect_.x, uvRect_.y},
                {uvRect_.xMax(), uvRect_.yMax()}, vertexColor());
}

}  // namespace engine
