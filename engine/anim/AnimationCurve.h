#pragma once
// A curve of values over time through keyframes with in and out slopes (cubic Hermite between
// keys). Authored in C++ by scene builders for clips, arcs and width profiles. An infinite slope
// makes a step: the value holds until the next key (on/off properties).
#include <limits>
#include <vector>

namespace engine {

// What a clip or curve does before its first and after its last key.
enum class ClipWrap {
    Once,          // clips: play once and stop; curves: hold the end values
    Loop,          // start again from the beginning
    PingPong,      // back and forth
    ClampForever,  // clips: hold the last frame and keep playing; curves: as Once
};

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

inline constexpr float kStepTangent = std::numeric_limits<float>::infinity();

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve constant(float t0, float t1, float value);
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    // Flat at both ends: starts and stops gently.
    static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);
    // Keys that hold their value until the next one.
    static AnimationCurve steps(const std::vector<std::pair<float, float>>& timeValues);

    // Adds a key with slopes that run smoothly through its neighbours; returns its index.
    int addKey(float time, float value);
    int addKey(const Keyframe& key);
    void removeKey(int index);
    void smoothTangents();
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    bool empty() const { return keys_.empty(); }
    float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    ClipWrap preWrap = ClipWrap::ClampForever;
    ClipWrap postWrap = ClipWrap::ClampForever;

    float evaluate(float time) const;

private:
    std::vector<Keyframe> keys_;
};

// Folds a time into [0, length] by a wrap mode.
float wrapTime(float time, float length, ClipWrap wrap);

}  // namespace engine
