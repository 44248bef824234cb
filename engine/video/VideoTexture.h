#pragma once
// A video player's newest picture kept in a texture, and a component that owns a player on a scene
// object. The picture is copied only when the player's serial moves, so a still or paused video
// costs nothing per frame.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"
#include "engine/video/VideoPlayer.h"

namespace engine {

class VideoTexture {
public:
    // Copies the player's picture when its serial moved since the last call. True when the
    // texture's pixels changed or a new texture was made (the first picture, a new size). A player
    // without a picture (closed) leaves the last one in place.
    bool update(const VideoPlayer& player) { return update(player.frame(), player.frameSerial()); }
    bool update(const VideoFrame& frame, std::uint64_t serial);

    // None until the first picture. Opaque (RGB24), rows bottom-up like every texture.
    const TexturePtr& texture() const { return texture_; }
    // The next update copies whatever serial it sees (after switching players).
    void invalidate() { seen_ = false; }

private:
    TexturePtr texture_;
    std::uint64_t serial_ = 0;
    bool seen_ = false;
};

// Copies a top-down RGBA picture (a video's, a camera's) into texture, making a new one when there
// is none or its size differs. False for an empty or short picture (texture untouched).
bool copyTopDownRgba(const std::uint8_t* rgba, std::size_t size, int width, int height, TexturePtr& texture);
inline bool copyVideoFrame(const VideoFrame& frame, TexturePtr& texture) {
    return copyTopDownRgba(frame.rgba.data(), frame.rgba.size(), frame.width, frame.height, texture);
}

// A scene object's video player: it moves on with the frame (real time, so a paused game clock
// does not stop a lesson video), pauses while the object is inactive and resumes with it, and
// closes with the object.
class VideoPlayerComponent : public Behaviour {
public:
    VideoPlayerComponent();
    ~VideoPlayerComponent() override;

    VideoPlayer& player() { return *player_; }
    const VideoPlayer& player() const { return *player_; }
    // For surfaces that must not outlive the player (they hold it weakly).
    const std::shared_ptr<VideoPlayer>& sharedPlayer() const { return player_; }

    void update() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    std::shared_ptr<VideoPlayer> player_;
    bool resumeOnEnable_ = false;
};

}  // namespace engine
