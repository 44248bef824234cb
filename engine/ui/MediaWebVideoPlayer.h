#pragma once
// The app's web-video player: links are resolved by its resolver (the local one by default), and
// a playable address is played by our FFmpeg player into the player's own surface, with a control
// bar (play or pause, progress, time). A link that does not resolve (a YouTube page with no page
// resolver on the machine) or an address that cannot be opened is reported through
// onResolveFailed; nothing plays then.
//
// The surface, "WebVideoPlayer", is stretched over the parent given, or is an overlay canvas of
// its own in the active scene: a black backdrop, the picture "Video" (its shape kept) and
// "Controls" at the bottom with "PlayPause", "Progress" and "Time". It goes with its scene; the
// player's calls then do nothing. Destroying the player removes the surface.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/WebVideo.h"

namespace engine {

class VideoPlayer;
class VideoPlayerComponent;

class MediaWebVideoPlayer : public WebVideoPlayer {
public:
    explicit MediaWebVideoPlayer(GameObject* parent = nullptr, std::shared_ptr<VideoLinkResolver> resolver = nullptr);
    ~MediaWebVideoPlayer() override;

    const char* backendName() const override { return "media"; }
    void play(const std::string& link) override;
    // Controls start shown.
    void setControlsShown(bool shown) override;
    // Seeks; a video that had finished plays again from there (0: from the start).
    void setTime(double seconds) override;

    void pause();
    void resume();
    bool controlsShown() const;
    // The address being played, "" before one resolved.
    const std::string& streamAddress() const { return streamAddress_; }

    // None once the surface has gone with its scene.
    GameObject* surface() const { return surface_.get(); }
    VideoPlayer* videoPlayer() const;

private:
    void start(const std::string& address);

    Ref<GameObject> surface_;
    Ref<GameObject> controls_;
    Ref<VideoPlayerComponent> component_;
    std::shared_ptr<bool> alive_;
    unsigned request_ = 0;
    std::string streamAddress_;
    std::string lastError_;
};

}  // namespace engine
