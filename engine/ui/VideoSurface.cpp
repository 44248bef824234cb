/*
 * Copies new pictures from a weakly held player into a texture each lateUpdate and hands that
 * texture to the RawImage beside it. Fitting comes after the texture update, so a picture of a new
 * size is fitted in the same frame.
 */
#include "engine/ui/VideoSurface.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void VideoSurface::awake() {
    if (!gameObject().get<RawImage>()) gameObject().add<RawImage>();
}

RawImage* VideoSurface::image() const { return gameObject().get<RawImage>(); }

void VideoSurface::setPlayer(const std::shared_ptr<VideoPlayer>& player) {
    player_ = player;
    texture_.invalidate();
}

void VideoSurface::setPreserveAspect(bool on) {
    preserveAspect_ = on;
    // No real rectangle has a negative size, so the next fit cannot take its early return.
    fittedParent_ = {-1.0f, -1.0f};
    if (!on) rectTransform().stretch();
}

void VideoSurface::lateUpdate() {
    RawImage* img = image();
    if (!img) return;
    if (auto p = player_.lock(); p && texture_.update(*p)) {
        if (img->texture() != texture_.texture()) img->setTexture(texture_.texture());
        // The image notices pixels changed in place too; saying so here keeps this frame's draw.
        UiSystem::markChanged();
    }
    if (preserveAspect_) fit();
}

void VideoSurface::fit() {
    const TexturePtr& t = texture_.texture();
    RectTransform* parent = rectTransform().parentRect();
    if (!t || !parent) return;
    glm::vec2 area = parent->size();
    glm::ivec2 picture{t->width(), t->height()};
    // Placing is skipped while neither size has changed; the sizes are remembered only once there
    // is a texture and a parent.
    if (area == fittedParent_ && picture == fittedPicture_) return;
    fittedParent_ = area;
    fittedPicture_ = picture;
    // The smaller ratio keeps the whole picture inside: 1920 x 1080 in 800 x 600 gives min(0.417,
    // 0.556), so 800 x 450.
    float scale = std::min(area.x / picture.x, area.y / picture.y);
    rectTransform().place({0.5f, 0.5f}, {0.0f, 0.0f}, glm::vec2(picture) * scale);
}

}  // namespace engine
