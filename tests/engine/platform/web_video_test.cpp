/*
 * Checks how a video link is classified and turned into an address that can be played. Two plain
 * functions recognise YouTube links and direct media addresses; resolvers build on such links and
 * hand their answer to a callback, at once or later. The player passes a link to its resolver and
 * raises one of two events, ready or failed. The last test lets an answer arrive after the player
 * is gone.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/WebVideo.h"

using namespace engine;

TEST(VideoLinks, RecogniseYouTubeLinksAndMediaAddresses) {
    struct Case {
        const char* link;
        std::optional<std::string> youTubeId;
        bool media;
    };
    // The host is compared as a whole, so youtube.com inside a longer host or a query does not
    // count, and an id that is too short is refused. A media address is judged by the extension of
    // the last path part, in any letter case and before '?' or '#': "index.M3U8?token=1" passes,
    // while "/mp4" has no dot and "/.mp4/" ends in a folder. An absolute local path passes, a
    // file: address does not.
    const Case cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ", false},
        {"https://youtube.com/watch?feature=share&v=dQw4w9WgXcQ&t=10", "dQw4w9WgXcQ", false},
        {"https://m.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ", false},
        {"https://youtu.be/dQw4w9WgXcQ?t=3", "dQw4w9WgXcQ", false},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ", "dQw4w9WgXcQ", false},
        {"https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ", "dQw4w9WgXcQ", false},
        {"https://www.youtube.com/shorts/dQw4w9WgXcQ", "dQw4w9WgXcQ", false},
        {"HTTPS://WWW.YOUTUBE.COM/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ", false},
        {"https://www.youtube.com/watch?v=short", std::nullopt, false},
        {"https://www.youtube.com.evil.example/watch?v=dQw4w9WgXcQ", std::nullopt, false},
        {"https://evil.example/?u=youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt, false},
        {"https://cdn.example/videos/song.mp4", std::nullopt, true},
        {"http://127.0.0.1:8080/live/index.M3U8?token=1", std::nullopt, true},
        {"https://cdn.example/a.webm#t=2", std::nullopt, true},
        {"https://cdn.example/a.mkv", std::nullopt, true},
        {"/home/kid/.local/share/lumora/res/7/clip.mp4", std::nullopt, true},
        {"https://cdn.example/mp4", std::nullopt, false},
        {"https://cdn.example/.mp4/", std::nullopt, false},
        {"file:///etc/a.mp4", std::nullopt, false},
        {"https://cdn.example/a b.mp4", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Both functions see every row, so a link accepted by one is also shown to be turned down
        // by the other.
        EXPECT_EQ(youTubeVideoId(c.link), c.youTubeId) << c.link;
        EXPECT_EQ(isMediaAddress(c.link), c.media) << c.link;
    }
}

TEST(LocalVideoLinkResolver, MediaResolvesToItselfAndYouTubeIsUnavailableAtOnce) {
    LocalVideoLinkResolver resolver;
    LogCapture logs;
    std::vector<VideoResolution> got;
    // The callback writes into a local vector, which works because the resolver answers inside
    // resolve and keeps nothing for later.
    auto keep = [&](const VideoResolution& r) { got.push_back(r); };
    resolver.resolve("https://cdn.example/clip.mp4", keep);
    resolver.resolve("https://youtu.be/dQw4w9WgXcQ", keep);
    resolver.resolve("not a link", keep);
    ASSERT_EQ(got.size(), 3u);  // every answer came before resolve returned
    EXPECT_TRUE(got[0].ok());
    EXPECT_EQ(got[0].streamAddress, "https://cdn.example/clip.mp4");
    EXPECT_EQ(got[1].status, VideoResolveStatus::Unavailable);
    EXPECT_EQ(got[2].status, VideoResolveStatus::Invalid);
    // The unavailable link and the invalid one each log a line; the media address logs none.
    EXPECT_EQ(logs.count("Video link unavailable"), 2);
}

TEST(WebVideoPlayer, ResolveOnlyRaisesTheStreamAddressOrTheFailure) {
    auto resolver = std::make_shared<ScriptedVideoLinkResolver>();
    // The scripted answer is keyed by the exact link text. The other YouTube link below is not
    // listed, and so takes the failure path.
    resolver->answer("https://youtu.be/dQw4w9WgXcQ",
                     {VideoResolveStatus::Resolved, "https://cdn.example/stream.m3u8", ""});
    RecordingWebVideoPlayer player(resolver);
    std::vector<std::string> ready;
    int failures = 0;
    player.onStreamAddressReady.add([&](const std::string& a) { ready.push_back(a); });
    player.onResolveFailed.add([&](const VideoResolution&) { ++failures; });

    player.resolveOnly("https://youtu.be/dQw4w9WgXcQ");
    player.resolveOnly("https://www.youtube.com/watch?v=aaaaaaaaaaa");  // not in the table: unavailable
    player.resolveOnly("https://cdn.example/clip.mp4");
    EXPECT_EQ(ready, (std::vector<std::string>{"https://cdn.example/stream.m3u8", "https://cdn.example/clip.mp4"}));
    EXPECT_EQ(failures, 1);
    // All three links went through the resolver, including the direct media address, which the
    // player does not shortcut.
    EXPECT_EQ(resolver->calls().size(), 3u);
    // Resolving alone must not start playback, so nothing is recorded as played.
    EXPECT_TRUE(player.plays().empty());
}

TEST(WebVideoPlayer, LateAnswersForAGonePlayerReachNobody) {
    // A resolver that answers whenever the test says.
    struct Held : VideoLinkResolver {
        // Keeps only the latest callback; a second resolve would overwrite one that is still
        // waiting.
        Done pending;
        void resolve(const std::string&, Done done) override { pending = std::move(done); }
    };
    auto resolver = std::make_shared<Held>();
    int heard = 0;
    {
        // The player shares ownership of the resolver with the test, so the resolver and its
        // pending callback outlive the inner scope.
        RecordingWebVideoPlayer player(resolver);
        player.onStreamAddressReady.add([&](const std::string&) { ++heard; });
        player.resolveOnly("https://youtu.be/dQw4w9WgXcQ");
    }
    // The player no longer exists here. The callback it handed over must notice that and return
    // without touching the player or its listeners.
    resolver->pending({VideoResolveStatus::Resolved, "https://cdn.example/x.mp4", ""});
    EXPECT_EQ(heard, 0);
}
