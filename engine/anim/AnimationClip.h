#pragma once
// An animation clip: curves over time bound to properties of an object and of its descendants (by
// path, "" for the object itself), and events that call an operation by name on the animated
// object at a time in the clip. Built in C++ by scene builders and shared between objects.
//
//   auto hop = AnimationClip::create("Hop", ClipWrap::Once);
//   hop->setCurve("", "Transform", "localPosition.y", AnimationCurve::easeInOut(0, 0, 0.4f, 1.5f));
//   hop->setCurve("Shadow", "GameObject", "active", AnimationCurve::steps({{0, 1}, {0.2f, 0}}));
//   hop->addEvent(0.4f, "HammerHitMole");           // calls the exposed operation by name
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Value.h"

namespace engine {

class GameObject;

struct CurveBinding {
    std::string path;      // "" or "Child/Grandchild"
    std::string type;      // "Transform", "GameObject", or a registered component type
    std::string property;  // "localPosition.x", "active", "color.a", ...
    AnimationCurve curve;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    Value argument;
};

class AnimationClip;
using AnimationClipPtr = std::shared_ptr<AnimationClip>;

class AnimationClip {
public:
    static AnimationClipPtr create(std::string name, ClipWrap wrap = ClipWrap::Once);

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // The set length, or else the time of the last key or event.
    float length() const;
    void setLength(float seconds) { length_ = seconds; }
    ClipWrap wrapMode() const { return wrap_; }
    void setWrapMode(ClipWrap w) { wrap_ = w; }
    bool isLooping() const { return wrap_ == ClipWrap::Loop || wrap_ == ClipWrap::PingPong; }

    // Replaces the curve of the same binding; an empty curve removes it.
    void setCurve(const std::string& path, const std::string& type, const std::string& property, AnimationCurve curve);
    // localPosition, localScale or localEulerAngles, one curve per axis (none: that axis is left).
    void setVectorCurves(const std::string& path, const std::string& property, const AnimationCurve* x,
                         const AnimationCurve* y, const AnimationCurve* z);
    void clearCurves() { curves_.clear(); }
    const std::vector<CurveBinding>& curves() const { return curves_; }

    void addEvent(float time, std::string functionName, Value argument = {});
    const std::vector<AnimationEvent>& events() const { return events_; }

    // Shows the clip at a time (wrapped by its mode) on an object, at full weight.
    void sampleAnimation(GameObject& root, float time) const;

private:
    std::string name_;
    float length_ = -1.0f;
    ClipWrap wrap_ = ClipWrap::Once;
    std::vector<CurveBinding> curves_;
    std::vector<AnimationEvent> events_;
};

}  // namespace engine
