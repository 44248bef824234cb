/*
 * Evaluates a value over time from keys sorted by time. The constructor and addKey keep that
 * order, which evaluate needs for its binary search and for taking the first and last key as the
 * ends. A time outside the keys is folded back or held at an end, then the two keys around it are
 * blended by their values and slopes. wrapTime does the folding, for clips as well as curves.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

float wrapTime(float time, float length, ClipWrap wrap) {
    if (length <= 0.0f) return 0.0f;
    switch (wrap) {
        case ClipWrap::Loop: {
            // fmod keeps the sign of the time, so negative results are moved up: with length 2,
            // -0.5 becomes 1.5. Exactly 2 gives 0, the start of the next loop.
            float t = std::fmod(time, length);
            return t < 0.0f ? t + length : t;
        }
        case ClipWrap::PingPong: {
            // One period is there and back. With length 2, time 3 lies in the second half of the
            // period of 4 and gives 1.
            float period = 2.0f * length;
            float t = std::fmod(time, period);
            if (t < 0.0f) t += period;
            return t <= length ? t : period - t;
        }
        case ClipWrap::Once:
        case ClipWrap::ClampForever: return std::clamp(time, 0.0f, length);
    }
    return time;
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // A stable sort leaves keys of equal time in the order given, which decides the value on each
    // side of a jump.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0.0f, 0.0f}, {t1, value, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::steps(const std::vector<std::pair<float, float>>& timeValues) {
    std::vector<Keyframe> keys;
    for (auto [t, v] : timeValues) keys.push_back({t, v, kStepTangent, kStepTangent});
    return AnimationCurve(std::move(keys));
}

int AnimationCurve::addKey(const Keyframe& key) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::addKey(float time, float value) {
    int i = addKey(Keyframe{time, value, 0.0f, 0.0f});
    auto n = keys_.size();
    auto idx = static_cast<std::size_t>(i);
    // Only a key between two others gets a slope; a new first or last key stays flat. The
    // neighbours keep their own slopes.
    if (n >= 3 && idx > 0 && idx + 1 < n) {
        const Keyframe& a = keys_[idx - 1];
        const Keyframe& b = keys_[idx + 1];
        float slope = b.time != a.time ? (b.value - a.value) / (b.time - a.time) : 0.0f;
        keys_[idx].inTangent = keys_[idx].outTangent = slope;
    }
    return i;
}

void AnimationCurve::removeKey(int index) {
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

void AnimationCurve::smoothTangents() {
    const auto n = keys_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The end keys stand in for their missing neighbour, so their slope is taken from one side
        // only.
        const Keyframe& a = keys_[i == 0 ? 0 : i - 1];
        const Keyframe& b = keys_[i + 1 < n ? i + 1 : n - 1];
        float slope = b.time != a.time ? (b.value - a.value) / (b.time - a.time) : 0.0f;
        keys_[i].inTangent = keys_[i].outTangent = slope;
    }
}

float AnimationCurve::evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1) return keys_.front().value;
    float t0 = keys_.front().time, t1 = keys_.back().time;
    float span = t1 - t0;
    if (time < t0) {
        // Folding is relative to the first key. With keys from 1 to 3 and Loop, time 0.5 is -0.5
        // from the start, folds to 1.5 and reads the curve at 2.5.
        if (preWrap == ClipWrap::Loop || preWrap == ClipWrap::PingPong)
            time = t0 + wrapTime(time - t0, span, preWrap);
        else
            return keys_.front().value;
    } else if (time > t1) {
        if (postWrap == ClipWrap::Loop || postWrap == ClipWrap::PingPong)
            time = t0 + wrapTime(time - t0, span, postWrap);
        else
            return keys_.back().value;
    }
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    // A time exactly on the last key has no key after it.
    if (it == keys_.end()) return keys_.back().value;
    if (it == keys_.begin()) return keys_.front().value;
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    // Must come before the blend: an infinite slope times a zero factor would give NaN.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float s = (time - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Slopes are per second, so dt scales them to the segment. easeInOut(0, 0, 0.4, 1.5) at 0.2
    // has s = 0.5 and h01 = 0.5, which gives 0.75.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
