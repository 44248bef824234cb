/*
 * Keeps a clip's curves and events and shows the clip on an object. setCurve holds one curve for
 * each path, type and property, and addEvent keeps the events in time order as they arrive.
 * sampleAnimation wraps the time by the clip's own length and mode, then sends the clip through a
 * blender made for that one call.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include "engine/anim/ClipPlayback.h"
#include "engine/core/GameObject.h"

namespace engine {

AnimationClipPtr AnimationClip::create(std::string name, ClipWrap wrap) {
    auto c = std::make_shared<AnimationClip>();
    c->name_ = std::move(name);
    c->wrap_ = wrap;
    return c;
}

float AnimationClip::length() const {
    // A set length of 0 counts as set; a negative one, as by default, is worked out anew on each
    // call. Curves ending at 0.4 and 1.0 with an event at 1.2 give 1.2.
    if (length_ >= 0.0f) return length_;
    float end = 0.0f;
    for (const auto& b : curves_) end = std::max(end, b.curve.endTime());
    for (const auto& e : events_) end = std::max(end, e.time);
    return end;
}

void AnimationClip::setCurve(const std::string& path, const std::string& type, const std::string& property,
                             AnimationCurve curve) {
    auto it = std::find_if(curves_.begin(), curves_.end(), [&](const CurveBinding& b) {
        return b.path == path && b.type == type && b.property == property;
    });
    if (curve.empty()) {
        if (it != curves_.end()) curves_.erase(it);
        return;
    }
    if (it != curves_.end())
        it->curve = std::move(curve);
    else
        curves_.push_back({path, type, property, std::move(curve)});
}

void AnimationClip::setVectorCurves(const std::string& path, const std::string& property, const AnimationCurve* x,
                                    const AnimationCurve* y, const AnimationCurve* z) {
    const AnimationCurve* axes[3] = {x, y, z};
    const char* names[3] = {".x", ".y", ".z"};
    for (int i = 0; i < 3; ++i)
        if (axes[i]) setCurve(path, "Transform", property + names[i], *axes[i]);
}

void AnimationClip::addEvent(float time, std::string functionName, Value argument) {
    AnimationEvent e{time, std::move(functionName), std::move(argument)};
    // upper_bound finds the place after events of equal time, so these keep the order in which
    // they were added.
    auto it = std::upper_bound(events_.begin(), events_.end(), time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(it, std::move(e));
}

void AnimationClip::sampleAnimation(GameObject& root, float time) const {
    animation::BindingCache cache;
    animation::PoseBlender blender;
    blender.addClip(root, cache, *this, wrapTime(time, length(), wrap_), 1.0f, 0);
    blender.apply();
}

}  // namespace engine
