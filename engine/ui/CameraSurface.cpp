/*
 * Each late update takes the current frame of the weakly held feed, copies it into a texture when
 * its change count has moved, and shows it on the object's RawImage. With no image or no live feed
 * the update does nothing, and the last picture stays.
 */
#include "engine/ui/CameraSurface.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/video/VideoTexture.h"

namespace engine {

void CameraSurface::awake() {
    if (!gameObject().get<RawImage>()) gameObject().add<RawImage>();
}

RawImage* CameraSurface::image() const { return gameObject().get<RawImage>(); }

void CameraSurface::setFeed(const std::shared_ptr<CameraFeed>& feed) {
    feed_ = feed;
    // lateUpdate skips a count of 0, so 0 stands for nothing shown yet, and the new feed's picture
    // is copied even if its count equals the old feed's.
    shownChange_ = 0;
}

void CameraSurface::setMirrored(bool on) {
    mirrored_ = on;
    // Starting at u = 1 with a width of -1 reads the picture from right to left.
    if (RawImage* img = image()) img->setUvRect(on ? Rect{1, 0, -1, 1} : Rect{0, 0, 1, 1});
}

void CameraSurface::lateUpdate() {
    RawImage* img = image();
    auto feed = feed_.lock();
    if (!img || !feed) return;
    if (pollsFeed_) feed->update();
    const CameraFrame& f = feed->frame();
    if (f.changeCount != 0 && f.changeCount != shownChange_) {
        shownChange_ = f.changeCount;
        // The same top-down RGBA layout as a video picture.
        if (copyTopDownRgba(f.rgba.data(), f.rgba.size(), f.width, f.height, texture_)) {
            if (img->texture() != texture_) img->setTexture(texture_);
            UiSystem::markChanged();
        }
    }
    if (appliesRotation_ && (!rotationApplied_ || feed->rotationDegrees() != appliedRotation_)) {
        appliedRotation_ = feed->rotationDegrees();
        rotationApplied_ = true;
        rectTransform().setLocalEulerAngles({0.0f, 0.0f, -static_cast<float>(appliedRotation_)});
    }
}

}  // namespace engine
