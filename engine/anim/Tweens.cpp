/*
 * Builds ready-made tweens over transforms and over plain getter and setter pairs. A builder makes
 * a core, registers it for stepping and wraps it in a handle; the transform builders also tie the
 * core to its transform, because their callbacks hold a raw pointer to it. Nothing is read or
 * written at that point: the getter runs when the tween starts, so settings chained onto the
 * returned handle still count. From then on each step computes its value from the stored start
 * rather than from the previous step, so rounding does not build up and a restart repeats the same
 * path.
 */
#include "engine/anim/Tweens.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Random.h"

namespace engine::tween {

using tweening::makeValueTween;
using tweening::TweenCore;
using tweening::ValueTween;

namespace {
constexpr float kPi = 3.14159265358979f;

// Must wrap every core whose callbacks capture a Transform pointer: the tie ends the tween with
// its owner, so the pointer is not used after the transform is gone.
Tween tiedTo(const std::shared_ptr<TweenCore>& c, Component& owner) {
    tweening::bindToComponent(*c, owner);
    return Tween(c);
}

// Brings an angle into -180..180. fmod keeps the sign and leaves less than one turn, so a single
// correction is enough: 270 becomes -90, -270 becomes 90 and 725 becomes 5. Exactly 180 and -180
// stay as they are, so a half turn keeps its direction.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// Euler angles: the fast mode turns the shortest way on each axis.
class EulerTween : public ValueTween<glm::vec3> {
public:
    // Any mode other than Fast keeps the full change, so turns of more than 180 degrees are played
    // out.
    RotateMode mode = RotateMode::Fast;

protected:
    // Runs inside startValues, after change is computed and before a from tween writes its start
    // value. Going from 350 to 10 gives a change of -340, which wraps to 20, so the end becomes
    // 370 and the setter receives angles above 360. The end is recomputed to stay equal to start
    // plus change. A relative offset is wrapped too: 270 in Fast mode turns by -90.
    void adjustStart() override {
        if (mode != RotateMode::Fast) return;
        for (int i = 0; i < 3; ++i) change[i] = wrapDegrees(change[i]);
        endValue = startValue + change;
    }
};

// Does by hand what makeValueTween does, since that can only create a plain ValueTween and the
// wrapping lives in EulerTween.
Tween eulerTween(Transform& t, glm::vec3 end, float duration, RotateMode mode, bool local) {
    auto c = std::make_shared<EulerTween>();
    Transform* p = &t;
    if (local) {
        c->getter = [p] { return p->localEulerAngles(); };
        c->setter = [p](const glm::vec3& v) { p->setLocalEulerAngles(v); };
    } else {
        c->getter = [p] { return p->eulerAngles(); };
        c->setter = [p](const glm::vec3& v) { p->setEulerAngles(v); };
    }
    c->endValue = end;
    // With a zero duration evaluate takes the progress as 1, so the first step lands on the end
    // value.
    c->duration = std::max(0.0f, duration);
    c->mode = mode;
    tweening::registerTween(c);
    return tiedTo(c, t);
}

// A shake: knots of random offsets, evenly spaced in time, the last one back on the start.
class ShakeCore : public TweenCore {
public:
    std::function<glm::vec3()> getter;
    std::function<void(glm::vec3)> setter;
    glm::vec3 strength{0.0f};
    ShakeParams params;

protected:
    // Called once per tween, so the random knots are drawn a single time and loops or restarts
    // replay the same shake.
    void startValues() override {
        start_ = getter();
        // Vibrato counts knots per second: 10 over 0.5 seconds gives 5. At least two are needed,
        // one real offset and the closing zero, which also keeps the fade's divisor n - 1 from
        // being zero.
        int n = std::max(2, static_cast<int>(std::lround(params.vibrato * duration)));
        knots_.assign(static_cast<std::size_t>(n), glm::vec3(0.0f));
        float randomness = std::clamp(params.randomness, 0.0f, 180.0f);
        float angle = Random::range(0.0f, 360.0f);
        // Stops one short, so the last knot keeps its zero offset and the shake ends where it
        // began.
        for (int i = 0; i < n - 1; ++i) {
            // Each knot points roughly opposite to the one before. Randomness 0 swings along one
            // line, while 180 allows any direction.
            if (i > 0) angle += 180.0f + Random::range(-randomness, randomness);
            // With 5 knots the fade runs 1, 0.75, 0.5, 0.25, and the closing knot is already zero.
            float fade = params.fadeOut ? static_cast<float>(n - 1 - i) / static_cast<float>(n - 1) : 1.0f;
            float a = angle * kPi / 180.0f;
            // X and Y share the angle; Z is drawn separately for each knot, and only when it has
            // strength, so a flat shake uses up no random numbers for it.
            glm::vec3 dir(std::cos(a), std::sin(a), strength.z != 0.0f ? Random::range(-1.0f, 1.0f) : 0.0f);
            knots_[static_cast<std::size_t>(i)] = dir * strength * fade;
        }
    }

    // The loop index is ignored, so incremental loops do not drift away from the start.
    void evaluate(double pos, int) override {
        float p = duration > 0.0 ? static_cast<float>(pos / duration) : 1.0f;
        // Clamped because an overshooting ease would otherwise index outside the knots.
        float k = std::clamp(easeValue(p), 0.0f, 1.0f);
        if (knots_.empty() || k >= 1.0f) {
            setter(start_);
            return;
        }
        // Segment i runs from knot i - 1 (the start itself for i = 0) to knot i. With 5 knots and
        // k = 0.5, f is 2.5, which is halfway between knots 1 and 2.
        float f = k * static_cast<float>(knots_.size());
        auto i = static_cast<std::size_t>(f);
        float frac = f - static_cast<float>(i);
        glm::vec3 from = i == 0 ? glm::vec3(0.0f) : knots_[i - 1];
        // For k just under 1 the product can round up to the knot count; the min keeps the index
        // in range.
        glm::vec3 to = knots_[std::min(i, knots_.size() - 1)];
        setter(start_ + from + (to - from) * frac);
    }

    // Writes the start directly, so the result depends on neither the ease nor the duration.
    void rewindValues() override { setter(start_); }

private:
    glm::vec3 start_{0.0f};
    std::vector<glm::vec3> knots_;
};

// A punch: a damped swing towards the punch and back; the backward swings scaled by elasticity.
class PunchCore : public TweenCore {
public:
    std::function<glm::vec3()> getter;
    std::function<void(glm::vec3)> setter;
    glm::vec3 punch{0.0f};
    // Half swings over the whole tween, whatever its length, unlike the shake's rate per second.
    int vibrato = 10;
    float elasticity = 1.0f;

protected:
    void startValues() override { start_ = getter(); }

    void evaluate(double pos, int) override {
        float p = duration > 0.0 ? static_cast<float>(pos / duration) : 1.0f;
        float k = std::clamp(easeValue(p), 0.0f, 1.0f);
        if (k >= 1.0f) {
            setter(start_);
            return;
        }
        // The sine changes sign every half swing while 1 - k shrinks it. With vibrato 2, k = 0.25
        // gives 0.75 of the punch and k = 0.75 gives -0.25, so the full punch is never quite
        // reached. A vibrato of 0 or less still makes one forward push.
        float w = std::sin(k * static_cast<float>(std::max(1, vibrato)) * kPi) * (1.0f - k);
        // Elasticity 0 removes the backward swings, 1 keeps them whole.
        if (w < 0.0f) w *= std::clamp(elasticity, 0.0f, 1.0f);
        setter(start_ + punch * w);
    }

    void rewindValues() override { setter(start_); }

private:
    glm::vec3 start_{0.0f};
};

std::shared_ptr<ShakeCore> makeShake(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                                     float duration, glm::vec3 strength, ShakeParams p) {
    auto c = std::make_shared<ShakeCore>();
    c->getter = std::move(get);
    c->setter = std::move(set);
    c->strength = strength;
    c->params = p;
    c->duration = std::max(0.0f, duration);
    // Replaces the default ease so that the knots are evenly spaced in time; setEase on the handle
    // can still change it.
    c->ease = Ease::Linear;
    tweening::registerTween(c);
    return c;
}

std::shared_ptr<PunchCore> makePunch(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                                     glm::vec3 punch, float duration, int vibrato, float elasticity) {
    auto c = std::make_shared<PunchCore>();
    c->getter = std::move(get);
    c->setter = std::move(set);
    c->punch = punch;
    c->vibrato = vibrato;
    c->elasticity = elasticity;
    c->duration = std::max(0.0f, duration);
    c->ease = Ease::Linear;
    tweening::registerTween(c);
    return c;
}

// Adapts a setter that takes its value by copy to the const reference form ValueTween stores. T
// has to be named by the caller, as it cannot be deduced from the setter.
template <class T, class S>
std::function<void(const T&)> byRef(S set) {
    return [set = std::move(set)](const T& v) { set(v); };
}

// One axis of a vector read and written through a transform's accessors.
template <class Get, class Set>
Tween axisTween(Transform& t, int axis, float end, float duration, Get get, Set set) {
    Transform* p = &t;
    // The setter reads the vector again on every step and replaces one component, so moveX and
    // moveY can run together on one transform. Caching the vector would make each undo the other.
    auto c = makeValueTween<float>([p, axis, get] { return (p->*get)()[axis]; },
                                   [p, axis, get, set](const float& v) {
                                       glm::vec3 cur = (p->*get)();
                                       cur[axis] = v;
                                       (p->*set)(cur);
                                   },
                                   end, duration);
    return tiedTo(c, t);
}

// Writes all three components each step, so it overrides single-axis tweens running on the same
// property.
template <class Get, class Set>
Tween vectorTween(Transform& t, glm::vec3 end, float duration, Get get, Set set) {
    Transform* p = &t;
    auto c = makeValueTween<glm::vec3>([p, get] { return (p->*get)(); },
                                       [p, set](const glm::vec3& v) { (p->*set)(v); }, end, duration);
    return tiedTo(c, t);
}

// With auto, a member pointer can only be deduced while the accessor has a single overload.
constexpr auto kPos = &Transform::position;
constexpr auto kSetPos = &Transform::setPosition;
constexpr auto kLocalPos = &Transform::localPosition;
constexpr auto kSetLocalPos = &Transform::setLocalPosition;
constexpr auto kScale = &Transform::localScale;
constexpr auto kSetScale = &Transform::setLocalScale;
}  // namespace

// The generic forms are tied to no component. Whatever the callbacks capture must outlive the
// tween, unless the caller uses setLink or kills it in time.
Tween to(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return Tween(makeValueTween<float>(std::move(get), byRef<float>(std::move(set)), end, duration));
}

Tween to(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end, float duration) {
    return Tween(makeValueTween<glm::vec2>(std::move(get), byRef<glm::vec2>(std::move(set)), end, duration));
}

Tween to(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end, float duration) {
    return Tween(makeValueTween<glm::vec3>(std::move(get), byRef<glm::vec3>(std::move(set)), end, duration));
}

Tween to(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    return Tween(makeValueTween<Color>(std::move(get), byRef<Color>(std::move(set)), end, duration));
}

// The getter returns the fixed from value, so the start does not depend on when the tween begins.
Tween value(float from, float to, float duration, std::function<void(float)> onValue) {
    return Tween(makeValueTween<float>([from] { return from; }, byRef<float>(std::move(onValue)), to, duration));
}

Tween move(Transform& t, glm::vec3 end, float duration) { return vectorTween(t, end, duration, kPos, kSetPos); }
Tween moveX(Transform& t, float end, float duration) { return axisTween(t, 0, end, duration, kPos, kSetPos); }
Tween moveY(Transform& t, float end, float duration) { return axisTween(t, 1, end, duration, kPos, kSetPos); }
Tween moveZ(Transform& t, float end, float duration) { return axisTween(t, 2, end, duration, kPos, kSetPos); }
Tween localMove(Transform& t, glm::vec3 end, float duration) {
    return vectorTween(t, end, duration, kLocalPos, kSetLocalPos);
}
Tween localMoveX(Transform& t, float end, float duration) {
    return axisTween(t, 0, end, duration, kLocalPos, kSetLocalPos);
}
Tween localMoveY(Transform& t, float end, float duration) {
    return axisTween(t, 1, end, duration, kLocalPos, kSetLocalPos);
}
Tween localMoveZ(Transform& t, float end, float duration) {
    return axisTween(t, 2, end, duration, kLocalPos, kSetLocalPos);
}

Tween rotate(Transform& t, glm::vec3 endAngles, float duration, RotateMode mode) {
    return eulerTween(t, endAngles, duration, mode, false);
}
Tween localRotate(Transform& t, glm::vec3 endAngles, float duration, RotateMode mode) {
    return eulerTween(t, endAngles, duration, mode, true);
}
// Relative and unwrapped, so 720 makes two full turns from the current angle, and a negative value
// spins the other way.
Tween spinZ(Transform& t, float degrees, float duration) {
    return eulerTween(t, {0.0f, 0.0f, degrees}, duration, RotateMode::FastBeyond360, true).setRelative(true);
}

Tween scale(Transform& t, glm::vec3 end, float duration) { return vectorTween(t, end, duration, kScale, kSetScale); }
Tween scale(Transform& t, float end, float duration) { return scale(t, glm::vec3(end), duration); }
Tween scaleX(Transform& t, float end, float duration) { return axisTween(t, 0, end, duration, kScale, kSetScale); }
Tween scaleY(Transform& t, float end, float duration) { return axisTween(t, 1, end, duration, kScale, kSetScale); }
Tween scaleZ(Transform& t, float end, float duration) { return axisTween(t, 2, end, duration, kScale, kSetScale); }

Tween shake(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, float duration, glm::vec3 strength,
            ShakeParams p) {
    return Tween(makeShake(std::move(get), std::move(set), duration, strength, p));
}

// Works on the local position, so a moving parent still carries the object. Each step writes start
// plus offset on all axes, which overrides other tweens of the same position while it runs.
Tween shakePosition(Transform& t, float duration, glm::vec3 strength, ShakeParams p) {
    Transform* tr = &t;
    return tiedTo(makeShake([tr] { return tr->localPosition(); }, [tr](glm::vec3 v) { tr->setLocalPosition(v); },
                            duration, strength, p),
                  t);
}
// Z strength is zero, so the shake stays in the XY plane.
Tween shakePosition(Transform& t, float duration, float strength, ShakeParams p) {
    return shakePosition(t, duration, glm::vec3(strength, strength, 0.0f), p);
}

Tween shakeScale(Transform& t, float duration, glm::vec3 strength, ShakeParams p) {
    Transform* tr = &t;
    return tiedTo(makeShake([tr] { return tr->localScale(); }, [tr](glm::vec3 v) { tr->setLocalScale(v); }, duration,
                            strength, p),
                  t);
}
Tween shakeScale(Transform& t, float duration, float strength, ShakeParams p) {
    return shakeScale(t, duration, glm::vec3(strength, strength, 0.0f), p);
}

// Strength is in degrees per axis. With only Z set, each knot is a random share between -1 and 1
// of it, without the forced change of side that X and Y get.
Tween shakeRotation(Transform& t, float duration, glm::vec3 strength, ShakeParams p) {
    Transform* tr = &t;
    return tiedTo(makeShake([tr] { return tr->localEulerAngles(); },
                            [tr](glm::vec3 v) { tr->setLocalEulerAngles(v); }, duration, strength, p),
                  t);
}

Tween punch(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 punchBy, float duration,
            int vibrato, float elasticity) {
    return Tween(makePunch(std::move(get), std::move(set), punchBy, duration, vibrato, elasticity));
}

Tween punchPosition(Transform& t, glm::vec3 punchBy, float duration, int vibrato, float elasticity) {
    Transform* tr = &t;
    return tiedTo(makePunch([tr] { return tr->localPosition(); }, [tr](glm::vec3 v) { tr->setLocalPosition(v); },
                            punchBy, duration, vibrato, elasticity),
                  t);
}

Tween punchScale(Transform& t, glm::vec3 punchBy, float duration, int vibrato, float elasticity) {
    Transform* tr = &t;
    return tiedTo(makePunch([tr] { return tr->localScale(); }, [tr](glm::vec3 v) { tr->setLocalScale(v); }, punchBy,
                            duration, vibrato, elasticity),
                  t);
}

// The punch is in degrees, added to the local angles read at the start without any wrapping.
Tween punchRotation(Transform& t, glm::vec3 punchBy, float duration, int vibrato, float elasticity) {
    Transform* tr = &t;
    return tiedTo(makePunch([tr] { return tr->localEulerAngles(); },
                            [tr](glm::vec3 v) { tr->setLocalEulerAngles(v); }, punchBy, duration, vibrato, elasticity),
                  t);
}

}  // namespace engine::tween
