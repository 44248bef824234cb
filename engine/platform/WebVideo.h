#pragma once
// Web video: turning a video page link (YouTube) into an address a media player can open, and the
// interface of the player that plays such links in its own surface. The player itself is built on
// the video layer; this header holds what scenes call and a double for tests.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

enum class VideoResolveStatus {
    Resolved,     // streamAddress is playable
    Unavailable,  // a video page link that cannot be resolved here and now
    Invalid,      // not a video link at all
};

struct VideoResolution {
    VideoResolveStatus status = VideoResolveStatus::Invalid;
    std::string streamAddress;
    std::string reason;  // for the log, when not resolved
    bool ok() const { return status == VideoResolveStatus::Resolved; }
};

// An http(s) address or absolute file path whose path ends in a media file or playlist extension
// (.mp4 .m4v .mov .webm .mkv .ogv .m3u8 .mpd), ignoring case, query and fragment.
bool isMediaAddress(const std::string& link);
// youtube.com/watch?v=ID, youtube.com/{embed,shorts,live,v}/ID, youtu.be/ID (any of
// www., m., music. and youtube-nocookie.com); the id is 11 characters of [A-Za-z0-9_-].
std::optional<std::string> youTubeVideoId(const std::string& link);
inline bool isYouTubeLink(const std::string& link) { return youTubeVideoId(link).has_value(); }

class VideoLinkResolver {
public:
    using Done = std::function<void(const VideoResolution&)>;
    virtual ~VideoLinkResolver() = default;
    // done is called exactly once; it may be called before resolve returns.
    virtual void resolve(const std::string& link, Done done) = 0;
};

// The app's resolver: a media address resolves to itself; a video page link answers Unavailable
// at once, since no page resolver runs on this machine; anything else is Invalid.
class LocalVideoLinkResolver : public VideoLinkResolver {
public:
    void resolve(const std::string& link, Done done) override;
};

// Test double: answers from a table (the local rules for links not in it) and records the calls.
class ScriptedVideoLinkResolver : public VideoLinkResolver {
public:
    void answer(const std::string& link, VideoResolution result) { answers_[link] = std::move(result); }
    void resolve(const std::string& link, Done done) override;
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::map<std::string, VideoResolution> answers_;
    std::vector<std::string> calls_;
};

// A player for video page links. resolveOnly is the same for every backend: it asks the resolver
// and raises onStreamAddressReady with the address, or onResolveFailed.
class WebVideoPlayer {
public:
    explicit WebVideoPlayer(std::shared_ptr<VideoLinkResolver> resolver);
    virtual ~WebVideoPlayer();
    WebVideoPlayer(const WebVideoPlayer&) = delete;
    WebVideoPlayer& operator=(const WebVideoPlayer&) = delete;

    virtual const char* backendName() const = 0;
    // Resolves the link and plays it in the player's own surface.
    virtual void play(const std::string& link) = 0;
    virtual void setControlsShown(bool shown) = 0;
    virtual void setTime(double seconds) = 0;  // 0 plays again from the start

    void resolveOnly(const std::string& link);

    Event<> onReady;     // the video can start
    Event<> onFinished;  // played to its end
    Event<const std::string&> onStreamAddressReady;
    Event<const VideoResolution&> onResolveFailed;

    VideoLinkResolver& resolver() { return *resolver_; }

private:
    std::shared_ptr<VideoLinkResolver> resolver_;
    std::shared_ptr<bool> alive_;
};

// Test double: records what it was asked; the test raises onReady and onFinished itself.
class RecordingWebVideoPlayer : public WebVideoPlayer {
public:
    explicit RecordingWebVideoPlayer(std::shared_ptr<VideoLinkResolver> resolver =
                                         std::make_shared<ScriptedVideoLinkResolver>())
        : WebVideoPlayer(std::move(resolver)) {}
    const char* backendName() const override { return "recording"; }
    void play(const std::string& link) override { plays_.push_back(link); }
    void setControlsShown(bool shown) override { controlsShown_ = shown; }
    void setTime(double seconds) override { times_.push_back(seconds); }

    const std::vector<std::string>& plays() const { return plays_; }
    std::optional<bool> controlsShown() const { return controlsShown_; }
    const std::vector<double>& times() const { return times_; }

private:
    std::vector<std::string> plays_;
    std::optional<bool> controlsShown_;
    std::vector<double> times_;
};

}  // namespace engine
