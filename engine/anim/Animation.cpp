/*
 * Plays named clips on one object, several at a time if wanted, each with its own state of time,
 * weight, layer and fade. The play, fade and stop calls only change these states; update() does
 * the work each frame. It moves times and weights on, fires the events passed on the way, and has
 * sample() blend the enabled states into one pose. Clips that reached their end are stopped after
 * that blend. An event can change the clips in the middle of update(), which then gives up the
 * rest of the frame.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

void Animation::setClip(AnimationClipPtr clip) {
    clip_ = std::move(clip);
    // A state that already has this name is kept with its own clip, and play() without a name will
    // use that one.
    if (clip_ && !state(clip_->name())) addClip(clip_);
}

void Animation::addClip(AnimationClipPtr clip, const std::string& name) {
    if (!clip) return;
    std::string n = name.empty() ? clip->name() : name;
    // Adding under a known name swaps the clip but keeps the time, weight and fade, so a playing
    // state goes on from where it was. The wrap mode is taken anew from the clip.
    if (auto* s = state(n)) {
        s->clip_ = std::move(clip);
        s->wrapMode = s->clip_->wrapMode();
        return;
    }
    auto s = std::make_unique<AnimationState>();
    s->name_ = n;
    s->wrapMode = clip->wrapMode();
    s->clip_ = std::move(clip);
    states_.push_back(std::move(s));
}

void Animation::removeClip(const std::string& name) {
    std::erase_if(states_, [&](const std::unique_ptr<AnimationState>& s) { return s->name_ == name; });
    cache_.clear();
}

AnimationClipPtr Animation::getClip(const std::string& name) const {
    auto* s = state(name);
    return s ? s->clip_ : nullptr;
}

AnimationState* Animation::state(const std::string& name) {
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

const AnimationState* Animation::state(const std::string& name) const {
    return const_cast<Animation*>(this)->state(name);
}

bool Animation::play(PlayMode mode) {
    if (!clip_) return false;
    return play(clip_->name(), mode);
}

bool Animation::play(const std::string& name, PlayMode mode) {
    AnimationState* s = state(name);
    if (!s) {
        warning("Animation on '" + gameObject().name() + "': no clip named " + name);
        return false;
    }
    // StopAll stops the other states on any layer. Otherwise only those on the same layer stop,
    // and clips on other layers keep playing.
    for (auto& o : states_)
        if (o.get() != s && o->enabled && (mode == PlayMode::StopAll || o->layer == s->layer)) stopState(*o);
    // Playing a clip that already runs does not restart it: its time stays, and events at its
    // start do not fire again.
    if (!s->enabled) s->starting_ = true;
    s->enabled = true;
    s->weight = 1.0f;
    // A negative target means no fade is running, so this cancels one left over from crossFade or
    // blend.
    s->fadeTarget_ = -1.0f;
    return true;
}

void Animation::crossFade(const std::string& name, float fadeLength, PlayMode mode) {
    AnimationState* s = state(name);
    if (!s) return;
    // The speed is weight per second: a fade of 0.25 s gives 4. Without a length the speed is so
    // large that the fade ends in the next update in which time moves.
    float speed = fadeLength > 0.0f ? 1.0f / fadeLength : 1e9f;
    for (auto& o : states_) {
        if (o.get() == s || !o->enabled) continue;
        if (mode == PlayMode::StopAll || o->layer == s->layer) {
            o->fadeTarget_ = 0.0f;
            o->fadeSpeed_ = speed;
            o->stopWhenFaded_ = true;
        }
    }
    // A clip that is already playing fades up from its present weight, so there is no jump. Only a
    // stopped one begins at 0.
    if (!s->enabled) {
        s->enabled = true;
        s->starting_ = true;
        s->weight = 0.0f;
    }
    s->fadeTarget_ = 1.0f;
    s->fadeSpeed_ = speed;
    s->stopWhenFaded_ = false;
}

void Animation::blend(const std::string& name, float targetWeight, float fadeLength) {
    AnimationState* s = state(name);
    if (!s) return;
    if (!s->enabled) {
        s->enabled = true;
        s->starting_ = true;
        s->weight = 0.0f;
    }
    s->fadeTarget_ = std::max(0.0f, targetWeight);
    // The speed depends on the distance, so the fade takes fadeLength wherever it starts: from 0.2
    // to 0.8 in 0.5 s is 1.2 per second. Other states are left alone, and one blended down to 0
    // stays enabled.
    s->fadeSpeed_ = fadeLength > 0.0f ? std::abs(targetWeight - s->weight) / fadeLength : 1e9f;
    s->stopWhenFaded_ = false;
}

// The time goes back to 0, so the next play starts from the beginning. The weight is left, because
// the calls that enable a state set it themselves.
void Animation::stopState(AnimationState& s) {
    s.enabled = false;
    s.time = 0.0f;
    s.fadeTarget_ = -1.0f;
}

void Animation::stop() {
    for (auto& s : states_) stopState(*s);
}

void Animation::stop(const std::string& name) {
    if (auto* s = state(name)) stopState(*s);
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

bool Animation::isPlaying(const std::string& name) const {
    auto* s = state(name);
    return s && s->enabled;
}

void Animation::rewind() {
    for (auto& s : states_) s->time = 0.0f;
}

void Animation::rewind(const std::string& name) {
    if (auto* s = state(name)) s->time = 0.0f;
}

void Animation::sample() {
    animation::PoseBlender blender;
    std::vector<AnimationState*> order;
    for (auto& s : states_)
        if (s->enabled && s->clip_) order.push_back(s.get());
    // Lower layers go in first. The stable sort keeps states of one layer in the order in which
    // they were added.
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->layer < b->layer; });
    // The state's time keeps growing past the clip's length while it loops. It is wrapped only for
    // this reading, and the state itself does not change.
    for (auto* s : order)
        blender.addClip(gameObject(), cache_, *s->clip_, wrapTime(s->time, s->length(), s->wrapMode), s->weight,
                        s->layer);
    blender.apply();
}

void Animation::start() {
    if (playAutomatically && clip_) play();
}

void Animation::update() {
    const float dt = realTime_ ? Time::unscaledDeltaTime() : Time::deltaTime();
    std::vector<AnimationState*> finished;
    // Goes by index because an event handler may add clips, which would invalidate iterators into
    // the vector.
    for (std::size_t i = 0; i < states_.size(); ++i) {
        AnimationState& s = *states_[i];
        if (!s.enabled || !s.clip_) continue;
        // Events are looked for between prev and the new time. A playback starting at 0 with speed
        // 1 gets -0.000001 as prev, so an event at exactly 0 falls inside the span.
        float prev = s.time;
        // An event right where a playback begins belongs to it.
        if (s.starting_) prev += s.speed >= 0.0f ? -1e-6f : 1e-6f;
        s.starting_ = false;
        s.time += dt * s.speed;
        if (s.fadeTarget_ >= 0.0f) {
            float step = s.fadeSpeed_ * dt;
            // Lands exactly on the target when one step would reach or pass it. At speed 4 and 0.1
            // s per frame, a weight of 1 goes to 0.6, 0.2 and then 0, where a state from crossFade
            // is stopped.
            if (std::abs(s.fadeTarget_ - s.weight) <= step) {
                s.weight = s.fadeTarget_;
                s.fadeTarget_ = -1.0f;
                if (s.stopWhenFaded_ && s.weight <= 0.0f) {
                    stopState(s);
                    continue;
                }
            } else {
                s.weight += s.weight < s.fadeTarget_ ? step : -step;
            }
        }
        float len = s.length();
        // A clip played backwards ends at 0 instead of at its length. The clamp keeps the last
        // pose and the event span inside the clip.
        if (s.wrapMode == ClipWrap::Once && ((s.speed >= 0.0f && s.time >= len) || (s.speed < 0.0f && s.time <= 0.0f))) {
            s.time = std::clamp(s.time, 0.0f, len);
            finished.push_back(&s);
        }
        // When fireEvents returns false, update leaves at once and touches no member again.
        if (!animation::fireEvents(*this, *s.clip_, prev, s.time)) return;
        // The size is tested before the slot is read, since the handler may have removed states.
        // Comparing addresses then shows whether s is still the state at this place.
        if (i >= states_.size() || states_[i].get() != &s) return;  // an event changed the clips
    }
    sample();
    // A clip played once shows its last frame, then stops and rewinds.
    for (auto* s : finished) stopState(*s);
}

}  // namespace engine
