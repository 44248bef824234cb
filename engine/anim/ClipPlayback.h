#pragma once
// Internal to the animation components: resolving a clip's bindings on an object, blending what
// several playing clips give each property, and firing a clip's events as its time passes them.
#include <memory>
#include <vector>

#include "engine/anim/AnimatedProperty.h"
#include "engine/anim/AnimationClip.h"

namespace engine::animation {

// Where each binding of the clips played on one object lands; looked up once and kept while the
// target lives.
class BindingCache {
public:
    // The component and property a binding drives on root; none when the path or type is missing.
    std::pair<Component*, const FloatProperty*> resolve(GameObject& root, const CurveBinding& b);
    void clear() { entries_.clear(); }

private:
    struct Entry {
        const CurveBinding* binding;
        std::weak_ptr<Component> target;
        const FloatProperty* property;
        bool missing;
    };
    std::vector<Entry> entries_;
};

// Blends the values that clips on several layers give each property: within a layer by weight,
// each higher layer over the ones below by its weight. Properties no clip drives are left alone.
class PoseBlender {
public:
    void add(Component* target, const FloatProperty* property, float value, float weight, int layer);
    // Adds every curve of a clip at a time (already wrapped).
    void addClip(GameObject& root, BindingCache& cache, const AnimationClip& clip, float time, float weight, int layer);
    void apply();

private:
    struct Slot {
        Component* target;
        const FloatProperty* property;
        int layer;
        float sum, weight;  // of the layer being gathered
        float result;
        bool hasResult;
    };
    void fold(Slot& s);
    std::vector<Slot> slots_;
};

// Calls the clip's events that a playback moving from prev to now (seconds, unwrapped: loops keep
// counting up) passes. False when the animated object or component went away during a call.
bool fireEvents(Component& owner, const AnimationClip& clip, double prev, double now);

}  // namespace engine::animation
