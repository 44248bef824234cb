/*
 * Runs one clock, time_, and makes the picture and the sound follow it. prepare() opens the
 * decoder and starts a paused mixer voice; update() then advances time_, decodes up to it, pulls
 * the voice back when it drifts, and handles looping or the end. Changes of play state, volume or
 * mute reach the mixer through applyAudioSettings(), and jumps go through rewind(). frameSerial_
 * rises on opening, closing and each new picture, which is how readers know to look again.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// The sound may wander this far from the picture (the device clock against the frame clock)
// before it is moved back in step.
constexpr double kMaxAudioDrift = 0.1;
}  // namespace

VideoPlayer::VideoPlayer(bool frameHook) : alive_(std::make_shared<bool>(true)) {
    if (!frameHook) return;
    // The hook list runs from a copy, so a player destroyed by another hook in the same frame must
    // not be called: the hook holds only a weak token.
    std::weak_ptr<bool> token = alive_;
    hookId_ = addFrameHook(FramePhase::BeginFrame, "video", [this, token] {
        if (!token.expired()) update(Time::unscaledDeltaTime());
    });
}

VideoPlayer::~VideoPlayer() {
    alive_.reset();
    if (hookId_) removeFrameHook(hookId_);
    stopAudio();
}

void VideoPlayer::setUrl(const std::string& address) {
    close();
    url_ = address;
}

bool VideoPlayer::open(const std::string& address) {
    setUrl(address);
    return prepare();
}

void VideoPlayer::reportError(const std::string& what) {
    engine::error(what);
    onError(what);
}

bool VideoPlayer::prepare() {
    if (prepared_) return true;
    if (!decoder_.open(url_)) {
        reportError("Could not open video \"" + url_ + "\": " + decoder_.error());
        return false;
    }
    prepared_ = true;
    readyPending_ = true;
    finished_ = false;
    time_ = 0.0;
    // Forgets the last reported text, so the same error in a newly opened video is reported again.
    reportedError_.clear();
    ++frameSerial_;
    startAudio();
    return true;
}

void VideoPlayer::startAudio() {
    // Nobody would take the sound out of the stream without an output; don't let it pile up.
    if (!decoder_.hasAudio() || !AudioSystem::outputRunning()) return;
    audioStream_ = std::make_shared<AudioStream>(decoder_.audioChannels(), decoder_.audioFrequency());
    decoder_.setAudioSink(audioStream_);
    // The voice starts with default settings; applyAudioSettings() right after holds it paused,
    // since playing_ is still false during prepare().
    audioVoice_ = AudioSystem::mixer().playStream(audioStream_, VoiceSettings{});
    applyAudioSettings();
}

void VideoPlayer::stopAudio() {
    if (audioVoice_ && AudioSystem::initialized()) AudioSystem::mixer().stop(audioVoice_);
    audioVoice_ = 0;
    decoder_.setAudioSink(nullptr);
    audioStream_.reset();
}

void VideoPlayer::applyAudioSettings() {
    if (!audioVoice_) return;
    VoiceSettings s;
    // Muting sends gain 0 but leaves volume_ alone, so a volume of 0.6 is back at 0.6 after
    // unmuting.
    s.gain = mute_ ? 0.0f : volume_;
    s.paused = !isPlaying();
    AudioSystem::mixer().setSettings(audioVoice_, s);
}

void VideoPlayer::play() {
    if (!prepared_ && !prepare()) return;
    // Only a video that ran to its end starts over. setTime() clears finished_, so play() after it
    // continues from the chosen time.
    if (finished_) {
        rewind(0.0);
        finished_ = false;
    }
    playing_ = true;
    paused_ = false;
    applyAudioSettings();
}

void VideoPlayer::pause() {
    if (!playing_) return;
    paused_ = true;
    applyAudioSettings();
}

void VideoPlayer::stop() {
    playing_ = paused_ = finished_ = false;
    if (prepared_) rewind(0.0);
    applyAudioSettings();
}

void VideoPlayer::close() {
    stopAudio();
    decoder_.close();
    prepared_ = readyPending_ = playing_ = paused_ = finished_ = false;
    time_ = 0.0;
    ++frameSerial_;
}

void VideoPlayer::rewind(double t) {
    if (decoder_.seek(t)) ++frameSerial_;
    else if (!decoder_.error().empty()) engine::warning("Video \"" + url_ + "\": " + decoder_.error());
    // The clock and the voice move to t even when the seek fails, so the two stay in step.
    time_ = t;
    if (audioVoice_) AudioSystem::mixer().setOutputTime(audioVoice_, t);
}

void VideoPlayer::setTime(double seconds) {
    if (!prepared_) return;
    double end = duration();
    // With a 12 second video, 20 becomes 12 and -3 becomes 0. An unknown duration (0) leaves only
    // the lower limit.
    double t = std::max(0.0, end > 0.0 ? std::min(seconds, end) : seconds);
    finished_ = false;
    rewind(t);
}

double VideoPlayer::duration() const { return decoder_.duration(); }

void VideoPlayer::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    applyAudioSettings();
}

void VideoPlayer::setMute(bool mute) {
    mute_ = mute;
    applyAudioSettings();
}

void VideoPlayer::update(double dt) {
    if (!prepared_) return;
    if (readyPending_) {
        readyPending_ = false;
        onReady();
        if (!prepared_) return;  // a handler closed it
    }
    if (!playing_ || paused_) return;
    time_ += std::max(0.0, dt);
    if (decoder_.decodeTo(time_)) ++frameSerial_;
    // A lasting error would otherwise raise the event every frame.
    if (!decoder_.error().empty() && decoder_.error() != reportedError_) {
        reportedError_ = decoder_.error();
        reportError("Video \"" + url_ + "\": " + reportedError_);
    }
    if (audioVoice_) {
        Mixer& m = AudioSystem::mixer();
        // At picture time 5.00, sound at 5.08 is left alone, while sound at 5.15 is set to 5.00.
        if (std::abs(m.outputTime(audioVoice_) - time_) > kMaxAudioDrift) m.setOutputTime(audioVoice_, time_);
    }
    if (!decoder_.finishedAt(time_)) return;
    if (loop_) {
        rewind(0.0);
        return;
    }
    // The state is settled before onFinished, so a handler may call play() and start over without
    // it being undone here.
    playing_ = false;
    finished_ = true;
    applyAudioSettings();
    onFinished();
}

}  // namespace engine
