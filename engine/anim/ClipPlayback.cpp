/*
 * Turns playing clips into property values on live components and sends the clips' events. For
 * each curve, addClip asks BindingCache for the target and hands the sampled value to
 * PoseBlender::add, which gathers one slot per component and property; apply then writes the
 * results and empties the list. Slots hold bare component pointers, so targets must outlive the
 * stretch from add to apply. fireEvents works apart from this, on two points in playback time.
 */
#include "engine/anim/ClipPlayback.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine::animation {

std::pair<Component*, const FloatProperty*> BindingCache::resolve(GameObject& root, const CurveBinding& b) {
    for (auto& e : entries_) {
        // The binding's address is the key, so a clip's curves must stay where they are in memory
        // while entries for them are cached.
        if (e.binding != &b) continue;
        if (e.missing) return {nullptr, nullptr};
        auto t = e.target.lock();
        if (t && !t->isDestroyed()) return {t.get(), e.property};
        // Gone (or replaced): look again below.
        e = entries_.back();
        // The last entry has filled the gap, so removal shifts nothing else. The loop must stop
        // here because its range has changed.
        entries_.pop_back();
        break;
    }
    Entry entry{&b, {}, AnimatedProperties::find(b.type, b.property), false};
    Component* target = nullptr;
    if (entry.property) {
        GameObject* g = b.path.empty() ? &root : root.find(b.path);
        if (g && !g->isDestroyed()) target = entry.property->find(*g);
    } else {
        warning("Animation: no property '" + b.property + "' of '" + b.type + "' to animate");
    }
    if (target)
        entry.target = target->weak_from_this();
    else
        entry.missing = !entry.property;  // an object that is not there yet is looked for again
    // An unknown property is remembered, so its warning comes once until clear(). A missing object
    // is not stored, and the next call searches again.
    if (entry.missing || target) entries_.push_back(entry);
    return {target, target ? entry.property : nullptr};
}

void PoseBlender::fold(Slot& s) {
    if (s.weight <= 0.0f) return;
    float value = s.sum / s.weight;
    // Dividing by the total weight gives the average, and the cap stops overshoot: 10 and 20, each
    // at weight 1, give 15 at full strength.
    float w = std::min(1.0f, s.weight);
    // The first layer has nothing below it, so at partial weight it mixes with the property's
    // present value: 4 now and 10 from the clip at weight 0.5 give 7.
    float base = s.hasResult ? s.result : (w < 1.0f ? s.property->get(*s.target) : value);
    s.result = base + (value - base) * w;
    s.hasResult = true;
    s.sum = s.weight = 0.0f;
}

void PoseBlender::add(Component* target, const FloatProperty* property, float value, float weight, int layer) {
    if (!target || !property || weight <= 0.0f) return;
    for (auto& s : slots_) {
        if (s.target != target || s.property != property) continue;
        if (s.layer != layer) {
            // A new layer number closes the one being gathered. Layers must therefore arrive in
            // order, one finished before the next begins.
            fold(s);
            s.layer = layer;
        }
        s.sum += value * weight;
        s.weight += weight;
        return;
    }
    slots_.push_back({target, property, layer, value * weight, weight, 0.0f, false});
}

void PoseBlender::addClip(GameObject& root, BindingCache& cache, const AnimationClip& clip, float time, float weight,
                          int layer) {
    for (const auto& b : clip.curves()) {
        auto [target, prop] = cache.resolve(root, b);
        if (target) add(target, prop, b.curve.evaluate(time), weight, layer);
    }
}

void PoseBlender::apply() {
    // Callers add layers lowest first, so folding what is left finishes each property.
    for (auto& s : slots_) {
        fold(s);
        if (s.hasResult && !s.target->isDestroyed()) s.property->set(*s.target, s.result);
    }
    slots_.clear();
}

bool fireEvents(Component& owner, const AnimationClip& clip, double prev, double now) {
    const auto& events = clip.events();
    if (events.empty() || prev == now) return true;
    const bool forward = now > prev;
    // The window leaves out prev and includes now, so an event exactly on a frame boundary fires
    // in one of two successive calls, not both.
    auto inWindow = [&](double t) { return forward ? (t > prev && t <= now) : (t >= now && t < prev); };
    const double len = clip.length();
    std::vector<std::pair<double, const AnimationEvent*>> due;
    for (const auto& e : events) {
        if (!clip.isLooping() || len <= 0.0) {
            if (inWindow(e.time)) due.emplace_back(e.time, &e);
            continue;
        }
        double lo = std::min(prev, now), hi = std::max(prev, now);
        double period = clip.wrapMode() == ClipWrap::PingPong ? 2.0 * len : len;
        // One period of margin on each side covers rounding at the edges; inWindow decides. With
        // length 2, an event at 0.5 and a move from 1.8 to 2.6, k runs from 0 to 2 and only 2.5
        // fires.
        long first = std::max(0L, static_cast<long>(std::floor(lo / period)) - 1);
        long last = static_cast<long>(std::floor(hi / period)) + 1;
        // A huge jump is limited to its latest periods, which bounds the work and the number of
        // calls.
        if (last - first > 10000) first = last - 10000;
        for (long k = first; k <= last; ++k) {
            double t = e.time + k * period;
            if (inWindow(t)) due.emplace_back(t, &e);
            // Events at either end are left out because the turning point is a single moment;
            // counting the way back would fire them twice.
            if (clip.wrapMode() == ClipWrap::PingPong && e.time > 0.0f && e.time < len) {
                double back = k * period + 2.0 * len - e.time;  // met again on the way back
                if (inWindow(back)) due.emplace_back(back, &e);
            }
        }
    }
    // Events fire in the order playback meets them, reversed when time runs backwards. Those at
    // the same time keep the order they were gathered in.
    std::stable_sort(due.begin(), due.end(), [&](const auto& a, const auto& b) {
        return forward ? a.first < b.first : a.first > b.first;
    });
    // A called function may destroy the owner, so a weak pointer is checked after each message
    // before the owner is used again.
    std::weak_ptr<Component> self = owner.weak_from_this();
    for (const auto& [t, e] : due) {
        (void)t;
        owner.gameObject().sendMessage(e->functionName, e->argument);
        auto alive = self.lock();
        if (!alive || alive->isDestroyed() || owner.gameObject().isDestroyed()) return false;
    }
    return true;
}

}  // namespace engine::animation
