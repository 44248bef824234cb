#pragma once
// Shows a camera feed in the RawImage of its object: polls the feed once a frame, copies a new
// picture into a texture when the feed's change counter moves, and turns the image by the
// rotation the feed reports, so the picture stands upright. The feed is held weakly, so a surface
// never keeps a device open.
#include <cstdint>
#include <memory>

#include "engine/platform/CameraFeed.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"

namespace engine {

class RawImage;

class CameraSurface : public UiBehaviour {
public:
    void setFeed(const std::shared_ptr<CameraFeed>& feed);
    bool hasFeed() const { return !feed_.expired(); }

    // Whether the surface calls the feed's update() itself (off when another owner polls it).
    bool pollsFeed() const { return pollsFeed_; }
    void setPollsFeed(bool on) { pollsFeed_ = on; }
    // Whether the image's rotation follows the feed: (0, 0, -degrees), as the feed's degrees turn
    // clockwise and the UI's angles turn anticlockwise. Off leaves the rotation to the scene.
    bool appliesRotation() const { return appliesRotation_; }
    void setAppliesRotation(bool on) { appliesRotation_ = on; }
    // A mirror view (left and right swapped), made through the image's uv rectangle, so the
    // object's scale stays the scene's.
    bool mirrored() const { return mirrored_; }
    void setMirrored(bool on);

    // None until the first picture; opaque, bottom row first.
    const TexturePtr& texture() const { return texture_; }
    RawImage* image() const;

    void awake() override;
    void lateUpdate() override;

private:
    std::weak_ptr<CameraFeed> feed_;
    TexturePtr texture_;
    std::uint64_t shownChange_ = 0;
    bool pollsFeed_ = true;
    bool appliesRotation_ = true;
    bool mirrored_ = false;
    int appliedRotation_ = 0;
    bool rotationApplied_ = false;
};

}  // namespace engine
