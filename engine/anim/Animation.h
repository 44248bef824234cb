#pragma once
// The clip component: clips played by name, each through a state with its own time, speed
// (negative plays backwards), weight, layer and wrap mode. States on a higher layer blend over
// lower ones by their weight; within a layer by weight. Clip events call operations by name on the
// object. Runs on scaled time unless setRealTime().
//
//   auto& anim = obj.add<Animation>();
//   anim.addClip(hop);                   // under the clip's name
//   anim.play("Hop");
//   anim.state("Hop")->speed = -1.0f;    // backwards (set time to the length to play from the end)
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayback.h"
#include "engine/core/Component.h"

namespace engine {

class AnimationState {
public:
    const std::string& name() const { return name_; }
    const AnimationClipPtr& clip() const { return clip_; }
    float length() const { return clip_ ? clip_->length() : 0.0f; }
    float normalizedTime() const { return length() > 0.0f ? time / length() : 0.0f; }
    void setNormalizedTime(float t) { time = t * length(); }

    float time = 0.0f;    // seconds; keeps counting past the end of looping clips
    float speed = 1.0f;
    float weight = 1.0f;
    int layer = 0;
    bool enabled = false;  // playing
    ClipWrap wrapMode = ClipWrap::Once;

private:
    friend class Animation;
    std::string name_;
    AnimationClipPtr clip_;
    float fadeTarget_ = -1.0f;
    float fadeSpeed_ = 0.0f;
    bool stopWhenFaded_ = false;
    bool starting_ = false;
};

enum class PlayMode { StopSameLayer, StopAll };

class Animation : public Component {
public:
    // The default clip (added under its name when set).
    const AnimationClipPtr& clip() const { return clip_; }
    void setClip(AnimationClipPtr clip);
    bool playAutomatically = true;
    bool realTime() const { return realTime_; }
    void setRealTime(bool on) { realTime_ = on; }

    void addClip(AnimationClipPtr clip, const std::string& name = {});
    void removeClip(const std::string& name);
    AnimationClipPtr getClip(const std::string& name) const;
    int clipCount() const { return static_cast<int>(states_.size()); }
    AnimationState* state(const std::string& name);
    const AnimationState* state(const std::string& name) const;

    // False (and nothing changes) when there is no such clip.
    bool play(PlayMode mode = PlayMode::StopSameLayer);
    bool play(const std::string& name, PlayMode mode = PlayMode::StopSameLayer);
    // Fades the named clip in and the others of its layer out.
    void crossFade(const std::string& name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    // Fades the named clip towards a weight, leaving the others playing.
    void blend(const std::string& name, float targetWeight = 1.0f, float fadeLength = 0.3f);
    void stop();
    void stop(const std::string& name);
    bool isPlaying() const;
    bool isPlaying(const std::string& name) const;
    void rewind();
    void rewind(const std::string& name);
    // Shows every playing state at its current time now.
    void sample();

    void start() override;
    void update() override;
    void onDestroy() override { cache_.clear(); }

private:
    void stopState(AnimationState& s);
    AnimationClipPtr clip_;
    bool realTime_ = false;
    std::vector<std::unique_ptr<AnimationState>> states_;
    animation::BindingCache cache_;
};

}  // namespace engine
