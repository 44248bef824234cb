#include "engine/video/VideoTexture.h"

#include "engine/core/Time.h"

namespace engine {

static_assert(sizeof(Color32) == 4, "pictures are copied as rows of Color32");

bool copyTopDownRgba(const std::uint8_t* rgba, std::size_t size, int w, int h, TexturePtr& texture) {
    if (!rgba || w <= 0 || h <= 0 || size < static_cast<std::size_t>(w) * h * 4) return false;
    if (!texture || texture->width() != w || texture->height() != h)
        texture = Texture::create(w, h, TextureFormat::RGB24);
    // Textures keep the bottom row first; one block per row marks the whole picture for upload.
    const auto* rows = reinterpret_cast<const Color32*>(rgba);
    for (int y = 0; y < h; ++y) texture->setPixels32(0, h - 1 - y, w, 1, rows + static_cast<std::size_t>(y) * w);
    texture->apply();
    return true;
}

bool VideoTexture::update(const VideoFrame& frame, std::uint64_t serial) {
    if (seen_ && serial == serial_) return false;
    seen_ = true;
    serial_ = serial;
    return copyVideoFrame(frame, texture_);
}

VideoPlayerComponent::VideoPlayerComponent() : player_(std::make_shared<VideoPlayer>(false)) {}

VideoPlayerComponent::~VideoPlayerComponent() = default;

void VideoPlayerComponent::update() { player_->update(Time::unscaledDeltaTime()); }

void VideoPlayerComponent::onEnable() {
    if (resumeOnEnable_ && player_->isPaused()) player_->play();
    resumeOnEnable_ = false;
}

void VideoPlayerComponent::onDisable() {
    // Without updates the sound would run dry mid-word; hold both until the object is back.
    if (player_->isPlaying()) {
        player_->pause();
        resumeOnEnable_ = true;
    }
}

void VideoPlayerComponent::onDestroy() { player_->close(); }

}  // namespace engine
