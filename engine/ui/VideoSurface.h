#pragma once
// Shows a video player's pictures in the RawImage of its object. The texture is refreshed in
// lateUpdate, after the players have moved on, and only when the player has a new picture. The
// player is held weakly: a surface never keeps a video open, and shows its last picture once the
// player has gone.
#include <memory>

#include "engine/ui/Canvas.h"
#include "engine/video/VideoTexture.h"

namespace engine {

class RawImage;

class VideoSurface : public UiBehaviour {
public:
    void setPlayer(const std::shared_ptr<VideoPlayer>& player);
    void setSource(VideoPlayerComponent& component) { setPlayer(component.sharedPlayer()); }
    bool hasPlayer() const { return !player_.expired(); }

    // On: the object is sized to the picture's shape inside its parent's rectangle (centred, the
    // rest left to whatever lies behind). Off: the picture fills the object's own rectangle.
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool on);

    // None until the first picture.
    const TexturePtr& texture() const { return texture_.texture(); }
    RawImage* image() const;

    void awake() override;
    void lateUpdate() override;

private:
    void fit();

    std::weak_ptr<VideoPlayer> player_;
    VideoTexture texture_;
    bool preserveAspect_ = false;
    glm::vec2 fittedParent_{-1.0f, -1.0f};
    glm::ivec2 fittedPicture_{0, 0};
};

}  // namespace engine
