/*
 * Loads sound files into clips and starts or stops them on an audio source. loadClip turns the
 * path into an address, waits and polls a ClipRequest until it is done, then hands over the clip
 * or logs the error. playClip and playOneShot fire soundStarted() after the sound has started, and
 * nothing is fired when the source or the clip is missing.
 */
#include "word_games/common/GameAudio.h"

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/AppInfo.h"

namespace wordgames {

namespace {
// A local request for a sound file: it answers on a later poll with the decoded clip or an error.
struct ClipRequest {
    std::string address;
    bool done = false;
    std::string error;
    engine::AudioClipPtr clip;

    void poll() {
        if (done) return;
        // Set before the work, so the early returns below also end the request and loadClip's loop
        // cannot wait for ever.
        done = true;
        std::string path = address.rfind("file://", 0) == 0 ? address.substr(7) : address;
        if (path.empty() || !engine::files::isFile(path)) {
            error = "Cannot find the file " + path;
            return;
        }
        auto bytes = engine::files::readBytes(path);
        if (!bytes) {
            error = "Cannot read the file " + path;
            return;
        }
        std::string why;
        clip = engine::AudioClip::fromBytes(std::move(*bytes), path, &why, engine::AudioLoadMode::Decompress);
        if (!clip) error = why.empty() ? "No sound in " + path : why;
    }
};
}  // namespace

std::string clipAddress(const std::string& path) {
    auto kind = engine::platformKind();
    if (kind == engine::PlatformKind::Android || kind == engine::PlatformKind::IOS) return "file://" + path;
    return path;
}

// The path is taken by value because the routine is still running after the caller's string may be
// gone.
engine::Routine loadClip(std::string path, engine::AudioClipPtr* out) {
    *out = nullptr;
    ClipRequest request;
    request.address = clipAddress(path);
    while (!request.done) {
        co_await engine::realSeconds(0.005f);
        request.poll();
    }
    if (!request.error.empty()) {
        engine::error("loadClip: " + request.error);
        co_return;
    }
    *out = request.clip;
}

void playClip(engine::AudioSource* source, const engine::AudioClipPtr& clip) {
    if (!source || !clip) return;
    source->setClip(clip);
    source->play();
    soundStarted().invoke(clip->name());
}

void playOneShot(engine::AudioSource* source, const engine::AudioClipPtr& clip) {
    if (!source || !clip) return;
    source->playOneShot(clip);
    soundStarted().invoke(clip->name());
}

void stopSounds(engine::AudioSource* source) {
    if (source) source->stop();
}

float clipLength(const engine::AudioClipPtr& clip) { return clip ? clip->length() : 0.0f; }

// One event for the whole program, built on the first call, so listeners and players share it in
// whatever order they come.
engine::Event<const std::string&>& soundStarted() {
    static engine::Event<const std::string&> event;
    return event;
}

}  // namespace wordgames
